/*
 * Describes one key slot of the state in the current language: a two-line tooltip for the main
 * window and a short label for the undo menu. Both find the slot with slotIndex(keyIndex, layer),
 * treat layer 1 as the Fn layer and treat any other layer as the base one.
 */
#include "shell/KeyTooltip.h"

#include <array>

#include "facts/KeyboardFacts.h"
#include "model/FunctionText.h"
#include "model/KeyCaptions.h"

namespace {

using tovik::Words;

// Indexed by AssignKind.
constexpr std::array<Words, 9> kKindWords{
    Words{"清除", "cleared"}, Words{"单键", "single key"}, Words{"组合键", "combination"},
    Words{"宏", "macro"},     Words{"模拟", "emulation"},  Words{"多媒体", "media"},
    Words{"鼠标", "mouse"},   Words{"其他", "other"},      Words{"电源", "power"},
};

std::string keyName(int keyIndex) {
    return std::string(tovik::keyName(keyIndex));
}

} // namespace

QString keyTooltipText(const tovik::AppState& state, int keyIndex, int layer, const std::string& language) {
    const int32_t slot = tovik::AppState::slotIndex(keyIndex, layer);
    const Words& layerWords = tovik::kLayerWords[layer == 1 ? 1 : 0];
    QString function = QString::fromStdString(tovik::describeSlot(state, slot, language));
    // The function starts the tooltip's second line: "Not set", "Macro ..." like a sentence.
    if (!function.isEmpty()) function[0] = function[0].toUpper();
    return QString::fromStdString(keyName(keyIndex)) + QStringLiteral(" · ") +
           QString::fromUtf8(layerWords.in(language).data(),
                             static_cast<qsizetype>(layerWords.in(language).size())) +
           u'\n' + function;
}

std::string keyChangeText(const tovik::AppState& state, int keyIndex, int layer,
                          const std::string& language) {
    const int32_t mode = state.modes[static_cast<std::size_t>(tovik::AppState::slotIndex(keyIndex, layer))];
    // Modes outside 1 to 8 fall back to index 0, "cleared"; for example mode 3 on layer 1 of a key
    // named F2 gives "Fn+F2 macro".
    const auto& kind = kKindWords[mode > 0 && mode < static_cast<int32_t>(kKindWords.size()) ? mode : 0];
    return (layer == 1 ? std::string("Fn+") : std::string()) + keyName(keyIndex) + ' ' +
           std::string(kind.in(language));
}
