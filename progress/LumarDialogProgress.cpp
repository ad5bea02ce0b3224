#include "progress/LumarDialogProgress.h"

#include <QPainter>
#include <algorithm>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceGuard.h"
#include "facts/KeyboardFacts.h"
#include "skin/MessageBox.h"
#include "skin/ProgressWindowLayout.h"

namespace pw = tovik::layout::progress_window;

namespace {

constexpr int kMessage = 187;

} // namespace

CLumarDialogProgress::CLumarDialogProgress(tovik::AppState& state, SkinResources& resources, QWidget* owner)
    : SkinWindow(resources, pw::kTableSize, {pw::kBackgroundPicture, pw::kHoverPicture, pw::kSelectedPicture},
                 owner),
      state_(state) {
    setWindowTitle(QStringLiteral("Tovik"));
    tell = showMessageBox;
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& entry : pw::controls()) {
        CSkinControl& c = table[slot++];
        c = CSkinControl::fromRow(entry);
        c.setTip(std::string(tovik::kChinese), QStringLiteral("tip"));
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

QString CLumarDialogProgress::messageText() const {
    for (const CSkinControl& c : const_cast<CLumarDialogProgress*>(this)->controls()) {
        if (c.id != kMessage) continue;
        const auto it = c.text.find(language());
        return it == c.text.end() ? QString() : it->second;
    }
    return {};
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
    if (message == tovik::WM_TRANSFER_STAGE) {
        // The read before the first write says so: the user asked for a write.
        const bool firstRead = wParam == static_cast<uintptr_t>(tovik::TransferStage::ReadBeforeFirstWrite);
        CSkinControl& caption = control(kMessage);
        for (const auto& row : pw::controls()) {
            if (row.id != kMessage) continue;
            caption.setText(std::string(tovik::kChinese),
                            firstRead ? QStringLiteral("首次写入前，正在保存键盘原有的设置…")
                                      : QString::fromUtf8(row.zh));
            caption.setText(std::string(tovik::kEnglish),
                            firstRead ? QStringLiteral("Keeping a copy before the first write…")
                                      : QString::fromUtf8(row.en));
        }
        progress = 1;
        update();
    } else if (message == WM_TRANSFER_PROGRESS) {
        progress = static_cast<int>(std::min<uintptr_t>(wParam, 1000));
        update();
    } else if (message == WM_TRANSFER_DONE) {
        tellCopyProblem();
        if (wParam == tovik::kTransferRefused) {
            finish(TransferResult::Refused);
            return;
        }
        if (wParam != 0) {
            // A transfer cut by the keyboard going is told once, by the main window.
            const bool gone = state_.device && !state_.device->DetectDevice();
            if (gone) state_.transferCutByRemoval = true;
            if (!gone) tellStateProblem();
            finish(gone ? TransferResult::Disconnected : TransferResult::Failed);
            return;
        }
        if (job_) tovik::applyTransferResult(mode, *job_, state_);
        finish(TransferResult::Ok);
    }
}

void CLumarDialogProgress::tellCopyProblem() {
    // Never a reason to fail the transfer; the user learns that the copy is missing.
    const tovik::TransferCopies& c = *copies_;
    if (c.problem == tovik::CopyProblem::FirstReadFailed) {
        tell(this, text("首次写入前无法读取键盘中的设置，未能保存其副本。",
                        "The keyboard could not be read before the first write: no copy of what it held was "
                        "kept."));
    } else if (c.problem == tovik::CopyProblem::CannotSave) {
        tell(this, text("无法保存键盘配置的副本：", "No copy of the keyboard's configuration was kept: ") +
                       QString::fromStdString(c.detail));
    }
}

void CLumarDialogProgress::tellStateProblem() {
    // The virtual keyboard refuses the end of a write it cannot keep in its state file: the user learns
    // why. Reads never save it, so a reason it holds is an earlier write's.
    if (mode == tovik::TransferMode::ReadKeysAndLight || mode == tovik::TransferMode::ReadLight) return;
    const auto keyboard = CurrentVirtualKeyboard();
    const std::string reason = keyboard ? keyboard->stateError() : std::string();
    if (reason.empty()) return;
    tell(this, text("虚拟键盘无法保存其状态文件，未保留此次写入：",
                    "The virtual keyboard could not save its state file and did not keep the write: ") +
                   QString::fromStdString(reason));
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
    copies_ = std::make_shared<tovik::TransferCopies>();
    copies_->readBeforeFirstWrite = readBeforeFirstWrite;
    const auto start =
        tovik::DeviceGuard::startWorker([job = job_, copies = copies_, sink, mode = mode, waits = waits] {
            tovik::runTransferWorker(mode, *job, *sink, waits, copies.get());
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
                                   tovik::TransferMode mode, const tovik::TransferWaits& waits,
                                   bool readBeforeFirstWrite) {
    CLumarDialogProgress window(state, resources, parent);
    window.mode = mode;
    window.waits = waits;
    window.readBeforeFirstWrite = readBeforeFirstWrite;
    return window.run();
}
