// Key capture in the editor: between a click on a Record control and the next click, every key goes
// through the keyboard grab and the capture hook to the page that records.

#include <QCoreApplication>
#include <QKeyEvent>

#include "TovikHWI/Hook.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/KeyCodes.h"
#include "skin/MessageSink.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using Capture = CLumarDialogKeyMapSettings::Capture;

namespace {

struct RecordControls {
    Capture kind;
    int record;
    int recordLabel;
    int stopLabel;
};

constexpr RecordControls kRecordControls[] = {
    {Capture::Single, km::kRecordSingle, km::kRecordSingleLabel, km::kStopSingleLabel},
    {Capture::Combo, km::kRecordCombo, km::kRecordComboLabel, km::kStopComboLabel},
    {Capture::Macro, km::kRecordMacro, km::kRecordMacroLabel, km::kStopMacroLabel},
    {Capture::Emu, km::kRecordEmu, km::kRecordEmuLabel, km::kStopEmuLabel},
};

const RecordControls* recordControlsOf(Capture kind) {
    for (const auto& r : kRecordControls) {
        if (r.kind == kind) return &r;
    }
    return nullptr;
}

// The Shift states last seen by a capture, for the whole run of the program.
tovik::keymap::ShiftStates& seenShift() {
    static tovik::keymap::ShiftStates states;
    return states;
}

} // namespace

bool CLumarDialogKeyMapSettings::startCapture(Capture kind) {
    const RecordControls* controls = recordControlsOf(kind);
    if (!controls || capture() != Capture::None) return false;
    if (!services.grabKeyboard(*this)) {
        services.message(this, tr2("无法捕获按键：另一个程序正在占用键盘。",
                                   "Keys cannot be captured: another program holds the keyboard."));
        return false;
    }
    grabbed_ = true;
    setSelected(controls->record, true);
    setCaptionVisible(controls->recordLabel, false);
    setCaptionVisible(controls->stopLabel, true);
    switch (kind) {
    case Capture::Single:
        recordingSingle_ = 1;
        break;
    case Capture::Combo:
        recordingCombo_ = 1;
        break;
    case Capture::Macro:
        recordingMacro_ = 1;
        break;
    case Capture::Emu:
        recordingEmu_ = 1;
        break;
    case Capture::None:
        break;
    }
    keyDown_.fill(false);
    unsupportedKeySeen_ = false;
    repeatRelease_ = {};
    beforeRelease_ = {};
    InstallHook(messageSink().get());
    lastCode_ = -1;
    lastEventTime_ = 0;
    update();
    return true;
}

void CLumarDialogKeyMapSettings::stopCapture() {
    const Capture kind = capture();
    const RecordControls* controls = recordControlsOf(kind);
    UninstallHook();
    releaseGrab();
    recordingSingle_ = recordingCombo_ = recordingMacro_ = recordingEmu_ = 0;
    if (!controls) return;
    const int page = kind == Capture::Macro ? 2 : kind == Capture::Emu ? 3 : 1;
    if (kind != Capture::Single) {
        const PaneLists lists = listsOf(page);
        const auto& catalogue = *lists.catalogue;
        if (catalogue.ViewStartAt + catalogue.CursorPos < static_cast<int>(catalogue.size()))
            storeContent(page);
    }
    setSelected(controls->record, false);
    setCaptionVisible(controls->recordLabel, true);
    setCaptionVisible(controls->stopLabel, false);
    // However the capture ended (a click, Confirm, Cancel, a lost grab), the button shows it at once.
    for (int id : {controls->record, controls->recordLabel, controls->stopLabel})
        update(control(id).qrect());
    // The macro stays as recorded; the user is told which presses have no release.
    if (kind == Capture::Macro) reportKeysLeftPressed();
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
    noticeOpen_ = true;
    services.message(this, text);
    noticeOpen_ = false;
    if (capture() == Capture::None) return;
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
    const int scanCode = static_cast<int>(event->nativeScanCode());
    const bool repeatPair = !release && scanCode == repeatRelease_.scanCode &&
                            event->timestamp() == repeatRelease_.timestamp && event->timestamp() != 0;
    repeatRelease_ = release ? RepeatRelease{scanCode, event->timestamp()} : RepeatRelease{};
    if (repeatPair) {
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
    const BeforeRelease& before = beforeRelease_;
    if (before.vk < 0 || capture() == Capture::None) return;
    while (static_cast<int>(macroSteps_.size()) > before.macroSteps) {
        macroSteps_.removeItem(static_cast<int32_t>(macroSteps_.size()) - 1 - macroSteps_.ViewStartAt);
        contentBar_->changeRange(-1);
    }
    keyDown_[static_cast<std::size_t>(before.vk)] = before.down;
    lastEventTime_ = before.lastEventTime;
    lastCode_ = before.lastCode;
    beforeRelease_ = {};
    update();
}

void CLumarDialogKeyMapSettings::keyCaptured(uintptr_t wParam, intptr_t lParam) {
    shiftTracker_.observe(wParam);
    const auto nowPoint = services.now();
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(nowPoint.time_since_epoch()).count();
    if (now == 0) now = 1; // 0 means "no key message yet"
    const tovik::keymap::CapturedKey key = tovik::keymap::decodeCapturedKey(
        wParam, lParam, now, lastEventTime_, shiftTracker_.states(), seenShift());
    if (noticeOpen_) return;
    const Capture kind = capture();
    if (key.release) {
        const auto vk = static_cast<std::size_t>(key.vk & 0xff);
        beforeRelease_ = {static_cast<int>(vk), keyDown_[vk], static_cast<int>(macroSteps_.size()),
                          lastEventTime_, lastCode_};
    }
    if (kind == Capture::Macro || kind == Capture::Emu) {
        // A held key repeats its press; the repeats are neither steps nor the start of a delay, so the
        // delay before the release is the time the key was held.
        if (!key.release && keyDown_[static_cast<std::size_t>(key.vk & 0xff)]) return;
        // A key the keyboard cannot send would play back as nothing: it is left out, and said once.
        if (state_.codeToHw[static_cast<std::size_t>(key.code & tovik::kKeyCodeMask)] == 0) {
            if (!unsupportedKeySeen_) {
                unsupportedKeySeen_ = true;
                update(control(km::kTitle).qrect());
            }
            return;
        }
    }
    switch (kind) {
    case Capture::Single:
        singleKeyCaptured(key);
        break;
    case Capture::Combo:
        comboKeyCaptured(key);
        break;
    case Capture::Macro:
        macroKeyCaptured(key);
        break;
    case Capture::Emu:
        emuKeyCaptured(key);
        break;
    case Capture::None:
        break;
    }
    lastEventTime_ = now;
    lastCode_ = key.code;
}
