/*
 * Builds and drives the main window. The constructor wires the desktop services and keyboard
 * shortcuts, and initialise opens the device, fills the control table, starts the document, and
 * then makes the recovery writer, the tray and the device monitor, in that order. Clicks arrive as
 * command ids in onCommand, which runs the fixed commands directly and treats any other matching
 * id as a key to edit. Edits go through document_ as snapshot-then-commit pairs, so each editor
 * window becomes one undo step, and documentChanged repaints. A removal closes the child windows,
 * tells the user once and ends through reject, and endConfirmed_ keeps reject from asking a second
 * time.
 */
#include "shell/LumarDlg.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QToolTip>

#include "facts/KeyboardFacts.h"
#include "shell/ChildWindows.h"
#include "shell/CommandMenu.h"
#include "shell/DesktopDialogs.h"
#include "shell/DeviceMonitor.h"
#include "shell/KeyTooltip.h"
#include "shell/MainWindowMarks.h"
#include "shell/MainWindowTray.h"
#include "shell/OpenFailureText.h"
#include "shell/ProfileDialogs.h"
#include "shell/RecoveryProfile.h"
#include "shell/TransferCommands.h"
#include "shell/UnsavedChanges.h"
#include "skin/MainWindowLayout.h"
#include "skin/MessageBox.h"

namespace mw = tovik::layout::main_window;

// The hooks come from childWindows for the real program. The services are filled in the body, so
// both can be swapped after construction and before use.
CLumarDlg::CLumarDlg(tovik::AppState& state, CLumarHWI& device, SkinResources& resources, QWidget* parent)
    : SkinWindow(resources, mw::kTableSize, {mw::kBackgroundPicture, mw::kHoverPicture, mw::kSelectedPicture},
                 parent, Qt::Window),
      hooks(childWindows(state, device, resources)), state_(state), device_(device), document_(state) {
    setWindowTitle(QStringLiteral("Tovik"));
    // Each service defaults to the real desktop call. Every use in this window goes through
    // services, never through Qt directly.
    services.message = showMessageBox;
    services.chooseProfilePath = chooseProfileFile;
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.programFolder = [] { return QCoreApplication::applicationDirPath(); };
    services.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    services.ask = askQuestion;
    // Registered so that documentChanged repaints the window on every document change.
    document_.addObserver(*this);

    // The read and firmware commands have no control of their own.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this), &QShortcut::activated, this,
            [this] { dispatchCommand(mw::kReadKeyboard); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), this), &QShortcut::activated, this,
            [this] { dispatchCommand(mw::kFirmware); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            [this] { undo(); });
    // Redo answers two sequences, Ctrl+Shift+Z and Ctrl+Y, each with its own QShortcut.
    for (const auto& sequence :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, [this] { redo(); });
    }
    // QToolTip::setPalette applies to every tooltip in the application, not only this window's.
    QToolTip::setPalette([] {
        QPalette palette;
        palette.setColor(QPalette::ToolTipBase, QColor(32, 36, 44));
        palette.setColor(QPalette::ToolTipText, QColor(230, 236, 245));
        return palette;
    }());
}

CLumarDlg::~CLumarDlg() {
    // tray_ stays null when initialise failed or never ran, hence the check.
    if (tray_) tray_->hideIcon();
}

bool CLumarDlg::initialise() {
    CLumarHWI& device = device_;
    // Nothing else is set up when the open fails. The message has no parent because the window has
    // not been shown.
    if (!device.__createDev()) {
        services.message(nullptr, openFailureText(device.lastOpenError()));
        return false;
    }
    tovik::AppState& state = state_;
    // The device type must be known before fillControls, which decides from it whether the
    // backlight control exists.
    state.deviceType = device.DetectDeviceType();
    setWindowIcon(QIcon(QStringLiteral(":/icons/tovik.png")));
    setupWindow();
    fillControls();
    // The state is put back to layer 0 and defaults before the document starts. This matches the
    // Fn caption that fillControls leaves hidden.
    state.currentLayer = 0;
    state.transferCutByRemoval = false;
    state.resetToDefaults();
    document_.start();
    // A failed write is told once, on the window's thread; a window that has gone is told nothing.
    QPointer<CLumarDlg> self(this);
    // The report callback runs on the writer's own thread. The queued invokeMethod moves it to the
    // window's thread, and the QPointer drops it if the window is gone by then.
    recovery_ =
        std::make_unique<tovik::RecoveryWriter>(state, [self](const tovik::RecoveryWriter::Failure& failure) {
            QMetaObject::invokeMethod(
                self,
                [self, failure] {
                    if (self)
                        self->services.message(self->isVisible() ? self.data() : nullptr,
                                               recoveryFailureText(*self, failure));
                },
                Qt::QueuedConnection);
        });
    // The document only gets the writer after it exists, so changes made before this line are not
    // followed.
    document_.setRecovery(recovery_.get());
    tray_ = new MainWindowTray(*this, [this] { exitProgram(); });
    offerRecovery(*this);

    // The monitor starts last, so a removal notice can only reach a fully built window.
    monitor_ = new DeviceMonitor(this);
    connect(monitor_, &DeviceMonitor::changed, this, &CLumarDlg::onDeviceChange);
    monitor_->start();
    return true;
}

// The control table is filled in a fixed order: the commands, then one control per key, then the
// labels. slot counts up across all three.
void CLumarDlg::fillControls() {
    const int type = state_.deviceType;
    // Only device types 1 and 3 get the backlight control.
    const bool backlight = type == 1 || type == 3;
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& row : mw::commands()) {
        // Without a backlight the later controls move up one slot.
        if (row.id == mw::kBacklight && !backlight) continue;
        table[slot++] = CSkinControl::fromRow(row);
    }
    // Keys are numbered from 1. Index 1 gets id kFirstKeyId and tag 1, and index 3 gets
    // kFirstKeyId + 2 and tag 3. Other code finds the key by tag.
    int index = 1;
    for (const auto& key : mw::keys()) {
        CSkinControl& c = table[slot++];
        c.id = mw::kFirstKeyId - 1 + index;
        c.tag = index;
        c.rect = key.rect;
        // A key's name is the same text in every language.
        for (const std::string_view language : tovik::kLanguages)
            c.setText(language, QString::fromUtf8(key.name));
        ++index;
    }
    for (const auto& row : mw::labels()) {
        table[slot] = CSkinControl::fromRow(row);
        // The Fn caption starts hidden because the window opens on layer 0; switchLayer swaps it
        // with the top caption.
        if (row.id == mw::kFnLayerCaption) table[slot].textVisible = false;
        ++slot;
    }
}

QSystemTrayIcon* CLumarDlg::trayIcon() {
    return tray_ ? tray_->icon() : nullptr;
}

// A key is shown selected when its slot on the current layer has a mode above 0. Controls that are
// not keys, and tags outside 1..kKeyCount, keep their state.
void CLumarDlg::preparePaint() {
    const tovik::AppState& state = state_;
    for (auto& c : controls()) {
        if (c.id < mw::kFirstKeyId || c.tag < 1 || c.tag > tovik::kKeyCount) continue;
        c.selected =
            state.modes[static_cast<std::size_t>(tovik::AppState::slotIndex(c.tag, state.currentLayer))] > 0;
    }
}

void CLumarDlg::onCommand(int id) {
    switch (id) {
    // -1 is a click that hit no control.
    case -1:
        return;
    case mw::kLanguage:
        switchLanguage();
        return;
    case mw::kHelp:
        showHelp();
        return;
    case mw::kMinimise:
        // tray_ exists once initialise has succeeded. Without a tray, hideWindow minimises
        // instead.
        tray_->hideWindow(services.trayAvailable());
        return;
    case mw::kExit:
        exitProgram();
        return;
    case mw::kExport:
        exportProfileDialog(*this);
        // The repaint refreshes the marks after the dialog closes.
        update();
        return;
    case mw::kImport:
        importProfileDialog(*this);
        update();
        return;
    case mw::kDefault:
        document_.resetToDefaults();
        return;
    case mw::kWriteKeys:
        writeKeysCommand(*this);
        return;
    case mw::kBacklight:
        // The backlight editor is one undo step over the whole document. afterModalWindow then
        // reports a removal that cut its transfer.
        openEditing(hooks.openBacklightEditor, "背光", "backlight");
        afterModalWindow();
        return;
    case mw::kReadKeyboard:
        readKeyboardCommand(*this);
        update();
        return;
    case mw::kFirmware:
        // The firmware dialog is not wrapped in openEditing, so it adds no undo step.
        if (hooks.openFirmwareDialog) hooks.openFirmwareDialog(*this);
        afterModalWindow();
        return;
    case mw::kLayer:
        // switchLayer flips currentLayer and the button and caption states together.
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
    // Any other id is taken as a key, but only a control whose id matches exactly opens the
    // editor.
    const CSkinControl& key = control(id);
    if (key.id == id && id >= mw::kFirstKeyId) editKey(key.tag);
}

void CLumarDlg::editKey(int keyIndex) {
    tovik::AppState& state = state_;
    state.currentKeyId = keyIndex;
    // The editor works on one slot (and the catalogues).
    const auto before = document_.snapshot(tovik::AppState::slotIndex(keyIndex, state.currentLayer));
    // An empty hook opens nothing, but the commit still runs with the unchanged snapshot.
    if (hooks.openKeyEditor) hooks.openKeyEditor(*this);
    // The closed editor leaves no window active: take the keyboard back for the tooltips and Ctrl+Z.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    document_.commit(before, keyChangeText(state, keyIndex, state.currentLayer, std::string(tovik::kChinese)),
                     keyChangeText(state, keyIndex, state.currentLayer, std::string(tovik::kEnglish)));
}

void CLumarDlg::openEditing(const std::function<void(CLumarDlg&)>& open, const char* chinese,
                            const char* english) {
    // Unlike editKey, this snapshots the whole document, since the window opened may change
    // anything.
    const auto before = document_.snapshot();
    if (open) open(*this);
    document_.commit(before, chinese, english);
}

void CLumarDlg::switchLanguage() {
    CSkinControl& button = control(mw::kLanguage);
    // button.selected tracks whether English is current. A click on an unselected button picks
    // English and selects it; the next click picks Chinese and clears it.
    state_.language = button.selected ? tovik::kChinese : tovik::kEnglish;
    button.selected = !button.selected;
    resources().followLanguage();
    update();
}

void CLumarDlg::switchLayer() {
    tovik::AppState& state = state_;
    // currentLayer alternates between 0 and 1.
    state.currentLayer = 1 - state.currentLayer;
    CSkinControl& button = control(mw::kLayer);
    CSkinControl& topCaption = control(mw::kTopLayerCaption);
    CSkinControl& fnCaption = control(mw::kFnLayerCaption);
    // The button ends selected on layer 1. The top caption shows on layer 0 and the Fn caption on
    // layer 1; this holds only while the button and the layer stay in step.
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
    // found is empty only when none of the tried places was a file. The message then lists them
    // all in native separators.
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

void CLumarDlg::exitProgram() {
    // Declining keeps the window open. Once confirmed, the flag keeps reject from asking again,
    // and the tray icon is hidden before the window closes.
    if (!confirmEnd(*this, true)) return;
    endConfirmed_ = true;
    tray_->hideIcon();
    reject();
}

void CLumarDlg::reject() {
    // Every way the user closes the window asks first; a removal has asked already.
    if (!endConfirmed_) {
        // Escape never gets here because keyPressEvent swallows it, but the title-bar close and
        // exitProgram do.
        if (!confirmEnd(*this, true)) return;
        endConfirmed_ = true;
    }
    SkinWindow::reject();
}

void CLumarDlg::waitForRecovery() {
    // recovery_ exists only after initialise has passed the device open.
    if (recovery_) recovery_->wait();
}

void CLumarDlg::restoreKeyboardCopy() {
    restoreKeyboardCopyCommand(*this);
}

QMenu* CLumarDlg::commandMenu() {
    return ::commandMenu(*this);
}

QString CLumarDlg::keyTooltip(int keyIndex) const {
    return keyTooltipText(state_, keyIndex, state_.currentLayer, language());
}

QString CLumarDlg::accessibleDescription(const CSkinControl& c) const {
    return c.id >= mw::kFirstKeyId ? keyTooltip(c.tag) : QString();
}

bool CLumarDlg::event(QEvent* event) {
    // Tooltips are built per hit: a key shows its current-layer text and any other spot hides the
    // tooltip. Returning true keeps the base class from showing one of its own.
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
    paintMainWindowMarks(painter, controls(), document_);
}

std::optional<TransferResult> CLumarDlg::runTransfer(tovik::TransferMode mode) {
    // The progress window and its workers are connected by the program; without them nothing runs.
    if (!hooks.runTransfer) return std::nullopt;
    return hooks.runTransfer(*this, mode);
}

void CLumarDlg::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Raw tray notices go to the tray object, which ignores icons other than its own.
    if (message == WM_TRAY_NOTIFY && tray_) tray_->notify(wParam, lParam);
}

void CLumarDlg::onDeviceChange() {
    // Notices that arrive while the message is shown belong to the same removal.
    if (endingForRemoval_ || device_.DetectDevice()) return;
    endingForRemoval_ = true;
    // The transfer counts as cut if a transfer window already recorded it, or if any visible child
    // window was still transferring when it was closed.
    bool cut = state_.transferCutByRemoval;
    // The windows over this one close without a word of their own: this message is the only one.
    for (SkinWindow* window : findChildren<SkinWindow*>()) {
        if (!window->isVisible()) continue;
        cut = cut || window->transferUnderWay();
        window->reject();
    }
    services.message(isVisible() ? this : nullptr, disconnectedText(*this, cut));
    // The answer is not used: the window ends whether or not the user agrees.
    confirmEnd(*this, false);
    // Set before reject so the override skips its own question.
    endConfirmed_ = true;
    reject();
}

void CLumarDlg::afterModalWindow() {
    // A window whose transfer the removal cut closed silently; the removal is told here.
    if (state_.transferCutByRemoval) onDeviceChange();
}

void CLumarDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The same menu as commandMenu() is shown at the cursor's screen position.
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
