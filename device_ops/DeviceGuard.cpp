#include "device_ops/DeviceGuard.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace tovik {
namespace {

std::atomic<bool> held{false};

// The last worker. A thread still joinable when it is destroyed would end the program, so the
// slot joins at static destruction as a last resort; the program joins earlier (joinWorker).
struct WorkerSlot {
    std::mutex mutex;
    std::thread thread;
    ~WorkerSlot() {
        if (thread.joinable()) thread.join();
    }
};

WorkerSlot& slot() {
    static WorkerSlot instance;
    return instance;
}

// Gives the keyboard back however the work ends.
struct Holding {
    ~Holding() { DeviceGuard::release(); }
};

} // namespace

bool DeviceGuard::tryAcquire() {
    bool expected = false;
    return held.compare_exchange_strong(expected, true);
}

void DeviceGuard::release() {
    held.store(false);
}

bool DeviceGuard::busy() {
    return held.load();
}

DeviceGuard::Start DeviceGuard::startWorker(std::function<void()> work) {
    if (!tryAcquire()) return Start::Busy;
    WorkerSlot& s = slot();
    std::lock_guard lock(s.mutex);
    // The previous worker has released the keyboard: it is returning, so this wait is short.
    if (s.thread.joinable()) s.thread.join();
    try {
        s.thread = std::thread([work = std::move(work)] {
            Holding holding;
            work();
        });
    } catch (const std::system_error&) {
        release();
        return Start::NoThread;
    }
    return Start::Started;
}

void DeviceGuard::joinWorker() {
    WorkerSlot& s = slot();
    std::lock_guard lock(s.mutex);
    if (s.thread.joinable()) s.thread.join();
}

} // namespace tovik
