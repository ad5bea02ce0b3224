#include "skin/TransferEnd.h"

#include "skin/SkinWindow.h"

QString busyText(const CSkinWindow& window) {
    return window.text("键盘正忙，请稍候再试。", "The keyboard is busy. Please try again shortly.");
}

std::optional<QString> transferEndText(const CSkinWindow& window, TransferResult result) {
    switch (result) {
    case TransferResult::Ok:
        return QStringLiteral("OK!");
    case TransferResult::Failed:
        return window.text("操作失败，请检查键盘连接！",
                           "Transfer failed. Please check the keyboard connection!");
    case TransferResult::Busy:
        return busyText(window);
    case TransferResult::Cancelled:
        break;
    }
    return std::nullopt;
}
