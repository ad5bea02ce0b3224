/*
 * Turns two event sources into the single changed signal. With a virtual keyboard in use, its plug
 * listener posts a queued call onto this object's thread; otherwise a libudev netlink monitor
 * filtered to hidraw wakes a socket notifier, and readUdev emits once per batch. The destructor
 * detaches the listener and deletes the notifier before releasing the udev handles it watches.
 */
#include "shell/DeviceMonitor.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <libudev.h>

#include "TovikHWI/DeviceSelection.h"

DeviceMonitor::DeviceMonitor(QObject* parent) : QObject(parent) {}

DeviceMonitor::~DeviceMonitor() {
    // The keyboard is shared and may outlive this object, so its listener must be cleared first.
    if (virtualKeyboard_) virtualKeyboard_->setPlugListener({});
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

bool DeviceMonitor::start() {
    virtualKeyboard_ = CurrentVirtualKeyboard();
    if (virtualKeyboard_) {
        // The listener may run on a worker thread that unplugged the keyboard mid-transfer.
        QPointer<DeviceMonitor> self(this);
        virtualKeyboard_->setPlugListener([self](bool) {
            // The pointer is checked before posting and again when the queued call runs, since the
            // monitor may be destroyed in between.
            if (DeviceMonitor* target = self.data()) {
                QMetaObject::invokeMethod(
                    target,
                    [self] {
                        if (self) emit self->changed();
                    },
                    Qt::QueuedConnection);
            }
        });
        return true;
    }
    udev_ = udev_new();
    if (!udev_) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    // On any failure the handles already made stay in place for the destructor to release.
    if (!monitor_) return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        return false;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) return false;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &DeviceMonitor::readUdev);
    return true;
}

void DeviceMonitor::readUdev() {
    // Drain what is queued; one notice is enough for the window, which asks the library anyway.
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        any = true;
    }
    if (any) emit changed();
}
