#include "firmware/LumarDialogFirmwareUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <array>
#include <string>

#include "device_ops/DeviceGuard.h"
#include "device_ops/FirmwareUpdate.h"
#include "device_ops/KeyboardCopies.h"
#include "facts/KeyboardFacts.h"
#include "skin/FirmwareLayout.h"
#include "skin/MessageBox.h"
#include "skin/TransferEnd.h"

namespace fw = tovik::layout::firmware;
using tovik::hwi::FirmwareError;

namespace {

// The library reports progress up to this value; it fills the bar.

using tovik::FirmwareStatus;

struct Outcome {
    FirmwareStatus status;
    const char* zh;
    const char* en;
};

constexpr std::array kOutcomes{
    Outcome{
        FirmwareStatus::Downloaded,
        "固件下载完成。\r\n请勿插拔USB直至三个状态指示灯同时闪烁则固件更新完成，请拔下USB重新上电。",
        "The Firmware is downloaded successfully.\r\nPlease keep the USB plug in until three indicator "
        "lights flash simultaneously.\r\nThen firmware updated completely, please unplug the USB and plug "
        "in."},
    Outcome{FirmwareStatus::Failed, "固件下载失败!", "Firmware download failed."},
    Outcome{FirmwareStatus::CannotOpen, "打开固件文件失败", "Can't open firmware file"},
    // A file too large to hold is a failed download, not silence.
    Outcome{FirmwareStatus::NoMemory, "固件下载失败!", "Firmware download failed."},
};

struct Refusal {
    FirmwareError error;
    const char* zh;
    const char* en;
};

// Why the library refused the text. It checks the whole file before sending, so nothing went out.
constexpr std::array kRefusals{
    Refusal{FirmwareError::EmptyText, "固件文件是空的，键盘未收到任何数据。",
            "The firmware file is empty; nothing was sent to the keyboard."},
    Refusal{FirmwareError::NotARecord, "固件文件第 %1 行不是固件记录（应以“:”开头），键盘未收到任何数据。",
            "Line %1 of the firmware file is not a firmware record (it must start with \":\"); nothing "
            "was sent to the keyboard."},
    Refusal{FirmwareError::LineTooLong, "固件文件第 %1 行过长，键盘未收到任何数据。",
            "Line %1 of the firmware file is too long; nothing was sent to the keyboard."},
    Refusal{FirmwareError::BadHexDigit, "固件文件第 %1 行含有非十六进制字符，键盘未收到任何数据。",
            "Line %1 of the firmware file holds a character that is not a hexadecimal digit; nothing was "
            "sent to the keyboard."},
    Refusal{FirmwareError::OddDigitCount, "固件文件第 %1 行的数字个数不完整，键盘未收到任何数据。",
            "Line %1 of the firmware file has an odd number of digits; nothing was sent to the keyboard."},
    Refusal{FirmwareError::RecordTooLong, "固件文件第 %1 行的记录过长，键盘未收到任何数据。",
            "The record on line %1 of the firmware file is too long; nothing was sent to the keyboard."},
    Refusal{FirmwareError::ByteCountMismatch, "固件文件第 %1 行的字节数与数据不符，键盘未收到任何数据。",
            "The byte count on line %1 of the firmware file does not match its data; nothing was sent to "
            "the keyboard."},
    Refusal{FirmwareError::BadChecksum, "固件文件第 %1 行的校验和错误，键盘未收到任何数据。",
            "The checksum on line %1 of the firmware file is wrong; nothing was sent to the keyboard."},
    Refusal{FirmwareError::EmptyLine,
            "固件文件第 %1 行是空行，其后还有内容，文件不完整；键盘未收到任何数据。",
            "Line %1 of the firmware file is empty and more text follows: the file is incomplete; nothing "
            "was sent to the keyboard."},
    Refusal{FirmwareError::NoEndRecord,
            "固件文件的记录在第 %1 行结束，缺少结束记录，文件不完整；键盘未收到任何数据。",
            "The records of the firmware file end at line %1 without an end-of-file record: the file is "
            "incomplete; nothing was sent to the keyboard."},
    Refusal{FirmwareError::AfterEndRecord, "固件文件第 %1 行的记录位于结束记录之后，键盘未收到任何数据。",
            "The record on line %1 of the firmware file stands after the end-of-file record; nothing was "
            "sent to the keyboard."},
    Refusal{FirmwareError::NoDevice, "键盘未连接。", "The keyboard is not connected."},
    Refusal{FirmwareError::WriteFailed, "键盘未接收第 %1 行的记录，请检查键盘连接。",
            "The keyboard did not take the record on line %1. Please check the keyboard connection."},
};

QString chooseFirmwareFile(QWidget* parent) {
    // No filter and no default name: firmware files come under many names.
    return QFileDialog::getOpenFileName(parent);
}

} // namespace

// What the worker hands back besides its status.
struct CLumarDialogFirmwareUpdate::Download {
    tovik::hwi::FirmwareResult result;
    tovik::TransferCopies copies;
};

CLumarDialogFirmwareUpdate::CLumarDialogFirmwareUpdate(tovik::AppState& state, CLumarHWI& device,
                                                       SkinResources& resources, QWidget* owner)
    : SkinWindow(resources, fw::kTableSize, {fw::kBackgroundPicture, fw::kHoverPicture, fw::kSelectedPicture},
                 owner, Qt::Dialog, fw::kColourKey),
      state_(state), device_(device) {
    setWindowTitle(QStringLiteral("Tovik"));
    services.message = showMessageBox;
    services.chooseFile = chooseFirmwareFile;
    // This window stays centred on the screen, not over its owner.
    setupWindow(false);
    fillControls();
    progress_ = 0;
    state_.progressWindow = messageSink().get();
    versionField_ = makeField(fw::kVersionField);
    pathField_ = makeField(fw::kPathField);
}

CLumarDialogFirmwareUpdate::~CLumarDialogFirmwareUpdate() {
    // The model must not keep a handle to a window that is gone; a running worker keeps its own.
    if (state_.progressWindow == messageSink().get()) state_.progressWindow = nullptr;
}

void CLumarDialogFirmwareUpdate::fillControls() {
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& row : fw::controls()) {
        CSkinControl& c = table[slot++];
        c = CSkinControl::fromRow(row);
        c.setTip(std::string(tovik::kChinese), QStringLiteral("tip"));
    }
}

QLineEdit* CLumarDialogFirmwareUpdate::makeField(const tovik::layout::Rect& rect) {
    auto* field = new QLineEdit(this);
    field->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    field->setFont(resources().fontEntry(fw::kFieldFont));
    // Read-only fields draw no caret, even when they have the focus; the text can still be selected.
    field->setReadOnly(true);
    field->setFrame(false);
    field->setTextMargins(fw::kFieldPadding, 0, fw::kFieldPadding, 0);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, toColor(fw::kFieldText));
    palette.setBrush(QPalette::Base, resources().editBrush());
    palette.setColor(QPalette::Highlight, toColor(fw::kFieldTextBackground));
    palette.setColor(QPalette::HighlightedText, toColor(fw::kFieldText));
    field->setPalette(palette);
    return field;
}

QColor CLumarDialogFirmwareUpdate::captionColor(const CSkinControl& c) const {
    return c.selected ? toColor(fw::kSelectedCaptionColour) : toColor(tovik::layout::kDefaultTextColour);
}

QRect CLumarDialogFirmwareUpdate::progressRect() const {
    return {fw::kBar.left, fw::kBar.top, fw::kBar.width(), fw::kBar.height()};
}

int CLumarDialogFirmwareUpdate::barWidth() const {
    return std::clamp(progress_, 0, 100) * fw::kBar.width() / 100;
}

void CLumarDialogFirmwareUpdate::paintOverlay(QPainter& painter) {
    const QRect bar(fw::kBar.left, fw::kBar.top, barWidth(), fw::kBar.height());
    if (!bar.isEmpty()) drawSelected(painter, bar);
    if (!readingFirst_) return;
    // The bar follows the read of what the keyboard holds, which the user did not ask for: it says so.
    painter.save();
    painter.setFont(resources().fontEntry(fw::kFieldFont));
    painter.setPen(toColor(fw::kFieldText));
    painter.drawText(QRect(fw::kBar.left, fw::kBar.top, fw::kBar.width(), fw::kBar.height()), Qt::AlignCenter,
                     text("首次写入前，正在保存键盘原有的设置…", "Keeping a copy before the first write…"));
    painter.restore();
}

void CLumarDialogFirmwareUpdate::onCommand(int id) {
    switch (id) {
    case fw::kReadVersion:
        readVersion();
        return;
    case fw::kOpen:
        chooseFile();
        return;
    case fw::kUpdate:
        startDownload();
        return;
    case fw::kClose:
    case fw::kCancel:
        close();
        return;
    default:
        return;
    }
}

void CLumarDialogFirmwareUpdate::close() {
    // A download under way runs on to its end; its messages no longer reach this window.
    progress_ = 0;
    closed_ = true;
    update();
    reject();
}

void CLumarDialogFirmwareUpdate::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as the close button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    SkinWindow::keyPressEvent(event);
}

void CLumarDialogFirmwareUpdate::readVersion() {
    // A download holds the keyboard; a version request would interleave with its records.
    if (!tovik::DeviceGuard::tryAcquire()) {
        services.message(this, busyText(*this));
        return;
    }
    std::string version;
    const bool ok = device_.ReadKeyboardVersion(version);
    tovik::DeviceGuard::release();
    if (ok) {
        // A long version shows its start, where it differs; the whole of it is in the tooltip.
        const QString text = QString::fromStdString(version);
        versionField_->setText(text);
        versionField_->setCursorPosition(0);
        versionField_->setToolTip(text);
        return;
    }
    if (language() == tovik::kChinese) {
        services.message(this, QStringLiteral("读取键盘版本失败"));
    } else if (language() == tovik::kEnglish) {
        services.message(this, QStringLiteral("Failed on reading keyboard version information"));
    }
}

void CLumarDialogFirmwareUpdate::chooseFile() {
    const QString chosen = services.chooseFile(this);
    if (!chosen.isEmpty()) filePath_ = chosen;
    // The narrow field shows the file's name, its middle elided when it is too long; the whole path is
    // in the tooltip.
    const QRect room = pathField_->contentsRect().marginsRemoved(pathField_->textMargins());
    // The line edit keeps a pixel or two of its own beside the text.
    const int width = std::max(0, room.width() - 4);
    pathField_->setText(
        pathField_->fontMetrics().elidedText(QFileInfo(filePath_).fileName(), Qt::ElideMiddle, width));
    pathField_->setCursorPosition(0);
    pathField_->setToolTip(QDir::toNativeSeparators(filePath_));
}

void CLumarDialogFirmwareUpdate::startDownload() {
    tovik::AppState& state = state_;
    if (tovik::DeviceGuard::busy()) {
        services.message(this, busyText(*this));
        return;
    }
    state.firmwarePath = QFile::encodeName(filePath_).toStdString();

    // The worker keeps what it uses: its own copy of the path, the device, the configuration a copy of what
    // the keyboard holds is read into, and a handle that drops its posts once this window is gone.
    auto download = std::make_shared<Download>();
    download->copies.readBeforeFirstWrite = readBeforeFirstWrite;
    auto job = std::make_shared<tovik::AppState>(state);
    const std::shared_ptr<MessageSink> sink = messageSink();
    job->progressWindow = sink.get();
    CLumarHWI* device = &device_;
    const auto start =
        tovik::DeviceGuard::startWorker([download, job, sink, device, path = state.firmwarePath] {
            // A download may leave the keyboard empty: what it holds is kept first, but only for a
            // file that will be sent; a refused one reaches the keyboard not at all.
            if (!tovik::firmwareFileRefusal(path)) tovik::keepFirstCopy(*job, *sink, {}, download->copies);
            const tovik::FirmwareUpdate update = tovik::updateFirmware(*device, path, sink.get());
            download->result = update.result;
            sink->post(WM_TRANSFER_DONE, static_cast<uintptr_t>(update.status), 0);
        });
    if (start == tovik::DeviceGuard::Start::Busy) {
        services.message(this, busyText(*this));
        return;
    }
    if (start != tovik::DeviceGuard::Start::Started) {
        services.message(this, text("固件下载失败!", "Firmware download failed."));
        return;
    }
    download_ = std::move(download);
    downloading_ = true;
    progress_ = 1;
    update();
}

void CLumarDialogFirmwareUpdate::onMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_TRANSFER_DONE) downloading_ = false;
    // A download left running when the window closed tells nobody.
    if (closed_ || !isVisible()) return;
    if (message == tovik::WM_TRANSFER_STAGE) {
        readingFirst_ = wParam == static_cast<uintptr_t>(tovik::TransferStage::ReadBeforeFirstWrite);
        progress_ = 1;
        update();
    } else if (message == WM_TRANSFER_PROGRESS) {
        progress_ = static_cast<int>(std::min(wParam, kProgressFullScale) * 100 / kProgressFullScale);
        update(QRect(fw::kBar.left, fw::kBar.top, fw::kBar.width(), fw::kBar.height()));
    } else if (message == WM_TRANSFER_DONE) {
        // A download cut by the keyboard going is told once, by the main window, and ends the program.
        if (wParam == static_cast<uintptr_t>(tovik::FirmwareStatus::Failed) && !device_.DetectDevice()) {
            state_.transferCutByRemoval = true;
            close();
            return;
        }
        const QString outcome =
            outcomeText(wParam, download_ ? download_->result : tovik::hwi::FirmwareResult{});
        if (!outcome.isEmpty()) services.message(this, outcome);
        tellCopyProblem();
        if (wParam == static_cast<uintptr_t>(tovik::FirmwareStatus::Downloaded)) offerRestore();
    }
}

void CLumarDialogFirmwareUpdate::tellCopyProblem() {
    if (!download_) return;
    const tovik::TransferCopies& c = download_->copies;
    if (c.problem == tovik::CopyProblem::FirstReadFailed) {
        services.message(this,
                         text("首次写入前无法读取键盘中的设置，未能保存其副本。",
                              "The keyboard could not be read before the first write: no copy of what it "
                              "held was kept."));
    } else if (c.problem == tovik::CopyProblem::CannotSave) {
        services.message(
            this, text("无法保存键盘配置的副本：", "No copy of the keyboard's configuration was kept: ") +
                      QString::fromStdString(c.detail));
    }
}

void CLumarDialogFirmwareUpdate::offerRestore() {
    if (!services.runTransfer || !services.ask) return;
    // The newest copy is what the keyboard held before the download.
    auto job = std::make_unique<tovik::AppState>(state_);
    if (!tovik::KeyboardCopies().loadLatest(state_.deviceType, *job)) return;
    const int choice = services.ask(
        this, text("恢复固件更新前的按键设置？", "Restore the key settings from before the firmware update?"),
        {text("恢复", "Restore"), text("不恢复", "Do not restore")});
    if (choice != 0) return;
    const TransferResult result = services.runTransfer(this, *job, tovik::TransferMode::WriteKeysAndLight);
    if (job->transferCutByRemoval) {
        state_.transferCutByRemoval = true;
        close();
        return;
    }
    if (const auto message = transferEndText(*this, result)) services.message(this, *message);
}

QString CLumarDialogFirmwareUpdate::outcomeText(uintptr_t status,
                                                const tovik::hwi::FirmwareResult& result) const {
    if (language() != tovik::kChinese && language() != tovik::kEnglish) return {};
    const bool zh = language() == tovik::kChinese;
    QString outcome;
    for (const auto& o : kOutcomes) {
        if (static_cast<uintptr_t>(o.status) == status) outcome = QString::fromUtf8(zh ? o.zh : o.en);
    }
    if (status != static_cast<uintptr_t>(FirmwareStatus::Failed)) return outcome;
    for (const auto& r : kRefusals) {
        if (r.error != result.error) continue;
        QString reason = QString::fromUtf8(zh ? r.zh : r.en);
        if (reason.contains(QLatin1String("%1"))) reason = reason.arg(result.line);
        outcome += u'\n' + reason;
    }
    return outcome;
}
