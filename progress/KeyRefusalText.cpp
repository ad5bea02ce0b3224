#include "progress/KeyRefusalText.h"

#include <array>

#include "facts/KeyboardFacts.h"
#include "skin/MainWindowLayout.h"
#include "skin/SkinWindow.h"

namespace {

// %1 the count or play mode, %2 the keyboard's limit.
struct ReasonText {
    tovik::RefusalReason reason;
    const char* zh;
    const char* en;
};

constexpr std::array kReasons{
    ReasonText{tovik::RefusalReason::TooManyComboCodes, "的组合键有 %1 个键码，键盘最多只能容纳 %2 个",
               "has a combination of %1 codes; the keyboard cannot hold more than %2 codes"},
    ReasonText{tovik::RefusalReason::TooManyEmulationCodes, "的模拟输入有 %1 个键码，键盘最多只能容纳 %2 个",
               "has an emulation of %1 codes; the keyboard cannot hold more than %2 codes"},
    ReasonText{tovik::RefusalReason::UnknownMacroPlayMode, "的宏播放方式 %1 无效",
               "has a macro with the unknown play mode %1"},
    ReasonText{tovik::RefusalReason::MacroTooLong, "的宏有 %1 步，键盘最多只能容纳 %2 步",
               "has a macro of %1 steps; the keyboard cannot hold more than %2 steps"},
};

QString keyName(int32_t key) {
    const auto keys = tovik::layout::main_window::keys();
    if (key < 1 || static_cast<std::size_t>(key) > keys.size()) return QString::number(key);
    return QString::fromUtf8(keys[static_cast<std::size_t>(key - 1)].name);
}

} // namespace

QString keyRefusalText(const SkinWindow& window, const tovik::KeyRefusal& refusal) {
    QString reason;
    for (const auto& r : kReasons) {
        if (r.reason == refusal.reason) reason = window.text(r.zh, r.en);
    }
    reason = reason.replace(QStringLiteral("%1"), QString::number(refusal.value))
                 .replace(QStringLiteral("%2"), QString::number(refusal.limit));
    const QString layer =
        QString::fromUtf8(tovik::kLayerWordsInSentence[refusal.layer == 0 ? 0 : 1].in(window.language()));
    return window.text("无法写入键盘：", "Cannot write to the keyboard: ") +
           window.text("%1的“%2”键", "the %2 key on the %1 ").arg(layer, keyName(refusal.key)) + reason +
           window.text("。\n未发送任何设置，键盘保留原有设置。",
                       ".\nNothing was sent; the keyboard keeps its settings.");
}
