/*
 * Tests the keyboard hook and the scan-code table. While a window is installed, KeyBoardProc
 * returns 1 to swallow each key and posts WM_KEY_CAPTURED to that window. The virtual-key code
 * goes in the low 30 bits of wParam, release sets bit 31, an Alt system key sets bit 30, and an
 * extended key sets bit 24 of lParam. After UninstallHook, KeyBoardProc returns 0 and posts
 * nothing. LowLevelEventForX11Keycode turns grabbed X11 keycodes into the same low-level records.
 * The table tests map evdev codes to virtual keys and check that a full-size board is covered.
 */
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <set>

#include "ScanCodeTable.h"
#include "ScriptedTransport.h"
#include "TovikHWI/Hook.h"

namespace tovik::hwi {
namespace {

using test::PostedMessage;
using test::RecordingWindow;

class HookTest : public ::testing::Test {
protected:
    // Every test starts with the hook installed for window, and TearDown removes it, so capture
    // state does not carry from one test to the next.
    void SetUp() override { InstallHook(&window); }
    void TearDown() override { UninstallHook(); }
    RecordingWindow window;
};

struct EventCase {
    const char* name;
    uint32_t message;
    uint32_t vkCode;
    uint32_t flags;
    uintptr_t wParam;
    intptr_t lParam;
};

class HookMessageFormat : public HookTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(HookMessageFormat, PostsTheCapturedKeyAndSwallowsIt) {
    const auto& c = GetParam();
    KBDLLHOOKSTRUCT event;
    event.vkCode = c.vkCode;
    event.flags = c.flags;
    // The expected message depends on neither the scan code nor the time, so what is posted must
    // not change with them.
    event.scanCode = 0x1E;
    event.time = 12345;
    EXPECT_EQ(KeyBoardProc(0, c.message, &event), 1);
    EXPECT_EQ(window.posts, std::vector<PostedMessage>{(PostedMessage{WM_KEY_CAPTURED, c.wParam, c.lParam})});
}

// Release gives 0x80000041, Alt on a system-key message gives bit 30, and both together give
// 0xC0000009. A vkCode of 0xFFFFFFFF keeps only its low 30 bits, 0x3FFFFFFF, so it cannot set the
// release or Alt bits.
INSTANTIATE_TEST_SUITE_P(
    Events, HookMessageFormat,
    ::testing::Values(
        EventCase{"PressA", WM_KEYDOWN, 0x41, 0, 0x41, 0},
        EventCase{"ReleaseA", WM_KEYUP, 0x41, LLKHF_UP, 0x80000041u, 0},
        EventCase{"AltPressIsSystemKey", WM_SYSKEYDOWN, 0xA4, LLKHF_ALTDOWN, 0x400000A4u, 0},
        EventCase{"TabReleaseWithAlt", WM_SYSKEYUP, 0x09, LLKHF_UP | LLKHF_ALTDOWN, 0xC0000009u, 0},
        EventCase{"RightCtrlIsExtended", WM_KEYDOWN, 0xA3, LLKHF_EXTENDED, 0xA3, intptr_t{1} << 24},
        EventCase{"ExtendedRelease", WM_KEYUP, 0x2E, LLKHF_EXTENDED | LLKHF_UP, 0x8000002Eu,
                  intptr_t{1} << 24},
        EventCase{"InjectedStillCaptured", WM_KEYDOWN, 0x20, LLKHF_INJECTED, 0x20, 0},
        EventCase{"OtherMessageCarriesCodeOnly", 0x0200, 0x41, 0, 0x41, 0},
        EventCase{"CodeLimitedToThirtyBits", WM_KEYDOWN, 0xFFFFFFFFu, 0, 0x3FFFFFFFu, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// SetUp installed the hook. Removing it first checks that a later call passes the key on with 0
// instead of swallowing it.
TEST_F(HookTest, AfterUninstallNothingIsPostedAndKeysPassOn) {
    KBDLLHOOKSTRUCT event;
    event.vkCode = 0x41;
    UninstallHook();
    EXPECT_FALSE(IsHookInstalled());
    EXPECT_EQ(KeyBoardProc(0, WM_KEYDOWN, &event), 0);
    EXPECT_TRUE(window.posts.empty());
}

// A second InstallHook replaces the target window rather than stacking: keys reach only later, and
// one UninstallHook ends capture.
TEST_F(HookTest, InstallingTwiceNeedsOnlyOneUninstallAndTheLaterWindowGetsKeys) {
    RecordingWindow later;
    InstallHook(&later);
    KBDLLHOOKSTRUCT event;
    event.vkCode = 0x42;
    EXPECT_EQ(KeyBoardProc(0, WM_KEYDOWN, &event), 1);
    EXPECT_TRUE(window.posts.empty());
    EXPECT_EQ(later.posts.size(), 1u);
    UninstallHook();
    EXPECT_EQ(KeyBoardProc(0, WM_KEYDOWN, &event), 0);
    EXPECT_EQ(later.posts.size(), 1u);
}

// A null record is passed on with 0 even while the hook is installed. A null window still has keys
// swallowed, but nothing is posted.
TEST_F(HookTest, MissingRecordOrWindowDoesNotCrash) {
    EXPECT_EQ(KeyBoardProc(0, WM_KEYDOWN, nullptr), 0);
    InstallHook(nullptr);
    KBDLLHOOKSTRUCT event;
    EXPECT_EQ(KeyBoardProc(0, WM_KEYDOWN, &event), 1); // still swallowed while capturing
    EXPECT_TRUE(window.posts.empty());
}

TEST_F(HookTest, GrabbedAltTabAndRightCtrlArriveInTheMessageFormat) {
    const uint32_t x11 = 8; // X11 keycodes are event codes plus 8
    struct Step {
        uint32_t key;
        bool release, alt, ctrl;
    };
    // Alt+Tab as grabbed: the alt flag is set on every Alt and Tab step, including Alt's own
    // release. The last step holds both Alt and Ctrl.
    const Step steps[] = {{KEY_LEFTALT, false, true, false},   {KEY_TAB, false, true, false},
                          {KEY_TAB, true, true, false},        {KEY_LEFTALT, true, true, false},
                          {KEY_RIGHTCTRL, false, false, true}, {KEY_A, false, true, true}};
    for (const auto& s : steps) {
        const auto event = LowLevelEventForX11Keycode(s.key + x11, s.release, s.alt, s.ctrl);
        ASSERT_TRUE(event) << s.key;
        EXPECT_EQ(KeyBoardProc(0, event->message, &event->record), 1);
    }
    const std::vector<PostedMessage> expected = {
        {WM_KEY_CAPTURED, 0x400000A4u, 0},          {WM_KEY_CAPTURED, 0x40000009u, 0},
        {WM_KEY_CAPTURED, 0xC0000009u, 0},          {WM_KEY_CAPTURED, 0xC00000A4u, 0},
        {WM_KEY_CAPTURED, 0xA3, intptr_t{1} << 24}, {WM_KEY_CAPTURED, 0x41, 0}, // Ctrl+Alt is no system key
    };
    EXPECT_EQ(window.posts, expected);
    // A key with no table entry yields no event, so there is nothing to feed the hook.
    EXPECT_FALSE(LowLevelEventForX11Keycode(KEY_POWER + x11, false, false, false));
}

struct ScanCase {
    uint32_t evdev;
    uint32_t vk;
    bool extended;
};

// The pairs show which keys carry the extended flag: the right-hand Ctrl and Alt, Meta, navigation
// keys, keypad slash, Num Lock, KEY_SYSRQ and the media keys. Keypad Enter shares VK 0x0D with
// Enter and differs only by that flag.
TEST(ScanCodeTable, KeysGiveTheirVirtualKeyCodesAndExtendedFlags) {
    const ScanCase cases[] = {
        {KEY_A, 0x41, false},          {KEY_Z, 0x5A, false},          {KEY_0, 0x30, false},
        {KEY_ESC, 0x1B, false},        {KEY_ENTER, 0x0D, false},      {KEY_KPENTER, 0x0D, true},
        {KEY_LEFTCTRL, 0xA2, false},   {KEY_RIGHTCTRL, 0xA3, true},   {KEY_LEFTSHIFT, 0xA0, false},
        {KEY_RIGHTSHIFT, 0xA1, false}, {KEY_LEFTALT, 0xA4, false},    {KEY_RIGHTALT, 0xA5, true},
        {KEY_LEFTMETA, 0x5B, true},    {KEY_COMPOSE, 0x5D, true},     {KEY_F1, 0x70, false},
        {KEY_F12, 0x7B, false},        {KEY_F24, 0x87, false},        {KEY_INSERT, 0x2D, true},
        {KEY_DELETE, 0x2E, true},      {KEY_PAGEDOWN, 0x22, true},    {KEY_UP, 0x26, true},
        {KEY_NUMLOCK, 0x90, true},     {KEY_KPSLASH, 0x6F, true},     {KEY_KPASTERISK, 0x6A, false},
        {KEY_KP7, 0x67, false},        {KEY_KPDOT, 0x6E, false},      {KEY_SYSRQ, 0x2C, true},
        {KEY_PAUSE, 0x13, false},      {KEY_SCROLLLOCK, 0x91, false}, {KEY_GRAVE, 0xC0, false},
        {KEY_102ND, 0xE2, false},      {KEY_MUTE, 0xAD, true},        {KEY_VOLUMEUP, 0xAF, true},
        {KEY_PLAYPAUSE, 0xB3, true},   {KEY_NEXTSONG, 0xB0, true},    {KEY_HOMEPAGE, 0xAC, true},
        {KEY_MAIL, 0xB4, true},        {KEY_CALC, 0xB7, true},
    };
    for (const auto& c : cases) {
        const auto key = VirtualKeyForEvdevCode(c.evdev);
        ASSERT_TRUE(key) << c.evdev;
        EXPECT_EQ(key->vkCode, c.vk) << c.evdev;
        EXPECT_EQ(key->extended, c.extended) << c.evdev;
    }
    // X11 keycodes are evdev codes plus 8, so keycode 3 falls below every evdev code and has no
    // key. KEY_RESERVED and an out-of-range code also give none.
    EXPECT_EQ(VirtualKeyForX11Keycode(KEY_A + 8)->vkCode, 0x41u);
    EXPECT_FALSE(VirtualKeyForX11Keycode(3));
    EXPECT_FALSE(VirtualKeyForEvdevCode(KEY_RESERVED));
    EXPECT_FALSE(VirtualKeyForEvdevCode(0xFFFF));
}

TEST(ScanCodeTable, FullSizeKeyboardIsCoveredAndOnlyTheTwoEnterKeysShareACode) {
    // The 104 keys of a full-size board.
    std::vector<uint32_t> fullSize;
    // Evdev codes KEY_ESC through KEY_KPDOT form one contiguous block; together with the 21 listed
    // keys that makes 104.
    for (uint32_t k = KEY_ESC; k <= KEY_KPDOT; ++k)
        fullSize.push_back(k);
    for (uint32_t k :
         {KEY_F11,      KEY_F12,    KEY_KPENTER, KEY_RIGHTCTRL, KEY_KPSLASH,  KEY_SYSRQ,     KEY_RIGHTALT,
          KEY_HOME,     KEY_UP,     KEY_PAGEUP,  KEY_LEFT,      KEY_RIGHT,    KEY_END,       KEY_DOWN,
          KEY_PAGEDOWN, KEY_INSERT, KEY_DELETE,  KEY_PAUSE,     KEY_LEFTMETA, KEY_RIGHTMETA, KEY_COMPOSE})
        fullSize.push_back(k);
    EXPECT_EQ(fullSize.size(), 104u);
    for (uint32_t k : fullSize)
        EXPECT_TRUE(findScanCode(k)) << k;

    // Each (vkCode, extended) pair may appear only once. The two Enter keys share 0x0D but differ
    // in the extended flag, so they pass.
    std::set<std::pair<uint32_t, bool>> seen;
    for (const auto& entry : scanCodeTable())
        EXPECT_TRUE(seen.insert({entry.vkCode, entry.extended}).second) << entry.evdevCode;
}

} // namespace
} // namespace tovik::hwi
