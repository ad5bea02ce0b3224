#pragma once

#include <algorithm>
#include <functional>
#include <memory>

#include "device_ops/TransferWorker.h"
#include "model/AppState.h"
#include "skin/ProgressWindowLayout.h"
#include "skin/SkinWindow.h"
#include "skin/TransferEnd.h"

// The small modal window shown while a transfer runs on a worker thread: a progress bar, a cancel
// button, and the result of the transfer when it closes.
class CLumarDialogProgress : public SkinWindow {
    Q_OBJECT
public:
    CLumarDialogProgress(tovik::AppState& state, SkinResources& resources, QWidget* owner = nullptr);
    ~CLumarDialogProgress() override;

    // Set before run().
    tovik::TransferMode mode = tovik::TransferMode::WriteKeys;
    // The bar's value; full from 100 on.
    int progress = 0;
    // The pauses of the worker; tests shorten them.
    tovik::TransferWaits waits;
    // A write to a keyboard type with no copy of what it holds reads and keeps it first (the program's
    // setting). Copies are kept after every transfer either way.
    bool readBeforeFirstWrite = false;
    // Tells the user that a copy of what the keyboard holds could not be kept, or why the virtual keyboard
    // refused a write; tests replace it.
    std::function<void(QWidget* parent, const QString& text)> tell;

    // Starts the worker and shows the window modally until the transfer ends or the user cancels.
    // Busy, without showing anything, while another worker holds the keyboard.
    TransferResult run();

    // Width in pixels of the filled part of the bar.
    int barWidth() const;
    // What the window says above the bar, in the current language.
    QString messageText() const;
    // What the transfer did about the copies of what the keyboard holds; valid once it has ended.
    const tovik::TransferCopies& copies() const { return *copies_; }
    bool transferUnderWay() const override { return isVisible() && !ended_; }
    int progressValue() const override { return std::clamp(progress, 0, 100); }
    QRect progressRect() const override;

protected:
    QColor captionColor(const CSkinControl& c) const override;
    void paintOverlay(QPainter& painter) override;
    void onCommand(int id) override;
    int cancelCommand() const override { return tovik::layout::progress_window::kCancel; }
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void finish(TransferResult result);
    void tellCopyProblem();
    void tellStateProblem();

    tovik::AppState& state_;
    // The configuration the worker works on; the model itself stays with the user-interface thread.
    std::shared_ptr<tovik::AppState> job_;
    std::shared_ptr<tovik::TransferCopies> copies_ = std::make_shared<tovik::TransferCopies>();
    TransferResult result_ = TransferResult::Cancelled;
    bool ended_ = false;
};

// Runs a transfer behind the progress window over `parent`, the way the main window and the backlight
// editor start them.
TransferResult runProgressTransfer(QWidget* parent, tovik::AppState& state, SkinResources& resources,
                                   tovik::TransferMode mode, const tovik::TransferWaits& waits = {},
                                   bool readBeforeFirstWrite = false);
