/*
 * Turns step words from the command line into macro lists and key words into emulation lists, and
 * turns a macro back into step words. readStep turns one word into one item, or into two (press
 * and release) for a bare key name. macroFromText checks the options, joins the items, places
 * default-gap delays between adjacent key items when there is no fixed interval, applies the rules
 * on where delays may stand and the step limit, and fills a ViewList. AppState is only read, to
 * resolve key labels.
 */
#include "cli/MacroText.h"

#include <vector>

#include "cli/Closest.h"
#include "cli/KeyLookup.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"

namespace tovik::cli {

namespace {

// Between two key steps written without a delay: the list's own default interval.
const int32_t kGap = ViewList().Delay;

// Only spaces and tabs are removed, at both ends.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "30ms", "30 ms" or a delay step "[30 ms]": the milliseconds (saturated), else nothing.
std::optional<int32_t> delayOf(std::string_view text) {
    // The stored delay label form is tried first. Otherwise the text needs three or more
    // characters ending in "ms" (case ignored) with only digits before it, so "30 ms" gives 30
    // while "ms", "-5ms" and "3.5ms" give nothing.
    if (const auto ms = delayOfLabel(text)) return ms;
    if (text.size() < 3 || !equalFolded(text.substr(text.size() - 2), "ms")) return std::nullopt;
    const std::string_view digits = trimmed(text.substr(0, text.size() - 2));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return typedNumber(digits);
}

struct Step {
    bool delay = false;
    std::string item;
};

// `index` is 0-based but shown 1-based, so the first word is "step 1".
std::string stepError(std::size_t index, std::string_view text, const std::string& what) {
    return "step " + std::to_string(index + 1) + " \"" + std::string(text) + "\": " + what;
}

// The items one written step stands for.
bool readStep(const AppState& state, std::size_t index, std::string_view text, std::vector<Step>& out,
              std::string& error) {
    if (text.empty()) {
        error = stepError(index, text, "empty step; write +KEY, -KEY, KEY, ~KEY or a delay such as 30ms");
        return false;
    }
    if (const auto ms = delayOf(text)) {
        // The range is checked on the number before it becomes a label.
        if (!kStepDelay.contains(*ms)) {
            error = stepError(index, text, "a delay is " + kStepDelay.text() + " ms");
            return false;
        }
        out.push_back({true, delayLabel(*ms)});
        return true;
    }
    std::string_view name = text;
    StepDirection direction = StepDirection::None;
    bool both = false;
    // "+" and "-" alone are the plus and minus keys.
    if (text.size() > 1 && (text.front() == '+' || text.front() == '-' || text.front() == '~')) {
        direction = text.front() == '+'   ? StepDirection::Press
                    : text.front() == '-' ? StepDirection::Release
                                          : StepDirection::None;
        name = trimmed(text.substr(1));
        if (delayOf(name)) {
            error = stepError(index, text,
                              "a delay is not pressed or released: write it without + - or ~, such as " +
                                  std::string(name));
            return false;
        }
    } else {
        both = true;
    }
    std::string why;
    // KeyUse::Step also accepts the mouse buttons and wheel.
    const auto label = findKeyLabel(state, name, KeyUse::Step, why);
    if (!label) {
        error = stepError(index, text, why);
        return false;
    }
    // A bare "C" gives a press of C followed by a release of C, and without an interval a gap is
    // later placed between them.
    if (both) {
        out.push_back({false, keyStepLabel(*label, StepDirection::Press)});
        out.push_back({false, keyStepLabel(*label, StepDirection::Release)});
    } else {
        out.push_back({false, keyStepLabel(*label, direction)});
    }
    return true;
}

// The step as one shell word, so the text can be pasted after 'tovikctl macro'.
std::string shellWord(const std::string& step) {
    const bool plain =
        step.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.,/=") ==
        std::string::npos;
    if (plain) return step;
    std::string word = "'";
    for (char c : step)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A word's index is its play mode number.
constexpr std::string_view kPlayWords[] = {"times", "hold", "toggle"};

} // namespace

std::optional<int32_t> playModeOf(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kPlayWords); ++i)
        if (equalFolded(word, kPlayWords[i])) return static_cast<int32_t>(i);
    return std::nullopt;
}

// A value outside 0..2, such as 5, gives "mode 5".
std::string playModeWord(int32_t playMode) {
    if (playMode >= 0 && playMode < static_cast<int32_t>(std::size(kPlayWords)))
        return std::string(kPlayWords[playMode]);
    return "mode " + std::to_string(playMode);
}

std::optional<ViewList> macroFromText(const AppState& state, std::span<const std::string> steps,
                                      const MacroOptions& options, std::string& error) {
    if (!kMacroPlayModeRange.contains(options.playMode)) {
        error = "unknown play mode; use times, hold or toggle";
        return std::nullopt;
    }
    if (!kMacroCycles.contains(options.repeat)) {
        error = "--repeat " + std::to_string(options.repeat) + " is outside " + kMacroCycles.text();
        return std::nullopt;
    }
    if (options.interval && !kMacroInterval.contains(*options.interval)) {
        error = "--interval " + std::to_string(*options.interval) + " is outside " + kMacroInterval.text() +
                " ms";
        return std::nullopt;
    }
    if (steps.empty()) {
        error = "a macro needs at least one step: +KEY, -KEY, KEY, ~KEY or a delay such as 30ms";
        return std::nullopt;
    }

    // With a fixed interval the list holds no delay items at all, neither written nor inserted.
    const bool fixed = options.interval.has_value();
    std::vector<Step> items;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string_view text = trimmed(steps[i]);
        std::vector<Step> read;
        if (!readStep(state, i, text, read, error)) return std::nullopt;
        for (auto& step : read) {
            if (step.delay) {
                if (fixed) {
                    error = stepError(i, text,
                                      "a macro with --interval has no delay steps: its steps are "
                                      "all --interval apart");
                    return std::nullopt;
                }
                if (items.empty() || items.back().delay) {
                    error = stepError(i, text,
                                      items.empty() ? "a macro cannot start with a delay"
                                                    : "two delays in a row; write them as one");
                    return std::nullopt;
                }
            } else if (!fixed && !items.empty() && !items.back().delay) {
                items.push_back({true, delayLabel(kGap)});
            }
            items.push_back(std::move(step));
        }
    }
    // `items` cannot be empty here: `steps` is not empty, and readStep succeeds only after adding
    // at least one item.
    if (items.back().delay) {
        error = stepError(steps.size() - 1, trimmed(steps.back()), "a macro cannot end with a delay");
        return std::nullopt;
    }
    const std::size_t limit = macroStepLimit(fixed);
    // The limit counts inserted gaps too.
    if (items.size() > limit) {
        error = "the macro has " + std::to_string(items.size()) + " steps" +
                (fixed ? "" : " with the delays between them") + "; a macro " +
                (fixed ? "with --interval" : "with delays") + " holds at most " + std::to_string(limit);
        return std::nullopt;
    }

    ViewList macro;
    macro.SizeOfView = kMacroViewRows;
    for (const auto& step : items)
        macro.append(step.item);
    macro.PlayMode = options.playMode;
    macro.Cycles = options.repeat;
    macro.IsAutoInterval = fixed;
    // Without an interval, Delay keeps the ViewList default.
    if (fixed) macro.Delay = *options.interval;
    return macro;
}

std::optional<ViewList> emulationFromText(const AppState& state, std::span<const std::string> keys,
                                          int32_t interval, std::string& error) {
    // The interval is checked first, then the key count, then each key. KeyUse::Key refuses mouse
    // steps.
    if (!kEmulationInterval.contains(interval)) {
        error = "--interval " + std::to_string(interval) + " is outside " + kEmulationInterval.text() + " ms";
        return std::nullopt;
    }
    if (keys.empty() || keys.size() > kMaxEmulationKeys) {
        error = "an emulation types 1 to " + std::to_string(kMaxEmulationKeys) + " keys, not " +
                std::to_string(keys.size());
        return std::nullopt;
    }
    ViewList emulation;
    emulation.SizeOfView = kEmulationViewRows;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view text = trimmed(keys[i]);
        std::string why;
        const auto label = findKeyLabel(state, text, KeyUse::Key, why);
        if (!label) {
            error = "key " + std::to_string(i + 1) + ": " + why;
            return std::nullopt;
        }
        emulation.append(*label);
    }
    emulation.Delay = interval;
    return emulation;
}

// Inserted gaps come back as written delays, so they show in the text as "Nms" words. An item that
// is neither directed nor a delay is written with "~".
std::string macroToText(const ViewList& macro) {
    std::string text;
    for (const auto& item : macro.items()) {
        if (!text.empty()) text += ' ';
        const KeyStep key = keyStepOf(item);
        std::string step;
        if (key.direction == StepDirection::Press) {
            step = "+" + std::string(key.label);
        } else if (key.direction == StepDirection::Release) {
            step = "-" + std::string(key.label);
        } else if (const auto ms = delayOfLabel(item)) {
            step = std::to_string(*ms) + "ms";
        } else {
            step = "~" + item;
        }
        text += shellWord(step);
    }
    return text;
}

} // namespace tovik::cli
