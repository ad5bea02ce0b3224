/*
 * Tests the device workflows on a virtual keyboard that logs every report. keyArrayForSlot turns a
 * slot into the array the library takes. writeKeyboardKeys and writeKeyboardLight send the model,
 * and readKeyboardKeys and readKeyboardLight fill one back. The fixture supplies state, device and
 * keyboard: setSlot fills a slot and written() collects the payloads that were sent. The checks
 * cover report bytes, progress, round trips, and failures that return false and leave the model as
 * it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceWorkflows.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/VirtualKeyboardFixture.h"

using namespace tovik;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Payload = std::array<uint8_t, 64>;

// The codes the arrays are expected to hold for the items "A" and "F1", matched with or without
// the arrow marks.
constexpr int32_t kHwA = 43;
constexpr int32_t kHwF1 = 2;

using tovik::test::RecordingWindow;

// The model and a device on a fresh virtual keyboard that logs what it is sent.
class WorkflowTest : public tovik::test::VirtualKeyboardFixture {
protected:
    void SetUp() override { useKeyboard(""); }

    void useKeyboard(const std::string& options) {
        VirtualKeyboardFixture::useKeyboard(options);
        // Each call makes a fresh keyboard, so logging must be switched on again after every
        // replacement.
        keyboard->setReportLog(true);
    }

    std::vector<Payload> written() const {
        std::vector<Payload> out;
        for (const auto& r : keyboard->reportLog())
            if (r.written) {
                Payload p{};
                // Drops the first byte of each logged report and copies the rest into a 64-byte
                // payload, so index 0 is the payload's first byte.
                std::copy(r.bytes.begin() + 1, r.bytes.end(), p.begin());
                out.push_back(p);
            }
        return out;
    }

    ViewList macro(std::vector<std::string> items, bool autoInterval, int32_t playMode, int32_t cycles,
                   int32_t delay) {
        ViewList list;
        list.SizeOfView = 9;
        for (const auto& item : items)
            list.append(item);
        list.IsAutoInterval = autoInterval;
        list.PlayMode = playMode;
        list.Cycles = cycles;
        list.Delay = delay;
        return list;
    }

    void setSlot(int32_t key, int32_t level, AssignKind kind, int32_t hw, ViewList list = {}) {
        const int32_t slot = AppState::slotIndex(key, level);
        state.modes[slot] = static_cast<int32_t>(kind);
        state.hwCodes[slot] = hw;
        state.comboKeys[slot] = list;
    }
};

std::vector<int32_t> arrayOf(const AppState& state, int32_t key, int32_t level) {
    // A slot with no array becomes {-1}, which matches no expected array, so the check fails
    // instead of the test stopping.
    return keyArrayForSlot(state, AppState::slotIndex(key, level)).value_or(std::vector<int32_t>{-1});
}

} // namespace

TEST_F(WorkflowTest, SlotsBecomeTheLibrarysArrays) {
    setSlot(33, 0, AssignKind::Single, 4);
    setSlot(1, 1, AssignKind::Mouse, 199);
    setSlot(2, 0, AssignKind::Macro, 0, macro({"A  ↓↓", "[50 ms]", "A  ↑↑"}, false, 1, 7, 30));
    setSlot(3, 0, AssignKind::Macro, 0, macro({"A  ↓↓", "A  ↑↑", "F1  ↓↓", "F1  ↑↑"}, true, 0, 3, 20));
    setSlot(4, 0, AssignKind::Emulation, 0, macro({"A", "F1"}, false, 0, 1, 45));
    setSlot(5, 0, AssignKind::Combo, 0, macro({"Left CONTROL", "A"}, false, 0, 1, 30));
    setSlot(6, 0, AssignKind::NotSet, 9);

    EXPECT_THAT(arrayOf(state, 33, 0), ElementsAre(0, 1, 4));
    EXPECT_THAT(arrayOf(state, 1, 1), ElementsAre(0, 2, 130, 130));
    // The item "[50 ms]" goes out as 50 between the two A codes, and the arrows are dropped, so
    // press and release both give kHwA.
    EXPECT_THAT(arrayOf(state, 2, 0), ElementsAre(2, 1, 0, 1, 0, 2, kHwA, 50, kHwA));
    EXPECT_THAT(arrayOf(state, 3, 0), ElementsAre(2, 0, 3, 0, 20, 4, kHwA, kHwA, kHwF1, kHwF1));
    EXPECT_THAT(arrayOf(state, 4, 0), ElementsAre(1, 45, 2, kHwA, kHwF1));
    EXPECT_THAT(arrayOf(state, 5, 0), ElementsAre(0, 2, state.valueForLabel("Left CONTROL"), kHwA));
    // A NotSet slot gives no array at all, whatever its hardware code.
    EXPECT_FALSE(keyArrayForSlot(state, AppState::slotIndex(6, 0)));
}

TEST_F(WorkflowTest, KeyWriteSendsEverySlotAndReportsProgress) {
    setSlot(33, 0, AssignKind::Single, 4);
    RecordingWindow window;
    ASSERT_TRUE(writeKeyboardKeys(state, &window));

    const auto reports = written();
    // The 170 reports carry 168 keys; progress gets one step per key, numbered 0 to 167.
    ASSERT_EQ(reports.size(), 170u);
    // Report 33 is key 33 of the first layer: 00 F0, layer 1, key 33, normal, one code 4.
    EXPECT_THAT(std::vector<uint8_t>(reports[33].begin(), reports[33].begin() + 8),
                ElementsAre(0x00, 0xF0, 0x01, 33, 0x00, 0x01, 0x04, 0x00));
    // Unassigned slots go out as empty keys.
    EXPECT_THAT(std::vector<uint8_t>(reports[34].begin(), reports[34].begin() + 6),
                ElementsAre(0x00, 0xF0, 0x01, 34, 0x00, 0x00));
    ASSERT_EQ(window.progress().size(), 168u);
    EXPECT_EQ(window.progress().front(), 0u);
    EXPECT_EQ(window.progress().back(), 167u);
}

TEST_F(WorkflowTest, KeysReadBackAsTheReadRulesSay) {
    setSlot(33, 0, AssignKind::Single, 4);
    setSlot(1, 1, AssignKind::Mouse, 199);
    setSlot(2, 0, AssignKind::Macro, 0, macro({"A  ↓↓", "[50 ms]", "A  ↑↑"}, false, 1, 7, 30));
    setSlot(3, 0, AssignKind::Macro, 0, macro({"A  ↓↓", "A  ↑↑"}, true, 0, 3, 20));
    setSlot(4, 0, AssignKind::Emulation, 0, macro({"A", "F1"}, false, 0, 1, 45));
    setSlot(5, 0, AssignKind::Function, 170);
    setSlot(6, 0, AssignKind::Multimedia, 110);
    ASSERT_TRUE(writeKeyboardKeys(state, nullptr));

    AppState back;
    back.buildKeyTables();
    back.device = &device;
    // Filling with -1 shows which slots the read sets: slot 7 of level 0 must come back as 0, not
    // stay at -1.
    back.modes.fill(-1);
    ASSERT_TRUE(readKeyboardKeys(back, nullptr));

    auto slot = [](int32_t key, int32_t level) { return AppState::slotIndex(key, level); };
    EXPECT_EQ(back.modes[slot(33, 0)], 1);
    EXPECT_EQ(back.hwCodes[slot(33, 0)], 4);
    EXPECT_EQ(back.modes[slot(1, 1)], 6);
    EXPECT_EQ(back.hwCodes[slot(1, 1)], 199);
    // A Function slot with code 170 comes back as a single key, so it does not round-trip.
    EXPECT_EQ(back.modes[slot(5, 0)], 1) << "170 reads back as a single key";
    EXPECT_EQ(back.modes[slot(6, 0)], 5);
    EXPECT_EQ(back.modes[slot(7, 0)], 0);

    const ViewList& recorded = back.comboKeys[slot(2, 0)];
    EXPECT_EQ(back.modes[slot(2, 0)], 3);
    // The arrow marks of the written items are gone on read back.
    EXPECT_THAT(recorded.items(), ElementsAre("A", "[50 ms]", "A"));
    EXPECT_EQ(recorded.PlayMode, 1);
    EXPECT_FALSE(recorded.IsAutoInterval);
    EXPECT_EQ(recorded.SizeOfView, 9);

    const ViewList& timed = back.comboKeys[slot(3, 0)];
    EXPECT_THAT(timed.items(), ElementsAre("A", "A"));
    EXPECT_TRUE(timed.IsAutoInterval);
    EXPECT_EQ(timed.Cycles, 3);
    EXPECT_EQ(timed.Delay, 20);

    const ViewList& emulation = back.comboKeys[slot(4, 0)];
    EXPECT_EQ(back.modes[slot(4, 0)], 4);
    EXPECT_THAT(emulation.items(), ElementsAre("A", "F1"));
    EXPECT_EQ(emulation.Delay, 45);
}

TEST_F(WorkflowTest, LightGoesOutInAreaOrderAndAreaZeroIsNeverRead) {
    for (int32_t a = 0; a < kAreaCount; ++a)
        state.areas[a] = {a, 255 - a, 7};
    ASSERT_TRUE(writeKeyboardLight(state));
    const auto area = keyboard->lightArea();
    EXPECT_THAT(std::vector<uint8_t>(area.begin(), area.begin() + 6), ElementsAre(1, 254, 7, 2, 253, 7));
    EXPECT_THAT(std::vector<uint8_t>(area.end() - 3, area.end()), ElementsAre(84, 171, 7));

    AppState back;
    back.device = &device;
    // The preset 9s must survive the read, which shows that area 0 is not filled.
    back.areas[0] = {9, 9, 9};
    ASSERT_TRUE(readKeyboardLight(back));
    EXPECT_EQ(back.areas[0], (BacklightArea{9, 9, 9}));
    EXPECT_EQ(back.areas[84], (BacklightArea{84, 171, 7}));
}

TEST_F(WorkflowTest, FailedTransfersAreReportedAndLeaveTheModelAlone) {
    setSlot(33, 0, AssignKind::Single, 4);
    ASSERT_TRUE(writeKeyboardKeys(state, nullptr));

    useKeyboard("fail-write-after=20");
    EXPECT_FALSE(writeKeyboardKeys(state, nullptr));
    useKeyboard("fail-write-after=3");
    EXPECT_FALSE(writeKeyboardLight(state));

    useKeyboard("no-reply-after=0");
    // All modes set to 2 before the failed read, so any change it made would show in the
    // comparison.
    AppState back = state;
    back.modes.fill(2);
    const auto before = back.modes;
    EXPECT_FALSE(readKeyboardKeys(back, nullptr));
    EXPECT_EQ(back.modes, before);
    EXPECT_FALSE(readKeyboardLight(back));

    // A state with no device given: each operation must return false.
    AppState noDevice;
    EXPECT_FALSE(writeKeyboardKeys(noDevice, nullptr));
    EXPECT_FALSE(readKeyboardLight(noDevice));
}
