#include "cli/KeyLookup.h"

#include <array>
#include <charconv>

#include "cli/Closest.h"
#include "cli/FunctionArgument.h"
#include "facts/KeyboardFacts.h"
#include "model/FunctionText.h"
#include "model/KeyCaptions.h"

namespace tovik::cli {

namespace {

// Keyboard codes a key slot, combination or emulation holds: the keys of a full keyboard
// and the extra key left of Z. Power keys have a page of their own.
struct CodeRange {
    int32_t first;
    int32_t last;
};
constexpr std::array kKeyCodes{CodeRange{1, 74}, CodeRange{78, 107}, CodeRange{160, 160}};
// Macro steps may also press the mouse buttons and turn the wheel.
constexpr CodeRange kMouseStepCodes{130, 134};

bool usable(int64_t hw, KeyUse use) {
    for (const auto& r : kKeyCodes)
        if (hw >= r.first && hw <= r.last) return true;
    return use == KeyUse::Step && hw >= kMouseStepCodes.first && hw <= kMouseStepCodes.last;
}

// Short names people type for keys whose label is long or spelled otherwise.
struct Alias {
    std::string_view alias;
    std::string_view label;
};
constexpr std::array kAliases{
    Alias{"Esc", "ESC"},
    Alias{"Escape", "ESC"},
    Alias{"Ctrl", "Left CONTROL"},
    Alias{"Control", "Left CONTROL"},
    Alias{"Left Ctrl", "Left CONTROL"},
    Alias{"Right Ctrl", "Right CONTROL"},
    Alias{"Shift", "Left SHIFT"},
    Alias{"Alt", "Left Alt"},
    Alias{"Win", "Left Windows"},
    Alias{"Right Win", "Right Windows"},
    Alias{"Space", "SPACEBAR"},
    Alias{"Return", "ENTER"},
    Alias{"Delete", "DEL"},
    Alias{"Insert", "INS"},
    Alias{"Up", "UP ARROW"},
    Alias{"Down", "DOWN ARROW"},
    Alias{"Left", "LEFT ARROW"},
    Alias{"Right", "RIGHT ARROW"},
    Alias{"Print", "PRINT SCREEN"},
    Alias{"~", "`"},
};

// Other names people give the keys of the main window (KEY), as its captions are short or show
// the shifted sign.
struct KeyAlias {
    std::string_view alias;
    std::string_view name;
};
constexpr std::array kKeyAliases{
    KeyAlias{"Escape", "Esc"},
    KeyAlias{"Del", "Delete"},
    KeyAlias{"Ins", "Insert"},
    KeyAlias{"`", "~"},
    KeyAlias{"=", "+"},
    KeyAlias{"Backspace", "BackSpace"},
    KeyAlias{"PgUp", "Page Up"},
    KeyAlias{"PgDn", "Page Down"},
    KeyAlias{"Return", "Enter"},
    KeyAlias{"Caps", "Caps Lock"},
    KeyAlias{",", "<"},
    KeyAlias{".", ">"},
    KeyAlias{"/", "?"},
    KeyAlias{"PrtSc", "Print"},
    KeyAlias{"Print Screen", "Print"},
    KeyAlias{"Spacebar", "Space"},
};

int64_t hwOf(const AppState& state, int32_t keyCode) {
    return keyCode >= 0 && keyCode < kKeyCodeTableSize ? state.codeToHw[static_cast<std::size_t>(keyCode)]
                                                       : 0;
}

// KeyId from "#N" or a plain number that is no key's caption; 0 when it is neither.
int32_t keyNumber(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return n;
}

} // namespace

std::optional<int32_t> findKeyId(std::string_view text, std::string& error) {
    std::vector<std::string> names;
    for (int32_t id = 1; id <= kKeyCount; ++id) {
        if (equalFolded(keyName(id), text)) return id;
        names.emplace_back(keyName(id));
    }
    for (const auto& a : kKeyAliases) {
        if (!equalFolded(a.alias, text)) continue;
        for (int32_t id = 1; id <= kKeyCount; ++id)
            if (keyName(id) == a.name) return id;
    }
    for (const auto& a : kKeyAliases)
        names.emplace_back(a.alias);
    // A caption two keys share ("Shift") is no name of its own.
    std::string sharing;
    for (int32_t id = 1; id <= kKeyCount; ++id)
        if (equalFolded(keyCaption(id), text))
            sharing += (sharing.empty() ? "\"" : " or \"") + std::string(keyName(id)) + "\"";
    if (!sharing.empty()) {
        error = "key \"" + std::string(text) + "\" is two keys: write " + sharing;
        return std::nullopt;
    }
    if (const int32_t n = keyNumber(text); n != 0 || text == "#0") {
        if (n >= 1 && n <= kKeyCount) return n;
        error = "key number " + std::string(text) + " is outside 1 to " + std::to_string(kKeyCount);
        return std::nullopt;
    }
    error = "unknown key \"" + std::string(text) + "\"" + didYouMean(closestName(names, text)) +
            "; a key is named as on the main window (Esc, F1, Caps Lock, Left Shift, Space, …) or "
            "numbered #1 to #" +
            std::to_string(kKeyCount);
    return std::nullopt;
}

std::vector<std::string> keyLabelNames(const AppState& state, KeyUse use) {
    std::vector<std::string> names;
    for (const auto& [code, name] : state.keyNames)
        if (usable(hwOf(state, code), use)) names.push_back(name);
    for (const auto& a : kAliases)
        names.emplace_back(a.alias);
    return names;
}

std::optional<std::string> findKeyLabel(const AppState& state, std::string_view name, KeyUse use,
                                        std::string& error) {
    // Exact first: some labels differ from others only in case.
    for (const auto& [code, label] : state.keyNames)
        if (label == name && usable(hwOf(state, code), use)) return label;
    for (const auto& [code, label] : state.keyNames)
        if (equalFolded(label, name) && usable(hwOf(state, code), use)) return label;
    for (const auto& a : kAliases)
        if (equalFolded(a.alias, name)) return std::string(a.label);

    const std::string quoted = "\"" + std::string(name) + "\"";
    // A function of one of the editor's pages has a FUNCTION of its own.
    for (const auto& [code, label] : state.keyNames) {
        if (!equalFolded(label, name)) continue;
        const int64_t hw = hwOf(state, code);
        const AssignKind kind = AppState::kindForHwCode(static_cast<int32_t>(hw));
        if (const FunctionItem* item = functionItem(kind, static_cast<int32_t>(hw))) {
            error = quoted + " is not a key but a function of the editor's pages: assign it as " +
                    functionArgumentOf(*item) + "; combinations, emulations and macros take keys only";
            return std::nullopt;
        }
    }
    error = "unknown key name " + quoted + didYouMean(closestName(keyLabelNames(state, use), name)) +
            "; key names are those of 'tovikctl keys' that have an HWCode (A, ESC, Left CONTROL, F1, …), "
            "case ignored, or Ctrl, Shift, Alt, Win, Esc, Space, Delete, Insert, Up, Down, Left, Right";
    return std::nullopt;
}

} // namespace tovik::cli
