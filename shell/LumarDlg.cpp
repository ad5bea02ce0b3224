#include "shell/LumarDlg.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <array>

#include "backlight/LumarDialogBkLightSettings.h"
#include "backups/RestoreWindow.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/Profile.h"
#include "progress/KeyRefusalText.h"
#include "progress/LumarDialogProgress.h"
#include "shell/DeviceMonitor.h"
#include "shell/KeyTooltip.h"
#include "shell/LumarApp.h"
#include "shell/ManualLocation.h"
#include "shell/RecoveryProfile.h"
#include "skin/MainWindowLayout.h"
#include "skin/MessageBox.h"
#include "skin/TransferEnd.h"

namespace mw = tovik::layout::main_window;

namespace {

constexpr int kTrayIconId = 128;
constexpr intptr_t kLeftDoubleClick = 0x203;
constexpr intptr_t kRightButtonUp = 0x205;

struct OpenFailureText {
    tovik::hwi::OpenError error;
    const char* zh;
    const char* en;
};

// Keyboards that are present but cannot be opened are told apart from a missing one.
constexpr std::array kOpenFailures{
    OpenFailureText{
        tovik::hwi::OpenError::PermissionDenied,
        "无法打开键盘：没有访问权限。请安装 udev 规则后重新插入键盘。",
        "The keyboard was found but cannot be opened: permission denied. Install the udev rule and "
        "plug the keyboard in again."},
    OpenFailureText{
        tovik::hwi::OpenError::Busy, "无法打开键盘：键盘正被其他程序使用。请关闭该程序后重试。",
        "The keyboard was found but cannot be opened: it is in use by another program. Close that "
        "program and try again."},
    OpenFailureText{tovik::hwi::OpenError::Other, "无法打开键盘。请重新插入键盘后再试。",
                    "The keyboard was found but cannot be opened. Plug the keyboard in again and retry."},
};

struct ProfileReason {
    tovik::ProfileStatus status;
    const char* zh;
    const char* en;
};

constexpr std::array kProfileReasons{
    ProfileReason{tovik::ProfileStatus::CannotOpen, "文件不存在或无法读取",
                  "the file does not exist or cannot be read"},
    ProfileReason{tovik::ProfileStatus::NotXml, "文件不是有效的 XML", "the file is not well-formed XML"},
    ProfileReason{tovik::ProfileStatus::NotProfile, "文件不是 Tovik 配置文件",
                  "the file is not a Tovik profile"},
    ProfileReason{tovik::ProfileStatus::CannotWrite, "无法写入文件", "the file cannot be written"},
};

QString chooseProfileFile(bool save) {
    // No owner window, as the profile dialog has always had.
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("prf(*.prf)"), QStringLiteral("All Files(*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("prf"));
    dialog.selectFile(QStringLiteral("profile1.prf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

int askQuestion(QWidget* parent, const QString& text, const QStringList& buttons) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tovik"), text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> pushed;
    for (const QString& label : buttons) {
        // Escape and the window's close button choose Cancel where the question has it.
        const bool cancel = label == QStringLiteral("取消") || label == QStringLiteral("Cancel");
        pushed.push_back(box.addButton(label, cancel ? QMessageBox::RejectRole : QMessageBox::ActionRole));
    }
    box.exec();
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
    }
    return -1;
}

// The marks drawn over the skin: unsaved changes on the write command, changed keys.
const QColor kUnsavedMark(255, 140, 0);
const QColor kChangedKeyMark(140, 190, 255, 170);

} // namespace

CLumarDlg::CLumarDlg(tovik::AppState& state, CLumarHWI& device, SkinResources& resources, QWidget* parent)
    : SkinWindow(resources, mw::kTableSize, {mw::kBackgroundPicture, mw::kHoverPicture, mw::kSelectedPicture},
                 parent, Qt::Window),
      state_(state), device_(device) {
    setWindowTitle(QStringLiteral("Tovik"));
    services.message = showMessageBox;
    services.chooseProfilePath = chooseProfileFile;
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.programFolder = [] { return QCoreApplication::applicationDirPath(); };
    services.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    services.ask = askQuestion;
    hooks.runTransfer = [this](CLumarDlg& owner, tovik::TransferMode mode) {
        return runProgressTransfer(&owner, state_, this->resources(), mode, {},
                                   CLumarApp::readBeforeFirstWrite());
    };
    hooks.openKeyEditor = [this](CLumarDlg& owner) {
        CLumarDialogKeyMapSettings editor(state_, device_, this->resources(), &owner);
        editor.exec();
    };
    hooks.openBacklightEditor = [this](CLumarDlg& owner) {
        CLumarDialogBkLightSettings editor(state_, this->resources(), &owner);
        editor.services.runTransfer = [this](QWidget* parent, tovik::TransferMode mode) {
            return runProgressTransfer(parent, state_, this->resources(), mode, {},
                                       CLumarApp::readBeforeFirstWrite());
        };
        editor.exec();
    };
    hooks.openFirmwareDialog = [this](CLumarDlg& owner) {
        CLumarDialogFirmwareUpdate dialog(state_, device_, this->resources(), &owner);
        dialog.readBeforeFirstWrite = CLumarApp::readBeforeFirstWrite();
        dialog.services.ask = askQuestion;
        dialog.services.runTransfer = [this](QWidget* parent, tovik::AppState& job,
                                             tovik::TransferMode mode) {
            return runProgressTransfer(parent, job, this->resources(), mode);
        };
        dialog.exec();
    };
    hooks.chooseKeyboardCopy = [this](CLumarDlg& owner) {
        return chooseKeyboardCopy(&owner, state_, this->resources());
    };

    // The read and firmware commands have no control of their own.
    auto* read = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    connect(read, &QShortcut::activated, this, [this] { dispatchCommand(mw::kReadKeyboard); });
    auto* firmware = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this);
    connect(firmware, &QShortcut::activated, this, [this] { dispatchCommand(mw::kFirmware); });
    for (const auto& sequence : {QKeySequence(Qt::CTRL | Qt::Key_Z)}) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, [this] { undo(); });
    }
    for (const auto& sequence :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, [this] { redo(); });
    }
    QToolTip::setPalette([] {
        QPalette palette;
        palette.setColor(QPalette::ToolTipBase, QColor(32, 36, 44));
        palette.setColor(QPalette::ToolTipText, QColor(230, 236, 245));
        return palette;
    }());
}

CLumarDlg::~CLumarDlg() {
    if (tray_) tray_->hide();
}

QString CLumarDlg::openFailureText(tovik::hwi::OpenError error) {
    for (const auto& entry : kOpenFailures) {
        if (entry.error == error) return QString::fromUtf8(entry.zh) + u'\n' + QString::fromUtf8(entry.en);
    }
    return QStringLiteral("Keyboard is disconnected!");
}

bool CLumarDlg::initialise() {
    CLumarHWI& device = device_;
    if (!device.__createDev()) {
        services.message(nullptr, openFailureText(device.lastOpenError()));
        return false;
    }
    tovik::AppState& state = state_;
    state.deviceType = device.DetectDeviceType();
    setWindowIcon(QIcon(QStringLiteral(":/icons/tovik.png")));
    setupWindow();
    fillControls();
    state.currentLayer = 0;
    state.transferCutByRemoval = false;
    state.resetToDefaults();
    saved_ = tovik::Configuration::of(state);
    written_ = saved_;
    recovery_ = std::make_unique<tovik::RecoveryWriter>(state);
    offerRecovery();

    monitor_ = new DeviceMonitor(this);
    connect(monitor_, &DeviceMonitor::changed, this, &CLumarDlg::onDeviceChange);
    monitor_->start();
    return true;
}

void CLumarDlg::fillControls() {
    const int type = state_.deviceType;
    const bool backlight = type == 1 || type == 3;
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& row : mw::commands()) {
        // Without a backlight the later controls move up one slot.
        if (row.id == mw::kBacklight && !backlight) continue;
        table[slot++] = CSkinControl::fromRow(row);
    }
    int index = 1;
    for (const auto& key : mw::keys()) {
        CSkinControl& c = table[slot++];
        c.id = mw::kFirstKeyId - 1 + index;
        c.tag = index;
        c.rect = key.rect;
        c.setText("zh-CN", QString::fromUtf8(key.name));
        c.setText("en-US", QString::fromUtf8(key.name));
        ++index;
    }
    for (const auto& row : mw::labels()) {
        table[slot] = CSkinControl::fromRow(row);
        if (row.id == mw::kFnLayerCaption) table[slot].textVisible = false;
        ++slot;
    }
}

QSystemTrayIcon* CLumarDlg::trayIcon() {
    if (!tray_) prepareTray();
    return tray_;
}

void CLumarDlg::prepareTray() {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(QStringLiteral("Tovik"));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            onMessage(WM_TRAY_NOTIFY, kTrayIconId, kLeftDoubleClick);
        } else if (reason == QSystemTrayIcon::Context) {
            onMessage(WM_TRAY_NOTIFY, kTrayIconId, kRightButtonUp);
        }
    });
}

void CLumarDlg::preparePaint() {
    const tovik::AppState& state = state_;
    for (auto& c : controls()) {
        if (c.id < mw::kFirstKeyId || c.tag < 1 || c.tag > tovik::kKeyCount) continue;
        c.selected =
            state.modes[static_cast<std::size_t>(tovik::AppState::slotIndex(c.tag, state.currentLayer))] > 0;
    }
}

void CLumarDlg::onCommand(int id) {
    tovik::AppState& state = state_;
    switch (id) {
    case -1:
        return;
    case mw::kLanguage:
        switchLanguage();
        return;
    case mw::kHelp:
        showHelp();
        return;
    case mw::kMinimise:
        minimiseToTray();
        return;
    case mw::kExit:
        exitProgram();
        return;
    case mw::kExport:
        exportProfile();
        update();
        return;
    case mw::kImport:
        importProfile();
        update();
        return;
    case mw::kDefault: {
        const auto before = tovik::Configuration::of(state);
        state.resetToDefaults();
        changed(before, "默认设置", "Default");
        return;
    }
    case mw::kWriteKeys:
        // A key the keyboard cannot take is told before the progress window opens; nothing is sent.
        if (const auto refusal = tovik::findKeyRefusal(state)) {
            services.message(this, keyRefusalText(*this, *refusal));
            return;
        }
        if (auto result = runTransfer(tovik::TransferMode::WriteKeys)) {
            if (*result == TransferResult::Ok) markWritten();
            showTransferEnd(*result);
        }
        return;
    case mw::kBacklight: {
        const auto before = tovik::Configuration::of(state);
        if (hooks.openBacklightEditor) hooks.openBacklightEditor(*this);
        changed(before, "背光", "backlight");
        afterModalWindow();
        return;
    }
    case mw::kReadKeyboard: {
        const auto before = tovik::Configuration::of(state);
        if (auto result = runTransfer(tovik::TransferMode::ReadKeysAndLight)) {
            changed(before, "读取键盘", "read from the keyboard");
            if (*result == TransferResult::Ok) markWritten();
            showTransferEnd(*result);
        }
        update();
        return;
    }
    case mw::kFirmware:
        if (hooks.openFirmwareDialog) hooks.openFirmwareDialog(*this);
        afterModalWindow();
        return;
    case mw::kLayer:
        switchLayer();
        announceChanges();
        return;
    case mw::kWebLink:
        if (!services.openUrl(QUrl(QString::fromLatin1(mw::kWebAddress)))) {
            services.message(this, text("无法打开网址，请在浏览器中访问：\n",
                                        "Cannot open a web browser. Please visit:\n") +
                                       QString::fromLatin1(mw::kWebAddress));
        }
        return;
    default:
        break;
    }
    // The keys.
    const CSkinControl& key = control(id);
    if (key.id != id || id < mw::kFirstKeyId) return;
    state.currentKeyId = key.tag;
    // The editor works on one slot (and the catalogues).
    const auto before =
        tovik::Configuration::of(state, tovik::AppState::slotIndex(state.currentKeyId, state.currentLayer));
    if (hooks.openKeyEditor) hooks.openKeyEditor(*this);
    // The closed editor leaves no window active: take the keyboard back for the tooltips and Ctrl+Z.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    changed(before, keyChangeText(state, key.tag, state.currentLayer, "zh-CN"),
            keyChangeText(state, key.tag, state.currentLayer, "en-US"));
}

void CLumarDlg::switchLanguage() {
    tovik::AppState& state = state_;
    CSkinControl& button = control(mw::kLanguage);
    if (button.selected) {
        state.language = "zh-CN";
        button.selected = false;
    } else {
        state.language = "en-US";
        button.selected = true;
    }
    resources().followLanguage();
    update();
}

void CLumarDlg::switchLayer() {
    tovik::AppState& state = state_;
    state.currentLayer = 1 - state.currentLayer;
    CSkinControl& button = control(mw::kLayer);
    CSkinControl& topCaption = control(mw::kTopLayerCaption);
    CSkinControl& fnCaption = control(mw::kFnLayerCaption);
    button.selected = !button.selected;
    topCaption.textVisible = !button.selected;
    fnCaption.textVisible = button.selected;
    update();
}

tovik::help::ManualLocation CLumarDlg::helpLocation() const {
    return tovik::help::findManual(services.programFolder(), language());
}

void CLumarDlg::showHelp() {
    const auto manual = helpLocation();
    if (manual.found.isEmpty()) {
        QStringList places;
        for (const QString& place : manual.tried)
            places << QDir::toNativeSeparators(place);
        services.message(this, text("找不到帮助文档。已查找：\n", "Help document not found. Looked for:\n") +
                                   places.join(u'\n'));
        return;
    }
    if (!services.openUrl(QUrl::fromLocalFile(manual.found))) {
        services.message(this, text("无法打开帮助文档，请用能阅读它的程序打开：\n",
                                    "Cannot open the help document. Please open it with a viewer:\n") +
                                   QDir::toNativeSeparators(manual.found));
    }
}

void CLumarDlg::minimiseToTray() {
    // Without a tray there would be no way back to a hidden window.
    if (!services.trayAvailable()) {
        showMinimized();
        return;
    }
    trayIcon()->show();
    hide();
}

void CLumarDlg::exitProgram() {
    if (!confirmEnd(true)) return;
    endConfirmed_ = true;
    if (tray_) tray_->hide();
    reject();
}

void CLumarDlg::reject() {
    // Every way the user closes the window asks first; a removal has asked already.
    if (!endConfirmed_) {
        if (!confirmEnd(true)) return;
        endConfirmed_ = true;
    }
    SkinWindow::reject();
}

bool CLumarDlg::confirmEnd(bool cancellable) {
    if (!unsaved_) return true;
    QStringList buttons{text("导出…", "Export…"), text("放弃", "Discard")};
    if (cancellable) buttons << text("取消", "Cancel");
    const QString question = text("配置有尚未写入键盘或导出的更改。是否先导出？",
                                  "The configuration has changes that were not written to the keyboard or "
                                  "exported. Export them first?");
    for (;;) {
        const int choice = services.ask(isVisible() ? this : nullptr, question, buttons);
        if (choice == 1) {
            if (recovery_) recovery_->follow(nullptr, 1, false);
            return true;
        }
        if (choice == 0) {
            exportProfile();
            if (!unsaved_) return true;
            continue; // the dialog was cancelled or the file not written: ask again
        }
        // Closing the question of a removal cannot keep the program: the changes stay recoverable.
        if (cancellable) return false;
        return true;
    }
}

void CLumarDlg::offerRecovery() {
    if (!tovik::recovery::exists()) return;
    const int choice = services.ask(
        nullptr,
        text("上次程序结束时有尚未保存的配置更改。是否恢复？",
             "The configuration had changes that were not saved when the program last ended. Restore them?"),
        {text("恢复", "Restore"), text("放弃", "Discard")});
    const auto before = tovik::Configuration::of(state_);
    const bool restored = choice == 0 && tovik::recovery::read(state_);
    // Offered once: the file goes whatever the answer; restored changes are unsaved and kept anew.
    tovik::recovery::remove();
    if (restored) changed(before, "恢复", "restore");
}

void CLumarDlg::changed(const tovik::Configuration& before, const std::string& chinese,
                        const std::string& english) {
    if (history_.record(before, state_, chinese, english)) {
        followSavedState(history_.nextUndo(), 1);
    } else {
        update();
    }
}

void CLumarDlg::markSaved() {
    saved_ = tovik::Configuration::of(state_);
    followSavedState();
}

void CLumarDlg::markWritten() {
    written_ = tovik::Configuration::of(state_);
    markSaved();
}

void CLumarDlg::followSavedState(const tovik::ConfigurationChange* change, int side) {
    unsaved_ = !tovik::sameContent(state_, saved_);
    keyboardBehind_ = !tovik::sameContent(state_, written_);
    if (recovery_) recovery_->follow(change, side, unsaved_);
    update();
}

void CLumarDlg::waitForRecovery() {
    if (recovery_) recovery_->wait();
}

void CLumarDlg::undo() {
    if (history_.undo(state_)) followSavedState(history_.nextRedo(), 0);
}

void CLumarDlg::redo() {
    if (history_.redo(state_)) followSavedState(history_.nextUndo(), 1);
}

QString CLumarDlg::keyTooltip(int keyIndex) const {
    return keyTooltipText(state_, keyIndex, state_.currentLayer, language());
}

QString CLumarDlg::accessibleDescription(const CSkinControl& c) const {
    return c.id >= mw::kFirstKeyId ? keyTooltip(c.tag) : QString();
}

bool CLumarDlg::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int id = clickHitTest(help->pos());
        if (id >= mw::kFirstKeyId) {
            QToolTip::showText(help->globalPos(), keyTooltip(control(id).tag), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return SkinWindow::event(event);
}

void CLumarDlg::paintOverlay(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& c : controls()) {
        if (c.isEmpty()) continue;
        const QRect r = c.qrect();
        if (c.id == mw::kWriteKeys && keyboardBehind_) {
            painter.setBrush(kUnsavedMark);
            painter.drawEllipse(QPoint(r.right() - 6, r.top() + 6), 4, 4);
        } else if (c.id >= mw::kFirstKeyId && c.tag >= 1 && c.tag <= tovik::kKeyCount &&
                   tovik::differsFromDefault(state_,
                                             tovik::AppState::slotIndex(c.tag, state_.currentLayer))) {
            // Quieter than the function mark: a thin bar along the key's foot.
            painter.setBrush(kChangedKeyMark);
            painter.drawRect(QRect(r.left() + 4, r.bottom() - 3, r.width() - 8, 2));
        }
    }
    painter.restore();
}

void CLumarDlg::exportProfile() {
    const QString path = services.chooseProfilePath(true);
    if (path.isEmpty()) return;
    const auto result = tovik::exportProfile(state_, path.toStdString());
    if (result.ok()) {
        markSaved();
        return;
    }
    for (const auto& reason : kProfileReasons) {
        if (reason.status != result.status) continue;
        services.message(this, text("无法保存配置文件：", "Cannot save the profile: ") +
                                   text(reason.zh, reason.en) + u'\n' + QDir::toNativeSeparators(path));
    }
}

void CLumarDlg::importProfile() {
    const QString path = services.chooseProfilePath(false);
    if (path.isEmpty()) return;
    // A file with faults is read on the side first: the user decides whether what could be read
    // replaces the configuration.
    tovik::AppState probe;
    auto result = tovik::importProfile(probe, path.toStdString());
    if (result.ok() && !result.warnings.empty()) {
        constexpr std::size_t kShown = 10;
        QString lines;
        for (std::size_t i = 0; i < result.warnings.size() && i < kShown; ++i)
            lines += QString::fromStdString(result.warnings[i]) + u'\n';
        const QString question =
            text("配置文件有无法读取的部分：\n", "Part of the profile cannot be read:\n") + lines +
            text("是否用能读取的内容替换当前配置？", "Replace the configuration with what could be read?") +
            u'\n' + QDir::toNativeSeparators(path);
        if (services.ask(this, question, {text("替换", "Replace"), text("取消", "Cancel")}) != 0) return;
    }
    const auto before = tovik::Configuration::of(state_);
    if (result.ok()) result = tovik::importProfile(state_, path.toStdString());
    if (result.ok()) {
        changed(before, "导入", "Import");
        markSaved();
        return;
    }
    for (const auto& reason : kProfileReasons) {
        if (reason.status != result.status) continue;
        services.message(this, text("无法读取配置文件：", "Cannot read the profile: ") +
                                   text(reason.zh, reason.en) + u'\n' + QDir::toNativeSeparators(path));
    }
}

std::optional<TransferResult> CLumarDlg::runTransfer(tovik::TransferMode mode) {
    // The progress window and its workers are connected by the program; without them nothing runs.
    if (!hooks.runTransfer) return std::nullopt;
    return hooks.runTransfer(*this, mode);
}

void CLumarDlg::showTransferEnd(TransferResult result) {
    afterModalWindow();
    if (const auto message = transferEndText(*this, result)) services.message(this, *message);
}

void CLumarDlg::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_TRAY_NOTIFY || wParam != kTrayIconId) return;
    if (lParam == kLeftDoubleClick) {
        showNormal();
        activateWindow();
        if (tray_) tray_->hide();
    } else if (lParam == kRightButtonUp) {
        QMenu menu;
        menu.addAction(text("关闭", "Exit"), this, [this] { exitProgram(); });
        menu.exec(QCursor::pos());
    }
}

void CLumarDlg::onDeviceChange() {
    // Notices that arrive while the message is shown belong to the same removal.
    if (endingForRemoval_ || device_.DetectDevice()) return;
    endingForRemoval_ = true;
    bool cut = state_.transferCutByRemoval;
    // The windows over this one close without a word of their own: this message is the only one.
    for (SkinWindow* window : findChildren<SkinWindow*>()) {
        if (!window->isVisible()) continue;
        cut = cut || window->transferUnderWay();
        window->reject();
    }
    services.message(isVisible() ? this : nullptr, disconnectedText(*this, cut));
    confirmEnd(false);
    endConfirmed_ = true;
    reject();
}

void CLumarDlg::afterModalWindow() {
    // A window whose transfer the removal cut closed silently; the removal is told here.
    if (state_.transferCutByRemoval) onDeviceChange();
}

QMenu* CLumarDlg::commandMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* read = menu->addAction(text("读取键盘设置", "Read keyboard settings"), this,
                                    [this] { dispatchCommand(mw::kReadKeyboard); });
    read->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QAction* firmware = menu->addAction(text("固件升级", "Firmware update"), this,
                                        [this] { dispatchCommand(mw::kFirmware); });
    firmware->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    menu->addAction(text("恢复以前的键盘配置…", "Restore an earlier keyboard configuration…"), this,
                    [this] { restoreKeyboardCopy(); });
    QAction* firstRead = menu->addAction(
        text("首次写入前保存键盘原有的设置", "Keep what the keyboard holds before the first write"), this,
        [](bool on) { CLumarApp::setReadBeforeFirstWrite(on); });
    firstRead->setCheckable(true);
    firstRead->setChecked(CLumarApp::readBeforeFirstWrite());
    menu->addSeparator();
    const auto* undoStep = history_.nextUndo();
    QAction* undoAction = menu->addAction(undoStep ? text("撤销：", "Undo: ") +
                                                         QString::fromStdString(undoStep->text(language()))
                                                   : text("撤销", "Undo"),
                                          this, [this] { undo(); });
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction->setEnabled(undoStep != nullptr);
    const auto* redoStep = history_.nextRedo();
    QAction* redoAction = menu->addAction(redoStep ? text("重做：", "Redo: ") +
                                                         QString::fromStdString(redoStep->text(language()))
                                                   : text("重做", "Redo"),
                                          this, [this] { redo(); });
    redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redoAction->setEnabled(redoStep != nullptr);
    return menu;
}

void CLumarDlg::restoreKeyboardCopy() {
    const auto copy = hooks.chooseKeyboardCopy ? hooks.chooseKeyboardCopy(*this) : std::nullopt;
    if (!copy) return;
    const auto before = tovik::Configuration::of(state_);
    const auto loaded = tovik::KeyboardCopies().load(*copy, state_);
    if (!loaded) {
        services.message(this, text("无法读取这个副本：", "This copy cannot be read: ") +
                                   QString::fromStdString(loaded.reason));
        return;
    }
    changed(before, "恢复键盘配置", "restore keyboard configuration");
    const int choice =
        services.ask(this,
                     text("已载入所选的配置（可撤销）。现在写入键盘吗？",
                          "The chosen configuration is loaded (it can be undone). Write it to the "
                          "keyboard now?"),
                     {text("写入键盘", "Write to the keyboard"), text("暂不写入", "Not now")});
    if (choice != 0) return;
    if (auto result = runTransfer(tovik::TransferMode::WriteKeysAndLight)) {
        if (*result == TransferResult::Ok) markSaved();
        showTransferEnd(*result);
    }
}

void CLumarDlg::contextMenuEvent(QContextMenuEvent* event) {
    commandMenu()->popup(event->globalPos());
    event->accept();
}

void CLumarDlg::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window and end the program, losing the configuration on a stray key.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    SkinWindow::keyPressEvent(event);
}
