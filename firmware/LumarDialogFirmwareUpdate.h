#pragma once

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include "TovikHWI/FirmwareResult.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/TransferCopies.h"
#include "device_ops/TransferWorker.h"
#include "model/AppState.h"
#include "skin/SkinWindow.h"
#include "skin/TransferEnd.h"

class QLineEdit;

// The window in which the user reads the keyboard's firmware version, chooses a firmware file and
// downloads it. The download runs on a worker thread; the window follows it with a bar and tells the
// outcome, then stays open so the user can read it.
class CLumarDialogFirmwareUpdate : public SkinWindow {
    Q_OBJECT
public:
    // What the window asks of the desktop; tests replace these.
    struct Services {
        std::function<void(QWidget* parent, const QString& text)> message;
        // The file dialog; an empty path when cancelled.
        std::function<QString(QWidget* parent)> chooseFile;
        // A question with its buttons; the index of the one chosen, -1 when the box was closed.
        std::function<int(QWidget* parent, const QString& text, const QStringList& buttons)> ask;
        // Runs a transfer of `job` behind the progress window. Without it no restore is offered.
        std::function<TransferResult(QWidget* parent, tovik::AppState& job, tovik::TransferMode mode)>
            runTransfer;
    };

    CLumarDialogFirmwareUpdate(tovik::AppState& state, CLumarHWI& device, SkinResources& resources,
                               QWidget* owner = nullptr);
    ~CLumarDialogFirmwareUpdate() override;

    Services services;
    // A download to a keyboard type with no copy of what it holds reads and keeps it first (the program's
    // setting).
    bool readBeforeFirstWrite = false;

    int progress() const { return progress_; }
    // Width in pixels of the filled part of the bar.
    int barWidth() const;
    int progressValue() const override { return std::clamp(progress_, 0, 100); }
    QRect progressRect() const override;
    const QString& filePath() const { return filePath_; }
    bool transferUnderWay() const override { return downloading_; }
    // Whether the bar follows the read before the first write rather than the download.
    bool readingFirst() const { return readingFirst_; }
    QLineEdit* versionField() const { return versionField_; }
    QLineEdit* pathField() const { return pathField_; }

    // The outcome message of a finished download in the current language; empty when nothing is shown.
    QString outcomeText(uintptr_t status, const tovik::hwi::FirmwareResult& result) const;

protected:
    QColor captionColor(const CSkinControl& c) const override;
    void paintOverlay(QPainter& painter) override;
    void onCommand(int id) override;
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Download;

    tovik::AppState& state_;
    CLumarHWI& device_;

    void fillControls();
    QLineEdit* makeField(const tovik::layout::Rect& rect);
    void readVersion();
    void chooseFile();
    void startDownload();
    void close(); // with the cancel result
    void tellCopyProblem();
    // After a download: offers to write back the newest copy of what the keyboard held.
    void offerRestore();

    QString filePath_;
    int progress_ = 0;
    bool closed_ = false;
    bool downloading_ = false;
    bool readingFirst_ = false;
    QLineEdit* versionField_ = nullptr;
    QLineEdit* pathField_ = nullptr;
    // The download under way or last finished; shared with its worker, which fills in the outcome.
    std::shared_ptr<Download> download_;
};
