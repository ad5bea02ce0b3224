// Key capture in the editor: between a click on a Record control and the next click, every key goes
// through the keyboard grab and the capture hook to the page that records.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "TovikHWI/Hook.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/KeyCodes.h"
#include "skin/MessageBox.h"
#include "skin/MessageSink.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using Capture = CLumarDialogKeyMapSettings::Capture;
using Page = CLumarDialogKeyMapSettings::Page;

namespace {

struct RecordControls {
    Capture kind;
    Page page;
    int record;
    int recordLabel;
    int stopLabel;
};

constexpr RecordControls kRecordControls[] = {
    {Capture::Single, Page::SingleCombo, km::kRecordSingle, km::kRecordSingleLabel, km::kStopSingleLabel},
    {Capture::Combo, Page::SingleCombo, km::kRecordCombo, km::kRecordComboLabel, km::kStopComboLabel},
    {Capture::Macro, Page::Macro, km::kRecordMacro, km::kRecordMacroLabel, km::kStopMacroLabel},
    {Capture::Emu, Page::Emulation, km::kRecordEmu, km::kRecordEmuLabel, km::kStopEmuLabel},
};

const RecordControls* recordControlsOf(Capture kind) {
    for (const auto& r : kRecordControls) {
        if (r.kind == kind) return &r;
    }
    return nullptr;
}

// Under X11 the grab is exclusive and fails while another program holds the keyboard. Where no
// program can grab the keyboard from the others (Wayland), the capture runs while the editor has the
// focus.
bool grabKeyboardOf(QWidget& window) {
    QWindow* handle = window.windowHandle();
    const bool exclusive = QGuiApplication::platformName() == QLatin1String("xcb");
    if (exclusive && (!handle || !handle->setKeyboardGrabEnabled(true))) return false;
    window.grabKeyboard();
    return true;
}

void releaseKeyboardOf(QWidget& window) {
    window.releaseKeyboard();
    if (QWindow* handle = window.windowHandle()) handle->setKeyboardGrabEnabled(false);
}

} // namespace

CLumarDialogKeyMapSettings::Services CLumarDialogKeyMapSettings::desktopServices() {
    Services services;
    services.message = showMessageBox;
    services.grabKeyboard = grabKeyboardOf;
    services.releaseKeyboard = releaseKeyboardOf;
    services.keyboardShared = [] {
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    };
    services.now = [] { return std::chrono::steady_clock::now(); };
    return services;
}

bool CLumarDialogKeyMapSettings::startCapture(Capture kind) {
    const RecordControls* controls = recordControlsOf(kind);
    if (!controls || session_.running()) return false;
    if (!services.grabKeyboard(*this)) {
        tell(words("无法捕获按键：另一个程序正在占用键盘。",
                   "Keys cannot be captured: another program holds the keyboard."));
        return false;
    }
    grabbed_ = true;
    setSelected(controls->record, true);
    setCaptionVisible(controls->recordLabel, false);
    setCaptionVisible(controls->stopLabel, true);
    session_.start(kind);
    InstallHook(messageSink().get());
    update();
    return true;
}

void CLumarDialogKeyMapSettings::stopCapture() {
    const Capture kind = session_.kind();
    const RecordControls* controls = recordControlsOf(kind);
    UninstallHook();
    releaseGrab();
    session_.stop();
    if (!controls) return;
    setSelected(controls->record, false);
    setCaptionVisible(controls->recordLabel, true);
    setCaptionVisible(controls->stopLabel, false);
    // However the capture ended (a click, Confirm, Cancel, a lost grab), the button shows it at once.
    for (int id : {controls->record, controls->recordLabel, controls->stopLabel})
        update(control(id).qrect());
    choiceOf(controls->page).captureEnded(kind);
}

void CLumarDialogKeyMapSettings::releaseGrab() {
    if (!grabbed_) return;
    grabbed_ = false;
    if (services.releaseKeyboard) services.releaseKeyboard(*this);
}

void CLumarDialogKeyMapSettings::tellDuringCapture(const QString& text) {
    // A message box cannot be used under the keyboard grab: the keyboard is given back while it is
    // open, and taken again for the capture to go on.
    UninstallHook();
    releaseGrab();
    session_.setNoticeOpen(true);
    services.message(this, text);
    session_.setNoticeOpen(false);
    if (!session_.running()) return;
    if (isVisible() && services.grabKeyboard(*this)) {
        grabbed_ = true;
        InstallHook(messageSink().get());
        return;
    }
    stopCapture();
}

bool CLumarDialogKeyMapSettings::forwardKeyEvent(QKeyEvent* event) {
    const bool release = event->type() == QEvent::KeyRelease;
    // X11 repeats a held key as release and press pairs; the low-level hook sees only the presses.
    if (event->isAutoRepeat() && release) return true;
    // Qt pairs the two only when the press is already queued; on a loaded machine it may come a little
    // later, with the release's server time. Then the release was no release.
    if (session_.isRepeatPair(release, static_cast<int>(event->nativeScanCode()), event->timestamp())) {
        takeBackRelease();
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool altKey = event->key() == Qt::Key_Alt || event->key() == Qt::Key_AltGr;
    const bool altHeld = (mods & Qt::AltModifier) || (altKey && !release);
    const bool ctrlHeld = (mods & Qt::ControlModifier) != 0;
    const auto low = LowLevelEventForX11Keycode(event->nativeScanCode(), release, altHeld, ctrlHeld);
    if (low) KeyBoardProc(0, low->message, &low->record);
    return true;
}

void CLumarDialogKeyMapSettings::takeBackRelease() {
    // The release's message may still be queued: let it be recorded first, then undo it.
    QCoreApplication::sendPostedEvents(this, MessageEvent::eventType());
    const std::optional<int> macroSteps = session_.takeBackRelease();
    if (!macroSteps) return;
    macro_.keepSteps(*macroSteps);
    update();
}

void CLumarDialogKeyMapSettings::keyCaptured(uintptr_t wParam, intptr_t lParam) {
    const tovik::keymap::CapturedKey key = session_.decode(wParam, lParam, services.now());
    if (session_.noticeOpen()) return;
    const Capture kind = session_.kind();
    if (key.release) session_.rememberRelease(key, static_cast<int>(macro_.macros().content().size()));
    if (kind == Capture::Macro || kind == Capture::Emu) {
        // A held key repeats its press; the repeats are neither steps nor the start of a delay, so the
        // delay before the release is the time the key was held.
        if (!key.release && session_.isDown(key.vk)) return;
        // A key the keyboard cannot send would play back as nothing: it is left out, and said once.
        if (state_.codeToHw[static_cast<std::size_t>(key.code & tovik::kKeyCodeMask)] == 0) {
            if (session_.noteUnsupportedKey()) update(control(km::kTitle).qrect());
            return;
        }
    }
    if (const RecordControls* controls = recordControlsOf(kind)) choiceOf(controls->page).keyCaptured(key);
    session_.accept(key);
}

bool CLumarDialogKeyMapSettings::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (session_.running()) {
            if (event->type() != QEvent::ShortcutOverride) forwardKeyEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowDeactivate:
        // Losing the window loses the grab: stop as a click would, so nothing meant for another
        // program is recorded.
        if (session_.running() && !session_.noticeOpen()) onCommand(-1);
        break;
    default:
        break;
    }
    return SkinWindow::event(event);
}
