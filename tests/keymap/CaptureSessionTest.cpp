// The capture session on its own: key states, the last key and its time, and taking back a release
// that turned out to be half of a held key's repeat.
#include <gtest/gtest.h>

#include "TovikHWI/Hook.h"
#include "keymap/CaptureSession.h"

using tovik::keymap::Capture;
using tovik::keymap::CapturedKey;
using tovik::keymap::CaptureSession;
using namespace std::chrono_literals;

namespace {

constexpr int kVkA = 0x41, kVkB = 0x42;
constexpr int kRelease = 512;

struct Session : ::testing::Test {
    CaptureSession session;
    CaptureSession::Clock::time_point clock{1s};

    void SetUp() override { session.start(Capture::Macro); }

    // Decodes a key message `after` the previous one; accepted as a page that records it would.
    CapturedKey key(int vk, bool release, std::chrono::milliseconds after = 10ms, bool accept = true) {
        clock += after;
        const uintptr_t wParam = static_cast<uintptr_t>(vk) | (release ? kCapturedRelease : 0);
        const CapturedKey k = session.decode(wParam, 0, clock);
        if (accept) {
            session.pressOrRelease(k);
            session.accept(k);
        }
        return k;
    }
};

TEST_F(Session, OnlyARealChangeOfAKeyCountsAsAPressOrARelease) {
    CapturedKey releaseBeforeCapture = key(kVkB, true, 10ms, false);
    EXPECT_FALSE(session.pressOrRelease(releaseBeforeCapture));
    CapturedKey press = key(kVkA, false, 10ms, false);
    EXPECT_TRUE(session.pressOrRelease(press));
    EXPECT_TRUE(session.isDown(kVkA));
    EXPECT_FALSE(session.pressOrRelease(press)); // the held key's repeated press
    CapturedKey release = key(kVkA, true, 10ms, false);
    EXPECT_TRUE(session.pressOrRelease(release));
    EXPECT_FALSE(session.isDown(kVkA));
    EXPECT_TRUE(session.codesLeftDown().empty());
}

TEST_F(Session, TheTimeOfAKeyCountsFromTheLastAcceptedKey) {
    EXPECT_FALSE(session.hasLastKey());
    key(kVkA, false);
    EXPECT_TRUE(session.hasLastKey());
    key(kVkA, false, 100ms, false); // a repeat the page passes over
    const CapturedKey release = key(kVkA, true, 300ms);
    EXPECT_EQ(release.elapsed, 400);
    EXPECT_EQ(session.lastCode(), kRelease + kVkA);
    // A new capture starts with no last key and every key up.
    key(kVkB, false);
    session.start(Capture::Emu);
    EXPECT_FALSE(session.hasLastKey());
    EXPECT_EQ(session.lastCode(), -1);
    EXPECT_FALSE(session.isDown(kVkB));
}

TEST_F(Session, ATakenBackReleaseLeavesTheKeyDownAndTheLastKeyAsBefore) {
    key(kVkA, false);
    const CapturedKey release = key(kVkA, true, 10ms, false);
    session.rememberRelease(release, 3);
    session.pressOrRelease(release);
    session.accept(release);
    ASSERT_FALSE(session.isDown(kVkA));
    EXPECT_EQ(session.takeBackRelease(), 3);
    EXPECT_TRUE(session.isDown(kVkA));
    EXPECT_EQ(session.lastCode(), kVkA);
    EXPECT_EQ(session.codesLeftDown().size(), 1u);
    // Once only, and never after the capture ended.
    EXPECT_EQ(session.takeBackRelease(), std::nullopt);
    session.rememberRelease(release, 3);
    session.stop();
    EXPECT_EQ(session.takeBackRelease(), std::nullopt);
}

TEST_F(Session, APressWithTheServerTimeOfTheReleaseBeforeItIsARepeat) {
    struct Case {
        int scanCode;
        quint64 time;
        bool repeat;
    };
    const Case presses[] = {{38, 500, true}, {39, 500, false}, {38, 501, false}};
    for (const Case& c : presses) {
        EXPECT_FALSE(session.isRepeatPair(true, 38, 500));
        EXPECT_EQ(session.isRepeatPair(false, c.scanCode, c.time), c.repeat) << c.scanCode << " " << c.time;
    }
    // Without a server time nothing can be told.
    EXPECT_FALSE(session.isRepeatPair(true, 38, 0));
    EXPECT_FALSE(session.isRepeatPair(false, 38, 0));
    // A press after a press is no repeat pair.
    EXPECT_FALSE(session.isRepeatPair(false, 38, 700));
    EXPECT_FALSE(session.isRepeatPair(false, 38, 700));
}

} // namespace
