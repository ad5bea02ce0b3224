#pragma once

#include <QObject>
#include <memory>

struct udev;
struct udev_monitor;
class QSocketNotifier;
class VirtualKeyboardControl;

// Tells the main window whenever a device may have arrived or left: a libudev monitor on the hidraw
// subsystem, or the virtual keyboard's plug changes when that keyboard is in use.
class DeviceMonitor : public QObject {
    Q_OBJECT
public:
    explicit DeviceMonitor(QObject* parent = nullptr);
    ~DeviceMonitor() override;

    // Starts watching; false when the system's device events cannot be received.
    bool start();

signals:
    void changed();

private:
    void readUdev();

    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::shared_ptr<VirtualKeyboardControl> virtualKeyboard_;
};
