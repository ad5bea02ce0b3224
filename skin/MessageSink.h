#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <mutex>

#include "TovikHWI/TovikWindow.h"

// A message posted to a window from any thread: (number, wParam, lParam).
class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam) {}

    static QEvent::Type eventType();

    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

// The handle the device library and the workers post to. It may outlive its window: once the window is
// gone (or has detached), posts are dropped instead of reaching freed memory.
class MessageSink : public TovikWindow {
public:
    explicit MessageSink(QObject* target) : target_(target) {}

    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Called by the window before it is destroyed; later posts are dropped.
    void detach();
    bool attached() const;

private:
    mutable std::mutex mutex_;
    QPointer<QObject> target_;
};
