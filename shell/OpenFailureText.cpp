/*
 * Turns an open error into a two-line message, the Chinese text and then the English text, by a
 * linear search of a table with one row per known error. An error without a row falls back to a
 * short English-only disconnected message.
 */
#include "shell/OpenFailureText.h"

#include <array>

namespace {

struct OpenFailure {
    tovik::hwi::OpenError error;
    const char* zh;
    const char* en;
};

constexpr std::array kOpenFailures{
    OpenFailure{tovik::hwi::OpenError::PermissionDenied,
                "无法打开键盘：没有访问权限。请安装 udev 规则后重新插入键盘。",
                "The keyboard was found but cannot be opened: permission denied. Install the udev rule and "
                "plug the keyboard in again."},
    OpenFailure{tovik::hwi::OpenError::Busy, "无法打开键盘：键盘正被其他程序使用。请关闭该程序后重试。",
                "The keyboard was found but cannot be opened: it is in use by another program. Close that "
                "program and try again."},
    OpenFailure{tovik::hwi::OpenError::Other, "无法打开键盘。请重新插入键盘后再试。",
                "The keyboard was found but cannot be opened. Plug the keyboard in again and retry."},
};

} // namespace

QString openFailureText(tovik::hwi::OpenError error) {
    for (const auto& entry : kOpenFailures) {
        // The Chinese and English texts are joined by a newline, so both languages always show
        // together.
        if (entry.error == error) return QString::fromUtf8(entry.zh) + u'\n' + QString::fromUtf8(entry.en);
    }
    return QStringLiteral("Keyboard is disconnected!");
}
