/*
 * Translates between FUNCTION text on the command line and what a key slot holds. parseFunction
 * reads a FUNCTION against a profile: none and default stand alone, and otherwise the word before
 * the first colon picks a kind from kKindWords. The rest is then resolved as a key label, a
 * '+'-joined combination, a catalogue entry or a page item, and on failure `error` gets a message
 * with a suggestion. functionArgumentOfSlot goes the other way and writes the FUNCTION that
 * reproduces a slot, while functionList prints every accepted form with the page items grouped by
 * kind.
 */
#include "cli/FunctionArgument.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cli/Closest.h"
#include "cli/KeyLookup.h"
#include "model/EditorLimits.h"

namespace tovik::cli {

namespace {

// Pairs the word written before ':' with the slot kind it selects.
struct KindWord {
    std::string_view word;
    AssignKind kind;
};
// Kinds in the order of the slot's Mode; "none" and "default" stand alone.
constexpr std::array kKindWords{
    KindWord{"none", AssignKind::NotSet},         KindWord{"key", AssignKind::Single},
    KindWord{"combo", AssignKind::Combo},         KindWord{"macro", AssignKind::Macro},
    KindWord{"emulation", AssignKind::Emulation}, KindWord{"media", AssignKind::Multimedia},
    KindWord{"mouse", AssignKind::Mouse},         KindWord{"function", AssignKind::Function},
    KindWord{"power", AssignKind::Power},
};

// Linear search; gives nullptr for a kind that no word names, which kindKeyword turns into "mode
// N".
const KindWord* kindWordOf(AssignKind kind) {
    for (const auto& k : kKindWords)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Wraps a name in double quotes for error messages.
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Only space and tab count as blanks around combo names.
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Keys joined by '+'. Names may themselves be "+" or contain spaces, so at each place the
// longest name followed by '+' or the end is taken.
std::optional<ViewList> parseCombo(const AppState& profile, std::string_view text, std::string& error) {
    // Candidates: every label usable as a plain key, plus the short aliases (Ctrl, Shift, …).
    const std::vector<std::string> names = keyLabelNames(profile, KeyUse::Key);
    ViewList keys;
    // The view size is fixed to kComboViewRows, whatever the number of keys.
    keys.SizeOfView = kComboViewRows;
    std::size_t p = 0;
    auto skipSpaces = [&] {
        while (p < text.size() && isSpace(text[p]))
            ++p;
    };
    while (true) {
        skipSpaces();
        // Length of the longest name that matches at p and is followed by '+' or the end. In "Ctrl
        // + +", "Ctrl" wins at p = 0 with best = 4; after the separator, the key named "+" is
        // taken with best = 1.
        std::size_t best = 0;
        for (const auto& name : names) {
            if (name.size() <= best || !equalFolded(text.substr(p, name.size()), name)) continue;
            std::size_t after = p + name.size();
            while (after < text.size() && isSpace(text[after]))
                ++after;
            if (after == text.size() || text[after] == '+') best = name.size();
        }
        // No name fits here. The text up to the next '+' is trimmed and looked up once more, so
        // that `error` carries findKeyLabel's message and suggestion; if it does resolve, that
        // whole segment is taken.
        if (best == 0) {
            std::size_t end = text.find('+', p);
            std::string_view segment = text.substr(p, end == std::string_view::npos ? text.npos : end - p);
            while (!segment.empty() && isSpace(segment.back()))
                segment.remove_suffix(1);
            if (segment.empty()) {
                error =
                    "combo:" + std::string(text) + " has an empty key between '+'; write combo:NAME+NAME…";
                return std::nullopt;
            }
            if (!findKeyLabel(profile, segment, KeyUse::Key, error)) return std::nullopt;
            best = segment.size();
        }
        // This second lookup turns the matched text, which may be an alias or differ in case, into
        // the profile's label, which is what gets stored.
        const auto label = findKeyLabel(profile, text.substr(p, best), KeyUse::Key, error);
        if (!label) return std::nullopt;
        // Checked before appending: once kMaxComboKeys keys are held, any further key is refused.
        if (keys.size() == kMaxComboKeys) {
            const std::string most = std::to_string(kMaxComboKeys);
            error = "combo:" + std::string(text) + " has more than " + most +
                    " keys; a combination holds at most " + most;
            return std::nullopt;
        }
        keys.append(*label);
        p += best;
        skipSpaces();
        // Blanks were skipped, so reaching the end here means the last name closed the text.
        if (p == text.size()) return keys;
        // Anything left after a name is a '+', because best is set only where '+' or the end
        // follows.
        ++p; // the '+'
        skipSpaces();
        // A '+' with nothing after it is refused rather than read as an empty key.
        if (p == text.size()) {
            error = "combo:" + std::string(text) +
                    " ends with '+'; write combo:NAME+NAME… (the plus key is \"+\")";
            return std::nullopt;
        }
    }
}

// A catalogue entry by name: exact, else the only one that differs in case; its index.
std::optional<int32_t> catalogueEntry(const ViewList& catalogue, std::string_view kind, std::string_view name,
                                      std::string_view command, std::string& error) {
    // Exact name first. Otherwise a case-insensitive match counts only when it is unique: with
    // "Hello" and "HELLO" in the catalogue, "hello" finds neither and gets the 'no such' error.
    const auto& names = catalogue.items();
    int32_t found = ViewList::findText(names, std::string(name));
    if (found < 0) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!equalFolded(names[i], name)) continue;
            if (found >= 0) {
                found = -1;
                break;
            }
            found = static_cast<int32_t>(i);
        }
    }
    if (found < 0) {
        error = "the profile has no " + std::string(kind) + " " + quoted(name) +
                didYouMean(closestName(names, name)) + "; make one with 'tovikctl " + std::string(command) +
                " PROFILE NAME …'";
        return std::nullopt;
    }
    // An entry with no steps is refused, since assigning it would give the key an empty list.
    if (catalogue.children()[static_cast<std::size_t>(found)].empty()) {
        error = std::string(kind) + " " + quoted(names[static_cast<std::size_t>(found)]) +
                " is empty: the keyboard would hold nothing";
        return std::nullopt;
    }
    return found;
}

// Adds the kind prefix to a suggestion, and passes an absent one through.
std::optional<std::string> prefixed(const std::string& prefix, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    return prefix + *name;
}

// Names of the page items of one kind, used as candidates for a suggestion.
std::vector<std::string> itemNames(AssignKind kind) {
    std::vector<std::string> names;
    for (const auto& item : functionItems())
        if (item.kind == kind) names.emplace_back(item.name);
    return names;
}

// What a bare name (no "kind:") most likely meant: a page item or a key, by its name.
std::optional<std::string> argumentForBareName(const AppState& profile, std::string_view text) {
    // Parallel lists: names[i] is compared with the text, and arguments[i] is the FUNCTION it
    // suggests, so the first entry carrying the closest name decides.
    std::vector<std::string> names;
    std::vector<std::string> arguments;
    for (const auto& item : functionItems()) {
        names.emplace_back(item.name);
        arguments.push_back(functionArgumentOf(item));
    }
    for (const auto& name : keyLabelNames(profile, KeyUse::Key)) {
        names.push_back(name);
        arguments.push_back("key:" + name);
    }
    const auto closest = closestName(names, text);
    if (!closest) return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *closest) return arguments[i];
    return std::nullopt;
}

} // namespace

// Negative modes read as none. A value that no kind word covers gives "mode N", so that show still
// prints something.
std::string kindKeyword(int32_t mode) {
    if (mode < 0) return "none";
    if (const KindWord* k = kindWordOf(static_cast<AssignKind>(mode))) return std::string(k->word);
    return "mode " + std::to_string(mode);
}

std::string functionArgumentOf(const FunctionItem& item) {
    return kindKeyword(static_cast<int32_t>(item.kind)) + ":" + std::string(item.name);
}

std::optional<Assignment> parseFunction(const AppState& profile, std::string_view text,
                                        const SlotPlace& place, std::string& error) {
    // none gives a default-constructed Assignment.
    if (equalFolded(text, "none")) return Assignment{};
    // Takes the code that the keyboard type has for this key and layer, and derives the kind from
    // that code, so default may turn out to be a key or a page function.
    if (equalFolded(text, "default")) {
        Assignment a;
        a.hwCode = AppState::defaultHwCode(place.keyboardType, place.keyId, place.level);
        a.kind = AppState::kindForHwCode(a.hwCode);
        return a;
    }
    const std::size_t colon = text.find(':');
    // Without a colon, nothing is assigned and the text only feeds a hint. An exact page item name
    // wins over a key label, and the fuzzy match over both is the last resort.
    if (colon == std::string_view::npos) {
        // A bare name is most likely a key or a page item without its kind.
        std::optional<std::string> hint;
        std::string ignored;
        for (const auto& item : functionItems())
            if (equalFolded(item.name, text)) hint = functionArgumentOf(item);
        if (!hint) {
            if (const auto label = findKeyLabel(profile, text, KeyUse::Key, ignored)) hint = "key:" + *label;
        }
        if (!hint) hint = argumentForBareName(profile, text);
        error = "unknown function " + quoted(text) + didYouMean(hint) +
                "; a function is key:NAME, combo:NAME+NAME…, macro:NAME, emulation:NAME, media:…, mouse:…, "
                "function:…, power:…, none or default (see 'tovikctl assign --list')";
        return std::nullopt;
    }
    // Split at the first colon only, so the name may itself contain ':'.
    const std::string_view word = text.substr(0, colon);
    const std::string_view name = text.substr(colon + 1);
    const KindWord* kind = nullptr;
    // NotSet is skipped, so "none:…" is no kind; none is accepted only on its own.
    for (const auto& k : kKindWords)
        if (k.kind != AssignKind::NotSet && equalFolded(k.word, word)) kind = &k;
    if (!kind) {
        std::vector<std::string> words;
        for (const auto& k : kKindWords)
            if (k.kind != AssignKind::NotSet) words.emplace_back(k.word);
        error = "unknown kind of function " + quoted(word) + didYouMean(closestName(words, word)) +
                "; the kinds are key, combo, macro, emulation, media, mouse, function and power";
        return std::nullopt;
    }

    Assignment a;
    a.kind = kind->kind;
    switch (kind->kind) {
    case AssignKind::Single: {
        const auto label = findKeyLabel(profile, name, KeyUse::Key, error);
        if (!label) return std::nullopt;
        // Stores the hardware code of the resolved label, not the label itself.
        a.hwCode = profile.valueForLabel(*label);
        return a;
    }
    case AssignKind::Combo: {
        auto keys = parseCombo(profile, name, error);
        if (!keys) return std::nullopt;
        a.list = std::move(*keys);
        return a;
    }
    case AssignKind::Macro:
    case AssignKind::Emulation: {
        const ViewList& catalogue =
            kind->kind == AssignKind::Macro ? profile.predefinedMacros : profile.predefinedEmus;
        const auto entry = catalogueEntry(catalogue, kind->word, name, kind->word, error);
        if (!entry) return std::nullopt;
        // Keeps both the entry index and a copy of its steps, so the key holds its own list apart
        // from the catalogue.
        a.entry = *entry;
        a.list = catalogue.children()[static_cast<std::size_t>(*entry)];
        return a;
    }
    default: {
        // Media, mouse, function and power items are found by kind and by case-folded name.
        const FunctionItem* item = functionItem(kind->kind, folded(name));
        if (!item) {
            error = "unknown function " + quoted(text) +
                    didYouMean(prefixed(std::string(word) + ":", closestName(itemNames(kind->kind), name))) +
                    "; 'tovikctl assign --list' lists the " + std::string(kind->word) + " functions";
            return std::nullopt;
        }
        a.hwCode = item->hwCode;
        return a;
    }
    }
}

void applyAssignment(AppState& profile, int32_t keyId, int32_t level, const Assignment& a) {
    // The slot index combines key and layer; assignFunction does the storing.
    assignFunction(profile, AppState::slotIndex(keyId, level), a);
}

std::optional<std::string> functionArgumentOfSlot(const AppState& profile, int32_t slot) {
    // A slot outside 0 to kSlotCount - 1 has no FUNCTION.
    if (slot < 0 || slot >= kSlotCount) return std::nullopt;
    const int32_t mode = profile.modes[slot];
    const int32_t hw = profile.hwCodes[slot];
    const ViewList& list = profile.comboKeys[slot];
    // A mode of zero or below reads as none.
    if (mode <= 0) return "none";
    switch (static_cast<AssignKind>(mode)) {
    case AssignKind::Single: {
        // The code is written as a label only if that label looks up to the same code again;
        // otherwise no key:NAME would reproduce the slot.
        const std::string label = profile.labelForHwCode(hw);
        std::string ignored;
        const auto found = findKeyLabel(profile, label, KeyUse::Key, ignored);
        if (!found || profile.valueForLabel(*found) != hw) return std::nullopt;
        return "key:" + label;
    }
    case AssignKind::Combo: {
        // A list that parseCombo could not have produced (empty, or longer than kMaxComboKeys) has
        // no FUNCTION. The labels are joined with '+': Left CONTROL and C give combo:Left
        // CONTROL+C, which parseCombo reads back by longest match.
        if (list.empty() || list.size() > kMaxComboKeys) return std::nullopt;
        std::string argument = "combo:";
        for (std::size_t i = 0; i < list.size(); ++i)
            argument += (i ? "+" : "") + list.items()[i];
        return argument;
    }
    case AssignKind::Macro:
        if (list.empty()) return std::nullopt;
        // The name is whatever catalogueNameOf finds for the list the slot holds; if it finds
        // none, the slot gets no FUNCTION.
        return prefixed("macro:", catalogueNameOf(profile.predefinedMacros, list));
    case AssignKind::Emulation:
        if (list.empty()) return std::nullopt;
        return prefixed("emulation:", catalogueNameOf(profile.predefinedEmus, list));
    default:
        // Page kinds: the item that carries this kind and code, if there is one.
        if (const FunctionItem* item = functionItem(static_cast<AssignKind>(mode), hw))
            return functionArgumentOf(*item);
        return std::nullopt;
    }
}

std::string functionList() {
    std::string text =
        "FUNCTION is one of:\n"
        "  key:NAME            a key; NAME as 'tovikctl keys' lists it, case ignored (key:ESC, "
        "key:A), or Ctrl, Shift, Alt, Win, Esc, Space, Delete, Insert, Up, Down, Left, Right\n"
        "  combo:NAME+NAME…    up to " +
        std::to_string(kMaxComboKeys) +
        " keys pressed together (combo:Ctrl+C)\n"
        "  macro:NAME          a macro of the profile's catalogue (make one with 'tovikctl macro')\n"
        "  emulation:NAME      an emulation of the profile's catalogue (make one with 'tovikctl "
        "emulation')\n"
        "  none                nothing: the key is not set\n"
        "  default             the key's default for the keyboard type (--type)\n";
    // A heading is written each time the kind changes, so the items are grouped in the order
    // functionItems gives them.
    AssignKind page = AssignKind::NotSet;
    for (const auto& item : functionItems()) {
        if (item.kind != page) {
            page = item.kind;
            text += "\n" + kindKeyword(static_cast<int32_t>(page)) + ":\n";
        }
        std::string argument = functionArgumentOf(item);
        // Pads to column 32 with at least one space: "media:mute" (10 characters) becomes 32 wide,
        // and a 40-character argument becomes 41.
        argument.resize(std::max<std::size_t>(argument.size() + 1, 32), ' ');
        text += "  " + argument + std::string(item.english) + "\n";
    }
    return text;
}

} // namespace tovik::cli
