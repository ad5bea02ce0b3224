/*
 * Compares what a key slot does in two states and builds the words that name a key and the first
 * step in which two lists differ. sameFunction reads the slot's mode to choose what to compare and
 * hands list kinds to sameContentOf. keyPlace and firstItemDifference choose English or Chinese
 * wording by comparing the language with kChinese.
 */
#include "model/SlotCompare.h"

#include <algorithm>

#include "model/KeyCaptions.h"

namespace tovik {

namespace {

bool chinese(std::string_view language) {
    return language == kChinese;
}

} // namespace

bool sameFunction(const AppState& a, const AppState& b, int32_t slot) {
    // Negative modes are read as 0, so -1 in one state and 0 in the other count as the same mode.
    const int32_t mode = std::max(a.modes[slot], 0);
    if (mode != std::max(b.modes[slot], 0)) return false;
    switch (static_cast<AssignKind>(mode)) {
    case AssignKind::NotSet:
        return true;
    case AssignKind::Combo:
    case AssignKind::Macro:
    case AssignKind::Emulation:
        return sameContentOf(static_cast<AssignKind>(mode), a.comboKeys[slot], b.comboKeys[slot]);
    default:
        // Every other kind, including a mode value outside the named kinds, compares only the
        // code.
        return a.hwCodes[slot] == b.hwCodes[slot];
    }
}

bool sameContentOf(AssignKind kind, const ViewList& a, const ViewList& b) {
    if (a.items() != b.items()) return false;
    switch (kind) {
    case AssignKind::Emulation:
        return a.Delay == b.Delay;
    case AssignKind::Macro:
        // Cycles count only for PlayMode 0 and Delay only with an automatic interval, so PlayMode
        // 1 with Cycles 3 against Cycles 5 still compares equal.
        return a.PlayMode == b.PlayMode && a.IsAutoInterval == b.IsAutoInterval &&
               (a.PlayMode != 0 || a.Cycles == b.Cycles) && (!a.IsAutoInterval || a.Delay == b.Delay);
    default:
        return true;
    }
}

std::string keyPlace(int32_t keyId, int32_t level, std::string_view language) {
    // Level 0 takes the first layer word and every other level the second.
    const Words& layer = kLayerWordsInSentence[level == 0 ? 0 : 1];
    const bool inChinese = chinese(language);
    return std::string(inChinese ? layer.chinese : layer.english) + (inChinese ? "，" : ", ") +
           std::string(keyName(keyId)) + " (" + std::to_string(keyId) + ")";
}

std::string firstItemDifference(const ViewList& a, const ViewList& b, std::string_view language) {
    // Lists of different lengths give no step text, even when an item they share differs.
    if (a.size() != b.size()) return {};
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.items()[i] == b.items()[i]) continue;
        const std::string change = "\"" + a.items()[i] + "\" → \"" + b.items()[i] + "\"";
        if (chinese(language)) return "（第 " + std::to_string(i + 1) + " 步：" + change + "）";
        return " (step " + std::to_string(i + 1) + ": " + change + ")";
    }
    return {};
}

} // namespace tovik
