#pragma once

#include <QPoint>
#include <chrono>
#include <functional>
#include <future>

#include <QTimer>

#include "device_ops/TransferWorker.h"
#include "progress/LumarDialogProgress.h"
#include "skin/SkinLayout.h"

// What the window tests of the transfers share: where to click, the progress window that shows,
// and ways to act inside its modal loop or hold its worker.

QPoint centreOf(const tovik::layout::Rect& r);
QPoint mainCommandPoint(int id);
QPoint progressControlPoint(int id);
// The visible progress window, or none.
CLumarDialogProgress* shownProgressWindow();

// Acts on the progress window from inside its modal loop, once it shows; gives up after five seconds.
class ProgressWatcher {
public:
    explicit ProgressWatcher(std::function<void(CLumarDialogProgress&)> action);
    int seen = 0;

private:
    QTimer timer_;
    int ticks_ = 0;
};

// A worker pause that holds the worker until the test opens the gate.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    tovik::TransferWaits waits() const;
    void open() { promise.set_value(); }
};

inline const tovik::TransferWaits kNoWaits{
    std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0), {}};
