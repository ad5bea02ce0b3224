#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

class QSystemTrayIcon;
class SkinWindow;

// The main window's tray icon, shown only while the window is hidden in the tray: a double click
// brings the window back, the context menu offers Exit. The icon is made when first needed, since
// most runs never hide the window and making it costs start-up time.
class MainWindowTray : public QObject {
public:
    // `exit` ends the program as the window's exit control does.
    MainWindowTray(SkinWindow& window, std::function<void()> exit);

    QSystemTrayIcon* icon();
    // Hides the window behind the icon. Without a tray the window is minimised instead, so that it is
    // never lost.
    void hideWindow(bool trayAvailable);
    void hideIcon();
    // A tray notice: the icon's identifier and the pointer event.
    void notify(uintptr_t iconId, intptr_t event);

private:
    SkinWindow& window_;
    std::function<void()> exit_;
    QSystemTrayIcon* icon_ = nullptr;
};
