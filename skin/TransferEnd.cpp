/*
 * Turns the end of a transfer, a busy keyboard or a lost connection into the text a window shows,
 * each in the window's language through SkinWindow::text. transferEndText gives no text for
 * Cancelled and Disconnected, so the caller shows nothing after those.
 */
#include "skin/TransferEnd.h"

#include "skin/SkinWindow.h"

QString busyText(const SkinWindow& window) {
    return window.text("键盘正忙，请稍候再试。", "The keyboard is busy. Please try again shortly.");
}

QString disconnectedText(const SkinWindow& window, bool transferCut) {
    // The first line exists in English only.
    QString text = QStringLiteral("Keyboard is disconnected");
    // Only a cut transfer adds the second line, after a newline; otherwise the text is the single
    // English line.
    if (transferCut) {
        text += u'\n' + window.text("传输未完成，键盘可能只收到了部分数据。",
                                    "The transfer did not finish; the keyboard may hold part of it.");
    }
    return text;
}

std::optional<QString> transferEndText(const SkinWindow& window, TransferResult result) {
    switch (result) {
    case TransferResult::Ok:
        return QStringLiteral("OK!");
    case TransferResult::Failed:
        return window.text("操作失败，请检查键盘连接！",
                           "Transfer failed. Please check the keyboard connection!");
    case TransferResult::Refused:
        return window.text("键盘无法接受此配置，未发送任何设置。",
                           "The keyboard cannot take this configuration. Nothing was sent.");
    case TransferResult::Busy:
        return busyText(window);
    case TransferResult::Cancelled:
    case TransferResult::Disconnected:
        break;
    }
    // Reached for Cancelled, Disconnected and any value outside the enum, since the switch has no
    // default.
    return std::nullopt;
}
