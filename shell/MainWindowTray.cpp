/*
 * Keeps the main window's tray icon, made by icon() on first use as a child of this object, which
 * is itself a child of the window. Qt activations and raw tray notices both end in notify. A
 * double click restores and activates the window and hides the icon. A context request shows a
 * menu with one Exit item that runs the callback given at construction.
 */
#include "shell/MainWindowTray.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <utility>

#include "skin/SkinWindow.h"

namespace {

constexpr uintptr_t kTrayIconId = 128;
constexpr intptr_t kLeftDoubleClick = 0x203;
constexpr intptr_t kRightButtonUp = 0x205;

} // namespace

MainWindowTray::MainWindowTray(SkinWindow& window, std::function<void()> exit)
    : QObject(&window), window_(window), exit_(std::move(exit)) {}

QSystemTrayIcon* MainWindowTray::icon() {
    if (icon_) return icon_;
    icon_ = new QSystemTrayIcon(window_.windowIcon(), this);
    icon_->setToolTip(QStringLiteral("Tovik"));
    // Qt's activation reasons are turned into the same codes notify takes from raw notices, so
    // both routes share one handler. Other reasons are ignored.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            notify(kTrayIconId, kLeftDoubleClick);
        } else if (reason == QSystemTrayIcon::Context) {
            notify(kTrayIconId, kRightButtonUp);
        }
    });
    return icon_;
}

void MainWindowTray::hideWindow(bool trayAvailable) {
    if (!trayAvailable) {
        window_.showMinimized();
        return;
    }
    // icon() makes the icon on first use; it is shown before the window hides so the window can be
    // found again.
    icon()->show();
    window_.hide();
}

void MainWindowTray::hideIcon() {
    if (icon_) icon_->hide();
}

void MainWindowTray::notify(uintptr_t iconId, intptr_t event) {
    // Notices for any other icon id are ignored.
    if (iconId != kTrayIconId) return;
    if (event == kLeftDoubleClick) {
        window_.showNormal();
        window_.activateWindow();
        hideIcon();
    } else if (event == kRightButtonUp) {
        QMenu menu;
        menu.addAction(window_.text("关闭", "Exit"), this, [this] { exit_(); });
        // exec blocks until the menu closes; the menu is a local object, gone after this call.
        menu.exec(QCursor::pos());
    }
}
