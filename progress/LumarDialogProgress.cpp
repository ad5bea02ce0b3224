#include "progress/LumarDialogProgress.h"

#include <QPainter>
#include <algorithm>

#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceGuard.h"
#include "skin/ProgressWindowLayout.h"

namespace pw = tovik::layout::progress_window;

CLumarDialogProgress::CLumarDialogProgress(tovik::AppState& state, SkinResources& resources, QWidget* owner)
    : SkinWindow(resources, pw::kTableSize, {pw::kBackgroundPicture, pw::kHoverPicture, pw::kSelectedPicture},
                 owner),
      state_(state) {
    setWindowTitle(QStringLiteral("Tovik"));
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& entry : pw::controls()) {
        CSkinControl& c = table[slot++];
        c = CSkinControl::fromRow(entry);
        c.setTip("zh-CN", QStringLiteral("tip"));
    }
}

CLumarDialogProgress::~CLumarDialogProgress() {
    // The handle must not outlive the window in the model; the worker keeps its own.
    if (state_.progressWindow == messageSink().get()) state_.progressWindow = nullptr;
}

QColor CLumarDialogProgress::captionColor(const CSkinControl& c) const {
    return c.selected ? QColor(0, 0, 190) : QColor(200, 200, 200);
}

int CLumarDialogProgress::barWidth() const {
    // Values past 100 (150 after a backlight transfer, up to 167 during a key transfer) fill the bar.
    return std::clamp(progress * pw::kBar.width() / 100, 0, pw::kBar.width());
}

void CLumarDialogProgress::paintOverlay(QPainter& painter) {
    const QRect bar(pw::kBar.left, pw::kBar.top, barWidth(), pw::kBar.height());
    if (!bar.isEmpty()) drawSelected(painter, bar);
}

QRect CLumarDialogProgress::progressRect() const {
    return QRect(pw::kBar.left, pw::kBar.top, pw::kBar.width(), pw::kBar.height());
}

void CLumarDialogProgress::onCommand(int id) {
    if (id != pw::kClose && id != pw::kCancel) return;
    // The worker runs on to its end; the keyboard stays busy until it has.
    progress = 0;
    finish(TransferResult::Cancelled);
}

void CLumarDialogProgress::onMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    // Posts queued before the window closed arrive after it; they change nothing any more.
    if (ended_) return;
    if (message == WM_TRANSFER_PROGRESS) {
        progress = static_cast<int>(std::min<uintptr_t>(wParam, 1000));
        update();
    } else if (message == WM_TRANSFER_DONE) {
        if (wParam == tovik::kTransferRefused) {
            finish(TransferResult::Refused);
            return;
        }
        if (wParam != 0) {
            // A transfer cut by the keyboard going is told once, by the main window.
            const bool gone = state_.device && !state_.device->DetectDevice();
            if (gone) state_.transferCutByRemoval = true;
            finish(gone ? TransferResult::Disconnected : TransferResult::Failed);
            return;
        }
        if (job_) tovik::applyTransferResult(mode, *job_, state_);
        finish(TransferResult::Ok);
    }
}

void CLumarDialogProgress::finish(TransferResult result) {
    ended_ = true;
    result_ = result;
    messageSink()->detach();
    if (result == TransferResult::Ok) {
        accept();
    } else {
        reject();
    }
}

TransferResult CLumarDialogProgress::run() {
    if (!tovik::isTransferMode(mode)) return TransferResult::Failed;
    setupWindow();
    progress = 1;
    const std::shared_ptr<MessageSink> sink = messageSink();
    state_.progressWindow = sink.get();

    job_ = std::make_shared<tovik::AppState>(state_);
    job_->progressWindow = sink.get();
    const auto start = tovik::DeviceGuard::startWorker([job = job_, sink, mode = mode, waits = waits] {
        tovik::runTransferWorker(mode, *job, *sink, waits);
    });
    if (start == tovik::DeviceGuard::Start::Busy) return TransferResult::Busy;
    if (start != tovik::DeviceGuard::Start::Started) return TransferResult::Failed;

    exec();
    // Escape or the window manager's close end the window like Cancel.
    if (!ended_) {
        progress = 0;
        ended_ = true;
        result_ = TransferResult::Cancelled;
        sink->detach();
    }
    return result_;
}

TransferResult runProgressTransfer(QWidget* parent, tovik::AppState& state, SkinResources& resources,
                                   tovik::TransferMode mode, const tovik::TransferWaits& waits) {
    CLumarDialogProgress window(state, resources, parent);
    window.mode = mode;
    window.waits = waits;
    return window.run();
}
