/*
 * Keeps the state of one key capture: which virtual keys are held, the code and time of the last
 * accepted key, and a one-step undo of the last recorded release. `decode` stamps the message time
 * as in hand without moving the last-key time, and only `accept` makes it the last key, so a key
 * the page drops leaves the earlier timing as it was. The Shift states seen are held in a
 * function-local static that every session shares.
 */
#include "keymap/CaptureSession.h"

namespace tovik::keymap {

namespace {

// The Shift states last seen by a capture, for the whole run of the program.
ShiftStates& seenShift() {
    // A function-local static, so it outlives each session and `start` never resets it.
    static ShiftStates states;
    return states;
}

} // namespace

void CaptureSession::start(Capture kind) {
    kind_ = kind;
    keyDown_.fill(false);
    unsupportedKeySeen_ = false;
    repeatRelease_ = {};
    beforeRelease_ = {};
    // `downCode_` is left stale here, which is harmless because `codesLeftDown` reads it only
    // where `keyDown_` is set.
    lastCode_ = -1;
    lastEventTime_ = 0;
}

CapturedKey CaptureSession::decode(uintptr_t wParam, intptr_t lParam, Clock::time_point now) {
    shiftTracker_.observe(wParam);
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    if (ns == 0) ns = 1; // 0 means "no key message yet"
    inHandTime_ = ns;
    // The previous time passed is the last accepted key's, since `lastEventTime_` changes only in
    // `accept` or `takeBackRelease`.
    return decodeCapturedKey(wParam, lParam, ns, lastEventTime_, shiftTracker_.states(), seenShift());
}

void CaptureSession::accept(const CapturedKey& key) {
    lastEventTime_ = inHandTime_;
    lastCode_ = key.code;
}

void CaptureSession::rememberRelease(const CapturedKey& key, int macroSteps) {
    // The mask keeps the index within the 256-entry arrays: a vk of 0x1A0 uses entry 0xA0.
    const auto vk = static_cast<std::size_t>(key.vk & 0xff);
    beforeRelease_ = {static_cast<int>(vk), keyDown_[vk], macroSteps, lastEventTime_, lastCode_};
}

std::optional<int> CaptureSession::takeBackRelease() {
    const BeforeRelease before = beforeRelease_;
    // `vk` is -1 after `start` and after a take-back, so each remembered release can be undone at
    // most once.
    if (before.vk < 0 || !running()) return std::nullopt;
    keyDown_[static_cast<std::size_t>(before.vk)] = before.down;
    lastEventTime_ = before.lastEventTime;
    lastCode_ = before.lastCode;
    beforeRelease_ = {};
    return before.macroSteps;
}

bool CaptureSession::isRepeatPair(bool release, int scanCode, quint64 timestamp) {
    // A release stores its scan code and time and any other event clears them: a release of scan
    // code 38 at time 500 followed by a press of 38 at 500 gives true, and time 0 never pairs.
    const bool repeatPair = !release && scanCode == repeatRelease_.scanCode &&
                            timestamp == repeatRelease_.timestamp && timestamp != 0;
    repeatRelease_ = release ? RepeatRelease{scanCode, timestamp} : RepeatRelease{};
    return repeatPair;
}

bool CaptureSession::pressOrRelease(const CapturedKey& key) {
    auto& down = keyDown_[static_cast<std::size_t>(key.vk & 0xff)];
    // A press needs the key up and a release needs it down, so a release of an unseen key or a
    // held repeat returns false.
    if (key.release != down) return false;
    down = !down;
    downCode_[static_cast<std::size_t>(key.vk & 0xff)] = key.code;
    return true;
}

std::vector<int> CaptureSession::codesLeftDown() const {
    std::vector<int> codes;
    for (std::size_t vk = 0; vk < keyDown_.size(); ++vk) {
        if (keyDown_[vk]) codes.push_back(downCode_[vk]);
    }
    return codes;
}

bool CaptureSession::noteUnsupportedKey() {
    if (unsupportedKeySeen_) return false;
    unsupportedKeySeen_ = true;
    return true;
}

} // namespace tovik::keymap
