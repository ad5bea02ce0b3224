/*
 * Tests the transfer worker and the checks around it against a virtual keyboard. runTransferWorker
 * runs a transfer on the calling thread and posts progress to a RecordingWindow. It ends with
 * WM_TRANSFER_DONE, carrying 0 on success, kTransferFailed after a failed step, or
 * kTransferRefused when a key is one the keyboard cannot take. Its pauses go through TransferWaits
 * and are recorded, not slept. applyTransferResult copies into the model only the parts a mode
 * read. DeviceGuard's static calls let one holder or one worker thread use the device at a time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceGuard.h"
#include "device_ops/TransferWorker.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/VirtualKeyboardFixture.h"

using namespace tovik;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Post = tovik::test::PostedMessage;
using tovik::test::RecordingWindow;

std::vector<uintptr_t> everySlot() {
    std::vector<uintptr_t> out;
    // WriteKeys posts one progress value per slot, 0 to 167 in order.
    for (uintptr_t i = 0; i < 168; ++i)
        out.push_back(i);
    return out;
}

class TransferWorkerTest : public tovik::test::VirtualKeyboardFixture {
protected:
    void useKeyboard(const std::string& options) {
        VirtualKeyboardFixture::useKeyboard(options);
        // The state is reset to defaults on each call, so cases start from the same configuration.
        state.deviceType = 1;
        state.resetToDefaults();
    }

    // Runs a worker on this thread; the pauses it asks for are recorded instead of slept.
    RecordingWindow run(TransferMode mode) {
        RecordingWindow window;
        TransferWaits waits;
        // Pauses are appended to the fixture's list, which tests clear before each run.
        waits.pause = [this](std::chrono::milliseconds ms) { pauses.push_back(ms); };
        runTransferWorker(mode, state, window, waits);
        return window;
    }

    std::vector<std::chrono::milliseconds> pauses;
};

} // namespace

TEST_F(TransferWorkerTest, EachModePostsItsProgressPausesAndEnds) {
    struct Case {
        TransferMode mode;
        std::vector<uintptr_t> progress; // empty: one per slot the keyboard holds a record for
        std::chrono::milliseconds pause;
    };
    // ReadKeysAndLight takes one 2000 ms pause and the other modes one 1000 ms pause; both light
    // modes post the single value 150.
    const Case cases[] = {
        {TransferMode::WriteKeys, everySlot(), 1000ms},
        {TransferMode::ReadKeysAndLight, {}, 2000ms},
        {TransferMode::WriteLight, {150}, 1000ms},
        {TransferMode::ReadLight, {150}, 1000ms},
    };
    // In this order on one keyboard, so that the key read finds what the key write left.
    useKeyboard("");
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::vector<uintptr_t> expected = c.progress;
        // For the key read, the expected values are the slots the previous key write left records
        // in; more than 80 shows that the write really filled the keyboard.
        if (expected.empty()) {
            for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
                if (!keyboard->keyRecords(slot).empty()) expected.push_back(static_cast<uintptr_t>(slot));
            ASSERT_GT(expected.size(), 80u);
        }
        pauses.clear();
        const RecordingWindow window = run(c.mode);
        EXPECT_THAT(window.progress(), ElementsAreArray(expected));
        EXPECT_THAT(pauses, ElementsAre(c.pause));
        ASSERT_FALSE(window.posts.empty());
        // A final done post carrying 0 marks success.
        EXPECT_EQ(window.posts.back(), (Post{WM_TRANSFER_DONE, 0}));
    }
}

TEST_F(TransferWorkerTest, KeyReadWaitsBeforeItReadsTheBacklight) {
    useKeyboard("");
    // Byte 0 of the light area lands in area 1's red, as the last check shows.
    std::array<uint8_t, 252> light{};
    light[0] = 12;
    keyboard->setLightArea(light);
    keyboard->setReportLog(true);
    RecordingWindow window;
    TransferWaits waits;
    std::size_t reportsAtPause = 0;
    // The callback notes how many reports had passed when the pause came.
    waits.pause = [&](std::chrono::milliseconds) { reportsAtPause = keyboard->reportLog().size(); };
    runTransferWorker(TransferMode::ReadKeysAndLight, state, window, waits);
    // The key read is over when the pause starts, the backlight read follows it.
    EXPECT_GT(reportsAtPause, 0u);
    EXPECT_GT(keyboard->reportLog().size(), reportsAtPause);
    EXPECT_EQ(state.areas[1].Red, 12);
}

TEST_F(TransferWorkerTest, AFailedStepEndsTheTransferAtOnceWithAFailure) {
    struct Case {
        TransferMode mode;
        const char* options;
        std::size_t pauses; // taken before the failing step
    };
    // Each option makes the keyboard fail at some point; the pause count shows how far the
    // transfer got before the failing step ended it.
    const Case cases[] = {
        {TransferMode::WriteKeys, "fail-write-after=5", 0},
        {TransferMode::WriteKeys, "unplug-after=20", 0},
        {TransferMode::ReadKeysAndLight, "no-reply-after=1", 0}, // the key read gets nothing
        {TransferMode::ReadKeysAndLight, "no-reply-after=3", 1}, // the backlight read after it gets nothing
        {TransferMode::WriteLight, "fail-write-after=1", 0},
        {TransferMode::ReadLight, "no-reply-after=0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // Each case sets up the keyboard with its own option and resets the state to defaults.
        useKeyboard(c.options);
        pauses.clear();
        const RecordingWindow window = run(c.mode);
        ASSERT_FALSE(window.posts.empty());
        EXPECT_EQ(window.posts.back(), (Post{WM_TRANSFER_DONE, kTransferFailed}));
        EXPECT_EQ(pauses.size(), c.pauses);
        // A backlight transfer that failed does not fill the bar.
        if (c.mode == TransferMode::WriteLight || c.mode == TransferMode::ReadLight) {
            EXPECT_THAT(window.progress(), IsEmpty());
        }
    }
}

TEST_F(TransferWorkerTest, ReadsBringBackOnlyWhatTheyRead) {
    // Every part of job gets a non-default value, so copied parts can be told from untouched ones,
    // which stay 0 or empty in a fresh model.
    AppState job;
    job.modes.fill(3);
    job.hwCodes.fill(77);
    job.comboKeys[10].append("A");
    job.areas.fill({1, 2, 3});

    struct Case {
        TransferMode mode;
        bool keys;
        bool light;
    };
    // Writes copy nothing back; the key-and-light read copies keys, lists and areas; the light
    // read copies only areas.
    const Case cases[] = {
        {TransferMode::WriteKeys, false, false},
        {TransferMode::ReadKeysAndLight, true, true},
        {TransferMode::WriteLight, false, false},
        {TransferMode::ReadLight, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        AppState model;
        applyTransferResult(c.mode, job, model);
        EXPECT_EQ(model.modes[5], c.keys ? 3 : 0);
        EXPECT_EQ(model.hwCodes[5], c.keys ? 77 : 0);
        EXPECT_EQ(model.comboKeys[10].size(), c.keys ? 1u : 0u);
        EXPECT_EQ(model.areas[84], c.light ? (BacklightArea{1, 2, 3}) : BacklightArea{});
        // Area 0 carries no key and is never read.
        EXPECT_EQ(model.areas[0], BacklightArea{});
    }
}

TEST(DeviceGuard, OneHolderAtATimeAndTheWorkerHoldsUntilItEnds) {
    // The guard is shared by the whole process, so the test first requires it to be free.
    ASSERT_FALSE(DeviceGuard::busy());
    ASSERT_TRUE(DeviceGuard::tryAcquire());
    EXPECT_TRUE(DeviceGuard::busy());
    EXPECT_FALSE(DeviceGuard::tryAcquire());
    // While the guard is held through tryAcquire, no worker starts.
    EXPECT_EQ(DeviceGuard::startWorker([] {}), DeviceGuard::Start::Busy);
    DeviceGuard::release();
    EXPECT_FALSE(DeviceGuard::busy());

    // The gate keeps the worker running, so the guard can be seen held while its thread is alive.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<bool> ran{false};
    ASSERT_EQ(DeviceGuard::startWorker([open, &ran] {
                  open.wait();
                  ran = true;
              }),
              DeviceGuard::Start::Started);
    EXPECT_TRUE(DeviceGuard::busy());
    EXPECT_FALSE(DeviceGuard::tryAcquire());
    EXPECT_EQ(DeviceGuard::startWorker([] {}), DeviceGuard::Start::Busy);
    gate.set_value();
    // joinWorker waits for the thread; by then its function has run and the guard is free again.
    DeviceGuard::joinWorker();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(DeviceGuard::busy());

    // The next worker starts once the last one has ended; its thread is joined before it is replaced.
    std::atomic<int> runs{0};
    for (int i = 0; i < 3; ++i) {
        // startWorker returns Busy until the previous worker has ended, so each start spins until
        // then.
        while (DeviceGuard::startWorker([&runs] { ++runs; }) == DeviceGuard::Start::Busy)
            std::this_thread::yield();
    }
    DeviceGuard::joinWorker();
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(DeviceGuard::busy());
}

namespace {

// A list of `n` copies of the key "A" on `slot` with `kind`.
void fillList(AppState& state, int32_t slot, AssignKind kind, int n) {
    state.modes[slot] = static_cast<int32_t>(kind);
    ViewList list;
    for (int i = 0; i < n; ++i)
        list.append("A");
    list.IsAutoInterval = true;
    state.comboKeys[slot].assign(list);
}

} // namespace

TEST_F(TransferWorkerTest, AKeyTheKeyboardCannotTakeIsRefusedWithNothingSent) {
    struct Case {
        const char* name;
        int32_t layer;
        int32_t key;
        AssignKind kind;
        int items;
        int32_t playMode;
        RefusalReason reason;
        int64_t value;
        int64_t limit;
    };
    // Each case goes one past a limit, as value against limit, for example 59 combination codes
    // against 58; the play mode case gives 3 for both.
    const Case cases[] = {
        {"play mode 3", 0, 5, AssignKind::Macro, 3, 3, RefusalReason::UnknownMacroPlayMode, 3, 3},
        {"combination of 59", 1, 84, AssignKind::Combo, 59, 0, RefusalReason::TooManyComboCodes, 59, 58},
        {"emulation of 57", 0, 1, AssignKind::Emulation, 57, 0, RefusalReason::TooManyEmulationCodes, 57, 56},
        {"macro of 65536 steps", 1, 2, AssignKind::Macro, 65536, 0, RefusalReason::MacroTooLong, 65536,
         65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useKeyboard("");
        // The keyboard holds the defaults; a refused write must leave every one of them.
        ASSERT_EQ(run(TransferMode::WriteKeys).posts.back(), (Post{WM_TRANSFER_DONE, 0}));
        // The key records left by the default write are the baseline that a refused write must
        // leave unchanged.
        std::vector<std::vector<VirtualKeyboardControl::Payload>> before;
        for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
            before.push_back(keyboard->keyRecords(slot));
        // Logging starts only now, so an empty log proves the refused write sent nothing.
        keyboard->setReportLog(true);

        const int32_t slot = AppState::slotIndex(c.key, c.layer);
        fillList(state, slot, c.kind, c.items);
        state.comboKeys[slot].PlayMode = c.playMode;
        KeyRefusal refusal;
        RecordingWindow window;
        TransferWaits waits;
        waits.pause = [this](std::chrono::milliseconds ms) { pauses.push_back(ms); };
        EXPECT_EQ(runTransfer(TransferMode::WriteKeys, state, window, waits, &refusal),
                  TransferStep::Refused);
        // The refusal names the layer, key, reason, value and limit of the first key found.
        EXPECT_EQ(refusal, (KeyRefusal{c.layer, c.key, c.reason, c.value, c.limit}));
        EXPECT_THAT(keyboard->reportLog(), IsEmpty());
        for (int s = 0; s < tovik::kKeyboardSlotCount; ++s)
            EXPECT_EQ(keyboard->keyRecords(s), before[static_cast<std::size_t>(s)]) << "slot " << s;

        // The worker ends such a transfer as refused, not as a connection fault.
        const RecordingWindow worker = run(TransferMode::WriteKeys);
        ASSERT_FALSE(worker.posts.empty());
        EXPECT_EQ(worker.posts.back(), (Post{WM_TRANSFER_DONE, kTransferRefused}));
    }
}

TEST_F(TransferWorkerTest, KeysAtTheKeyboardsLimitsAreSent) {
    useKeyboard("");
    // Each list sits exactly at its limit: 58 combination codes, 56 emulation codes, and a macro
    // with play mode 2.
    fillList(state, AppState::slotIndex(3, 0), AssignKind::Combo, 58);
    fillList(state, AppState::slotIndex(4, 0), AssignKind::Emulation, 56);
    fillList(state, AppState::slotIndex(5, 1), AssignKind::Macro, 10);
    state.comboKeys[AppState::slotIndex(5, 1)].PlayMode = 2;
    // No refusal is found, so the write below goes out and ends with 0.
    EXPECT_EQ(findKeyRefusal(state), std::nullopt);
    const RecordingWindow window = run(TransferMode::WriteKeys);
    ASSERT_FALSE(window.posts.empty());
    EXPECT_EQ(window.posts.back(), (Post{WM_TRANSFER_DONE, 0}));
}
