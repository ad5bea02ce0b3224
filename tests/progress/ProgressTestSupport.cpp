/*
 * These helpers serve the transfer window tests. They turn layout rectangles into click points by
 * command or control id, find the progress window that is showing, and act on it from a timer
 * while its modal loop runs. They also build transfer waits whose pause holds the worker until a
 * gate is opened.
 */
#include "tests/progress/ProgressTestSupport.h"

#include <QApplication>

#include "skin/MainWindowLayout.h"
#include "skin/ProgressWindowLayout.h"

namespace mw = tovik::layout::main_window;
namespace pw = tovik::layout::progress_window;

// Integer midpoint; odd spans round toward zero.
QPoint centreOf(const tovik::layout::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// An id with no command gives a default QPoint.
QPoint mainCommandPoint(int id) {
    for (const auto& c : mw::commands())
        if (c.id == id) return centreOf(c.rect);
    return {};
}

QPoint progressControlPoint(int id) {
    for (const auto& c : pw::controls())
        if (c.id == id) return centreOf(c.rect);
    return {};
}

CLumarDialogProgress* shownProgressWindow() {
    // Returns the first visible top-level widget that is a progress window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<CLumarDialogProgress*>(w);
        if (progress && progress->isVisible()) return progress;
    }
    return nullptr;
}

ProgressWatcher::ProgressWatcher(std::function<void(CLumarDialogProgress&)> action) {
    // Polls every 5 ms. After 1000 ticks it stops, about five seconds, the limit the header gives.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, action = std::move(action)] {
        if (++ticks_ > 1000) timer_.stop();
        CLumarDialogProgress* w = shownProgressWindow();
        if (!w) return;
        // The timer stops before the action runs, so the action runs at most once even if it opens
        // a nested loop.
        timer_.stop();
        ++seen;
        action(*w);
    });
    timer_.start();
}

tovik::TransferWaits Gate::waits() const {
    tovik::TransferWaits w = kNoWaits;
    // The requested duration is ignored. Each pause blocks on a copy of the shared future until
    // open() is called, and the other waits stay at kNoWaits' zero.
    w.pause = [f = opened](std::chrono::milliseconds) { f.wait(); };
    return w;
}
