#include "cli/MacroText.h"

#include <vector>

#include "cli/Closest.h"
#include "cli/KeyLookup.h"
#include "model/KeyCodes.h"

namespace tovik::cli {

namespace {

constexpr std::size_t kMaxStepsTimed = 1600;   // with the fixed interval
constexpr std::size_t kMaxStepsRecorded = 799; // with delays between the steps (delays count)
constexpr int64_t kMaxDelay = 65535;
constexpr int32_t kMaxMacroInterval = 60000;
constexpr std::size_t kMaxEmulationKeys = 6;
constexpr int32_t kMaxEmulationInterval = 6000;
constexpr int32_t kListRows = 7; // the rows of the editor's macro and emulation panes
// Between two key steps written without a delay: the list's own default interval.
const int32_t kGap = ViewList().Delay;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "30ms", "30 ms" or "[30 ms]": the milliseconds (saturated), else nothing.
std::optional<int64_t> delayOf(std::string_view text) {
    if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
    if (text.size() < 3 || !equalFolded(text.substr(text.size() - 2), "ms")) return std::nullopt;
    const std::string_view digits = trimmed(text.substr(0, text.size() - 2));
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min<int64_t>(value * 10 + (c - '0'), kMaxDelay + 1);
    }
    return value;
}

struct Step {
    bool delay = false;
    std::string item;
};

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
        if (*ms > kMaxDelay) {
            error = stepError(index, text, "a delay is 0 to 65535 ms");
            return false;
        }
        out.push_back({true, delayLabel(static_cast<int32_t>(*ms))});
        return true;
    }
    std::string_view name = text;
    std::string_view suffix;
    bool both = false;
    // "+" and "-" alone are the plus and minus keys.
    if (text.size() > 1 && (text.front() == '+' || text.front() == '-' || text.front() == '~')) {
        suffix = text.front() == '+'   ? kPressSuffix
                 : text.front() == '-' ? kReleaseSuffix
                                       : std::string_view();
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
    const auto label = findKeyLabel(state, name, KeyUse::Step, why);
    if (!label) {
        error = stepError(index, text, why);
        return false;
    }
    if (both) {
        out.push_back({false, *label + std::string(kPressSuffix)});
        out.push_back({false, *label + std::string(kReleaseSuffix)});
    } else {
        out.push_back({false, *label + std::string(suffix)});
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

constexpr std::string_view kPlayWords[] = {"times", "hold", "toggle"};

} // namespace

std::optional<int32_t> playModeOf(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kPlayWords); ++i)
        if (equalFolded(word, kPlayWords[i])) return static_cast<int32_t>(i);
    return std::nullopt;
}

std::string playModeWord(int32_t playMode) {
    if (playMode >= 0 && playMode < static_cast<int32_t>(std::size(kPlayWords)))
        return std::string(kPlayWords[playMode]);
    return "mode " + std::to_string(playMode);
}

std::optional<ViewList> macroFromText(const AppState& state, std::span<const std::string> steps,
                                      const MacroOptions& options, std::string& error) {
    if (options.playMode < 0 || options.playMode > 2) {
        error = "unknown play mode; use times, hold or toggle";
        return std::nullopt;
    }
    if (options.repeat < 1 || options.repeat > 255) {
        error = "--repeat " + std::to_string(options.repeat) + " is outside 1 to 255";
        return std::nullopt;
    }
    if (options.interval && (*options.interval < 0 || *options.interval > kMaxMacroInterval)) {
        error = "--interval " + std::to_string(*options.interval) + " is outside 0 to 60000 ms";
        return std::nullopt;
    }
    if (steps.empty()) {
        error = "a macro needs at least one step: +KEY, -KEY, KEY, ~KEY or a delay such as 30ms";
        return std::nullopt;
    }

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
    if (items.back().delay) {
        error = stepError(steps.size() - 1, trimmed(steps.back()), "a macro cannot end with a delay");
        return std::nullopt;
    }
    const std::size_t limit = fixed ? kMaxStepsTimed : kMaxStepsRecorded;
    if (items.size() > limit) {
        error = "the macro has " + std::to_string(items.size()) + " steps" +
                (fixed ? "" : " with the delays between them") + "; a macro " +
                (fixed ? "with --interval" : "with delays") + " holds at most " + std::to_string(limit);
        return std::nullopt;
    }

    ViewList macro;
    macro.SizeOfView = kListRows;
    for (const auto& step : items)
        macro.append(step.item);
    macro.PlayMode = options.playMode;
    macro.Cycles = options.repeat;
    macro.IsAutoInterval = fixed;
    if (fixed) macro.Delay = *options.interval;
    return macro;
}

std::optional<ViewList> emulationFromText(const AppState& state, std::span<const std::string> keys,
                                          int32_t interval, std::string& error) {
    if (interval < 0 || interval > kMaxEmulationInterval) {
        error = "--interval " + std::to_string(interval) + " is outside 0 to 6000 ms";
        return std::nullopt;
    }
    if (keys.empty() || keys.size() > kMaxEmulationKeys) {
        error = "an emulation types 1 to 6 keys, not " + std::to_string(keys.size());
        return std::nullopt;
    }
    ViewList emulation;
    emulation.SizeOfView = kListRows;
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

std::string macroToText(const ViewList& macro) {
    std::string text;
    for (const auto& item : macro.items()) {
        if (!text.empty()) text += ' ';
        std::string_view view = item;
        std::string step;
        if (view.ends_with(kPressSuffix)) {
            step = "+" + std::string(view.substr(0, view.size() - kPressSuffix.size()));
        } else if (view.ends_with(kReleaseSuffix)) {
            step = "-" + std::string(view.substr(0, view.size() - kReleaseSuffix.size()));
        } else if (const auto ms = delayOf(view)) {
            step = std::to_string(*ms) + "ms";
        } else {
            step = "~" + std::string(view);
        }
        text += shellWord(step);
    }
    return text;
}

} // namespace tovik::cli
