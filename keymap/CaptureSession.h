#pragma once

#include <QtGlobal>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "keymap/ChoicePage.h"
#include "keymap/KeyCapture.h"

namespace tovik::keymap {

// One capture from Record to the next click: which keys are down, the last code and when it came,
// the Shift keys as the captured messages show them. It hands on one captured key at a time: decode
// it, let the page take it, then accept it.
class CaptureSession {
public:
    using Clock = std::chrono::steady_clock;

    Capture kind() const { return kind_; }
    bool running() const { return kind_ != Capture::None; }
    void start(Capture kind);
    void stop() { kind_ = Capture::None; }

    // The key a captured-key message carries; the time of the message is the key's until it is
    // accepted.
    CapturedKey decode(uintptr_t wParam, intptr_t lParam, Clock::time_point now);
    // The key has been recorded (or deliberately passed over): it is the last key from now on.
    void accept(const CapturedKey& key);
    // Before a release is recorded: what it changes, to take it back if it turns out to be a repeat.
    void rememberRelease(const CapturedKey& key, int macroSteps);
    // Undoes the last release; answers how many macro steps there were before it, or nothing when
    // there is no release to take back.
    std::optional<int> takeBackRelease();
    // Whether a forwarded key event is the press of a release-and-press pair that X11 makes of a held
    // key; remembers a release for the next event to be compared with.
    bool isRepeatPair(bool release, int scanCode, quint64 timestamp);

    bool isDown(int vk) const { return keyDown_[static_cast<std::size_t>(vk & 0xff)]; }
    // Marks the key down or up; false when the event does not change it (a release of a key pressed
    // before the capture, a press repeated while held).
    bool pressOrRelease(const CapturedKey& key);
    // The codes of the keys still down, in key order.
    std::vector<int> codesLeftDown() const;

    int lastCode() const { return lastCode_; }
    // Whether a key came before the one in hand.
    bool hasLastKey() const { return lastEventTime_ > 0; }

    // A message box is open in the middle of the capture: keys that come meanwhile are dropped.
    bool noticeOpen() const { return noticeOpen_; }
    void setNoticeOpen(bool open) { noticeOpen_ = open; }

    // Whether the capture left out a key the keyboard cannot send (the title says so).
    bool unsupportedKeySeen() const { return unsupportedKeySeen_; }
    // Notes a left-out key; true the first time.
    bool noteUnsupportedKey();
    void forgetUnsupportedKey() { unsupportedKeySeen_ = false; }

private:
    Capture kind_ = Capture::None;
    int lastCode_ = -1;
    int64_t lastEventTime_ = 0; // steady-clock nanoseconds; 0: no key message yet
    int64_t inHandTime_ = 0;    // the time of the key decoded and not yet accepted
    std::array<bool, 256> keyDown_{};
    std::array<int, 256> downCode_{}; // code recorded for each key that keyDown_ holds down
    // The last key event forwarded, when it was a release: a press with the same server time is a repeat.
    struct RepeatRelease {
        int scanCode = -1;
        quint64 timestamp = 0;
    } repeatRelease_;
    // What the last captured release changed, to take it back.
    struct BeforeRelease {
        int vk = -1;
        bool down = false;
        int macroSteps = 0;
        int64_t lastEventTime = 0;
        int lastCode = -1;
    } beforeRelease_;
    bool noticeOpen_ = false;
    bool unsupportedKeySeen_ = false;
    ShiftTracker shiftTracker_;
};

} // namespace tovik::keymap
