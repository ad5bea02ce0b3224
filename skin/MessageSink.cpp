#include "skin/MessageSink.h"

#include <QCoreApplication>

QEvent::Type MessageEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void MessageSink::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The lock keeps the window from detaching between the check and the post; the window detaches
    // before it is destroyed, and Qt discards events still queued for a destroyed object.
    std::lock_guard lock(mutex_);
    if (QObject* target = target_.data()) {
        QCoreApplication::postEvent(target, new MessageEvent(message, wParam, lParam));
    }
}

void MessageSink::detach() {
    std::lock_guard lock(mutex_);
    target_.clear();
}

bool MessageSink::attached() const {
    std::lock_guard lock(mutex_);
    return !target_.isNull();
}
