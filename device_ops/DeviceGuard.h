#pragma once

#include <functional>

namespace tovik {

// One transfer or firmware download at a time. A worker holds the keyboard from its start to its
// end, also after its window was cancelled, so a second transfer cannot interleave its reports with
// the first one's; windows refuse to start meanwhile and tell the user the keyboard is busy.
class DeviceGuard {
public:
    enum class Start { Started, Busy, NoThread };

    // Takes the keyboard; false when it is held already.
    [[nodiscard]] static bool tryAcquire();
    // Gives the keyboard back.
    static void release();
    // Whether a worker holds the keyboard.
    static bool busy();

    // Takes the keyboard and runs `work` on a worker thread that gives it back when `work` returns.
    // Busy (nothing started) while the keyboard is held; NoThread when no thread could be started.
    [[nodiscard]] static Start startWorker(std::function<void()> work);
    // Waits for the worker started last. The program calls it before the device object goes away,
    // so no worker outlives what it uses.
    static void joinWorker();
};

} // namespace tovik
