/*
 * Tests how key and backlight transfers keep copies of what a virtual keyboard holds, with the
 * keyboard logging the reports written to it. runTransfer is given a TransferCopies record. When
 * the folder has no copy for the keyboard's type, it reads keys and backlight before the write. It
 * saves the result and reports readFirst and any problem back through the same record.
 * KeyboardCopies reads the folder back: list gives copies newest first with their reason, and load
 * and loadLatest fill an AppState. Cases cover pruning to kKept, duplicates, an unwritable folder,
 * a failed first read, and restoring after a firmware download wipes the keyboard.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/FirmwareUpdate.h"
#include "device_ops/KeyboardCopies.h"
#include "device_ops/TransferCopies.h"
#include "device_ops/TransferWorker.h"
#include "model/ConfigurationHistory.h"
#include "tests/support/IntelHex.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/VirtualKeyboardFixture.h"

using namespace tovik;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using tovik::test::RecordingWindow;

// Payload byte 1 of the requests that start a key write, a key read and a backlight read.
constexpr uint8_t kBeginKeyWrite = 0xF1;
constexpr uint8_t kReadKeys = 0xF2;
constexpr uint8_t kReadLight = 0xE2;
constexpr uint8_t kBeginLightWrite = 0xE1;

class KeyboardCopiesTest : public tovik::test::VirtualKeyboardFixture {
protected:
    void SetUp() override {
        // Each test gets its own folder named after the test, so copies left by one test never
        // appear in another test's list or count.
        folder = fs::path(std::getenv("XDG_STATE_HOME")) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() / "keyboards";
        // run() saves into the same folder that newest() and the tests read back through
        // KeyboardCopies.
        copies.folder = folder;
    }

    void useKeyboard(const std::string& options) {
        VirtualKeyboardFixture::useKeyboard(options);
        // The tests list and load copies of type 1, which matches this type.
        state.deviceType = 1;
        state.resetToDefaults();
        // Logging is on from the start so requests() sees every report; tests clear the log where
        // only later requests matter.
        keyboard->setReportLog(true);
    }

    // A configuration that differs from the defaults in a key of each layer and in two colours.
    void change(int32_t variant) {
        // With variant 1 the Caps Lock code is 5, area 1 is {1, 2, 3} and area 84 is {250, 1, 7},
        // the values the tests below check; each variant gives a different configuration.
        state.hwCodes[AppState::slotIndex(47, 0)] = 4 + variant; // Caps Lock
        state.hwCodes[AppState::slotIndex(2, 1)] = 30 + variant; // F1 on the Fn layer
        state.modes[AppState::slotIndex(2, 1)] = static_cast<int32_t>(AssignKind::Single);
        state.areas[1] = {variant, 2, 3};
        state.areas[84] = {250, variant, 7};
    }

    TransferStep run(TransferMode mode, AppState& job) {
        TransferWaits waits;
        // Pauses return at once, so a transfer runs without sleeping.
        waits.pause = [](std::chrono::milliseconds) {};
        // Both are reset so the checks after a run see only what that run reported.
        copies.readFirst = false;
        copies.problem = CopyProblem::None;
        return runTransfer(mode, job, window, waits, nullptr, &copies);
    }

    // Written requests by their payload byte 1 (the byte after the leading 00), in order.
    std::vector<uint8_t> requests() const {
        std::vector<uint8_t> out;
        // Requests whose byte 2 is F0 or E0 are left out, so the expected lists hold only the
        // requests the tests compare.
        for (const auto& r : keyboard->reportLog())
            if (r.written && r.bytes[1] == 0x00 && r.bytes[2] != 0xF0 && r.bytes[2] != 0xE0)
                out.push_back(r.bytes[2]);
        return out;
    }

    std::unique_ptr<AppState> newest(CopyReason expectedReason) {
        // list is newest first, so front() is the copy the latest transfer kept; an empty list
        // fails the test and returns a default AppState that callers can still dereference.
        const auto list = KeyboardCopies(folder).list(1);
        EXPECT_FALSE(list.empty());
        auto loaded = std::make_unique<AppState>();
        if (list.empty()) return loaded;
        EXPECT_EQ(list.front().reason, expectedReason);
        EXPECT_TRUE(KeyboardCopies(folder).load(list.front(), *loaded));
        return loaded;
    }

    fs::path folder;
    TransferCopies copies;
    RecordingWindow window;
};

// What the keyboard holds, as a read gives it.
std::unique_ptr<AppState> readBack(AppState& like) {
    // The read starts from a copy of like, so it begins from the same settings as the state being
    // checked.
    auto read = std::make_unique<AppState>(like);
    RecordingWindow ignored;
    TransferWaits waits;
    waits.pause = [](std::chrono::milliseconds) {};
    // No copies record is passed, so this read leaves no copy behind.
    EXPECT_EQ(runTransfer(TransferMode::ReadKeysAndLight, *read, ignored, waits), TransferStep::None);
    return read;
}

} // namespace

TEST_F(KeyboardCopiesTest, TheFirstWriteKeepsWhatTheKeyboardHeldAndSaysSo) {
    useKeyboard("");
    change(1);
    // Written without copies: the keyboard holds configuration 1 and no copy of it is kept.
    RecordingWindow quiet;
    TransferWaits waits;
    waits.pause = [](std::chrono::milliseconds) {};
    // Both parts go out without copies, so the folder is still empty when the kept write below
    // runs.
    ASSERT_EQ(runTransfer(TransferMode::WriteKeys, state, quiet, waits), TransferStep::None);
    ASSERT_EQ(runTransfer(TransferMode::WriteLight, state, quiet, waits), TransferStep::None);
    const auto held = readBack(state);
    // Cleared so that requests() shows only the kept write's reports.
    keyboard->clearReportLog();

    change(2);
    // No copy of type 1 exists yet, so this write reads first and sets readFirst.
    ASSERT_EQ(run(TransferMode::WriteKeys, state), TransferStep::None);
    EXPECT_TRUE(copies.readFirst);
    EXPECT_EQ(copies.problem, CopyProblem::None);
    // Read the keys, then the backlight, then the write.
    EXPECT_THAT(requests(), ::testing::ElementsAre(kReadKeys, kReadLight, kBeginKeyWrite, 0xF6));
    const auto stage = [](TransferStage s) {
        return tovik::test::PostedMessage{WM_TRANSFER_STAGE, static_cast<uintptr_t>(s)};
    };
    std::vector<tovik::test::PostedMessage> stages;
    // Only transfer-stage posts are compared; progress and done posts are left out.
    for (const auto& p : window.posts)
        if (p.message == WM_TRANSFER_STAGE) stages.push_back(p);
    EXPECT_THAT(stages, ::testing::ElementsAre(stage(TransferStage::ReadBeforeFirstWrite),
                                               stage(TransferStage::Transfer)));

    const auto list = KeyboardCopies(folder).list(1);
    // There are two copies: the read taken before the write and the write's own. The list is
    // newest first, so the older one is at index 1.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].reason, CopyReason::BeforeFirstWrite);
    AppState first;
    ASSERT_TRUE(KeyboardCopies(folder).load(list[1], first));
    EXPECT_TRUE(sameContent(*held, Configuration::of(first))) << "the first copy is what the keyboard held";

    // A keyboard with a copy is written at once.
    keyboard->clearReportLog();
    change(3);
    ASSERT_EQ(run(TransferMode::WriteKeys, state), TransferStep::None);
    // The folder now holds copies of type 1, so no read comes first.
    EXPECT_FALSE(copies.readFirst);
    EXPECT_THAT(requests(), ::testing::ElementsAre(kBeginKeyWrite, 0xF6));
}

TEST_F(KeyboardCopiesTest, WithTheReadTurnedOffTheWriteGoesOutAloneAndIsStillKept) {
    useKeyboard("");
    // Reading first is switched off; the write still saves a copy of its own.
    copies.readBeforeFirstWrite = false;
    change(1);
    ASSERT_EQ(run(TransferMode::WriteLight, state), TransferStep::None);
    EXPECT_FALSE(copies.readFirst);
    EXPECT_THAT(requests(), ::testing::ElementsAre(kBeginLightWrite));
    // Area 84 is {250, 1, 7} from change(1).
    EXPECT_EQ(newest(CopyReason::LightWrite)->areas[84], (BacklightArea{250, 1, 7}));
}

TEST_F(KeyboardCopiesTest, EveryTransferKindLeavesWhatTheKeyboardNowHolds) {
    useKeyboard("");
    copies.readBeforeFirstWrite = false;
    struct Case {
        TransferMode mode;
        CopyReason reason;
        std::optional<TransferMode> behindTheBack; // for a read: how the keyboard was given what it reads
    };
    // Each step moves a part and keeps the rest as the copy before it says; in this order on one keyboard.
    const Case cases[] = {
        {TransferMode::WriteKeysAndLight, CopyReason::Restore, std::nullopt},
        {TransferMode::WriteKeys, CopyReason::KeyWrite, std::nullopt},
        {TransferMode::WriteLight, CopyReason::LightWrite, std::nullopt},
        {TransferMode::ReadKeysAndLight, CopyReason::Read, TransferMode::WriteKeysAndLight},
        {TransferMode::ReadLight, CopyReason::LightRead, TransferMode::WriteLight},
    };
    int32_t variant = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each case uses a new variant, so every copy differs from the one before it.
        change(variant++);
        if (!c.behindTheBack) {
            ASSERT_EQ(run(c.mode, state), TransferStep::None);
        } else {
            // Written without copies, then read starting from another configuration: the copy must show
            // what was read.
            RecordingWindow quiet;
            TransferWaits waits;
            waits.pause = [](std::chrono::milliseconds) {};
            ASSERT_EQ(runTransfer(*c.behindTheBack, state, quiet, waits), TransferStep::None);
            // The job now differs from the keyboard, so a copy that matches the keyboard shows
            // that what was read was saved, not the job's starting content.
            change(variant + 10);
            ASSERT_EQ(run(c.mode, state), TransferStep::None);
        }
        // The newest copy is compared with a fresh read of the keyboard, slot by slot from slot 2
        // and area by area from area 1.
        const auto kept = newest(c.reason);
        const auto now = readBack(state);
        for (int32_t slot = 2; slot < kSlotCount; ++slot) {
            EXPECT_EQ(kept->modes[slot], now->modes[slot]) << slot;
            EXPECT_EQ(kept->hwCodes[slot], now->hwCodes[slot]) << slot;
        }
        for (int32_t a = 1; a < kAreaCount; ++a)
            EXPECT_EQ(kept->areas[a], now->areas[a]) << a;
    }
    // There is one copy per case and none are merged, since each case leaves a different
    // configuration.
    EXPECT_EQ(KeyboardCopies(folder).list(1).size(), std::size(cases));
}

TEST_F(KeyboardCopiesTest, TheSameConfigurationTwiceIsKeptOnce) {
    useKeyboard("");
    copies.readBeforeFirstWrite = false;
    change(1);
    ASSERT_EQ(run(TransferMode::WriteKeysAndLight, state), TransferStep::None);
    // The same content twice: the second save adds no copy.
    ASSERT_EQ(run(TransferMode::WriteKeysAndLight, state), TransferStep::None);
    EXPECT_EQ(KeyboardCopies(folder).list(1).size(), 1u);
}

TEST_F(KeyboardCopiesTest, OnlyTheNewestTwentyAreKept) {
    // No keyboard is used here; the store is called directly with type 3.
    state.buildKeyTables();
    const KeyboardCopies store(folder);
    const auto start = std::chrono::system_clock::now() - 1h;
    for (int32_t i = 0; i < 25; ++i) {
        state.areas[5] = {i, 0, 0};
        // Copy i has area 5 red set to i and a time i seconds after start, so later copies are
        // newer.
        ASSERT_TRUE(store.save(state, 3, CopyReason::KeyWrite, start + std::chrono::seconds(i)).ok);
    }
    const auto list = store.list(3);
    // 25 copies were saved and only kKept remain.
    ASSERT_EQ(list.size(), KeyboardCopies::kKept);
    // list[0] is copy 24 and list[19] is copy 5; copies 0 to 4 are gone.
    for (std::size_t n = 0; n < list.size(); ++n) {
        AppState kept;
        ASSERT_TRUE(store.load(list[n], kept));
        EXPECT_EQ(kept.areas[5].Red, static_cast<int32_t>(24 - n)) << "newest first, the oldest five gone";
    }
    // Times are compared at millisecond resolution, so the stored time need only agree to the
    // millisecond.
    EXPECT_EQ(std::chrono::time_point_cast<std::chrono::milliseconds>(list.front().time),
              std::chrono::time_point_cast<std::chrono::milliseconds>(start + 24s));
    // Nothing else was left in the folder: no temporary files, no other type.
    EXPECT_EQ(std::distance(fs::directory_iterator(store.typeFolder(3)), fs::directory_iterator()), 20);
    EXPECT_EQ(store.types(), std::vector<int32_t>{3});
}

TEST_F(KeyboardCopiesTest, AStateFolderThatCannotBeWrittenIsToldAndTheTransferStillSucceeds) {
    useKeyboard("");
    // A file where the folder should be: nothing can be created under it, whoever runs the test.
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    change(1);
    ASSERT_EQ(run(TransferMode::WriteKeys, state), TransferStep::None);
    // The write still succeeds; the failed save shows only in copies.problem and in detail, which
    // names the folder.
    EXPECT_EQ(copies.problem, CopyProblem::CannotSave);
    EXPECT_THAT(copies.detail, ::testing::HasSubstr(folder.string()));
    const auto now = readBack(state);
    // Caps Lock code 5 is change(1)'s value.
    EXPECT_EQ(now->hwCodes[AppState::slotIndex(47, 0)], 5) << "the keyboard took the write";
}

TEST_F(KeyboardCopiesTest, AFirstReadThatGetsNoAnswerIsToldAndTheWriteGoesOn) {
    useKeyboard("no-reply-after=0");
    change(1);
    ASSERT_EQ(run(TransferMode::WriteLight, state), TransferStep::None);
    EXPECT_TRUE(copies.readFirst);
    // The missed read is reported as FirstReadFailed, yet the write below still went through.
    EXPECT_EQ(copies.problem, CopyProblem::FirstReadFailed);
    EXPECT_EQ(keyboard->lightArea()[0], 1) << "the backlight was written";
    // With nothing read, the kept copy is the job's content, with area 1 as {1, 2, 3} from
    // change(1).
    EXPECT_EQ(newest(CopyReason::LightWrite)->areas[1], (BacklightArea{1, 2, 3}));
}

TEST_F(KeyboardCopiesTest, WipeOnFlashThenRestoreGivesBackTheKeysAndColoursWritten) {
    // With this option the firmware download clears every key record and the backlight, as checked
    // below.
    useKeyboard("wipe-on-flash=1");
    change(1);
    // A macro with steps and a delay is added, so the restore must bring back a list as well as
    // single codes.
    state.modes[AppState::slotIndex(10, 0)] = static_cast<int32_t>(AssignKind::Macro);
    ViewList macro;
    for (const char* step : {"A  ↓↓", "[40 ms]", "A  ↑↑"})
        macro.append(step);
    state.comboKeys[AppState::slotIndex(10, 0)] = macro;
    ASSERT_EQ(run(TransferMode::WriteKeysAndLight, state), TransferStep::None);
    // The raw per-slot records and the light area after the write are the reference the restore
    // must match.
    std::vector<std::vector<VirtualKeyboardControl::Payload>> records;
    for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
        records.push_back(keyboard->keyRecords(slot));
    const auto light = keyboard->lightArea();

    const fs::path hex = folder.parent_path() / "firmware.hex";
    // A small Intel HEX file of two records is enough for the download to report Downloaded.
    std::ofstream(hex, std::ios::binary) << tovik::test::intelHexRecord(0, 0, {1, 2, 3, 4}) << "\r\n"
                                         << tovik::test::intelHexRecord(1, 0, {}) << "\r\n";
    ASSERT_EQ(updateFirmware(device, hex.string(), nullptr).status, FirmwareStatus::Downloaded);
    for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
        EXPECT_TRUE(keyboard->keyRecords(slot).empty()) << "the download wiped the keys";
    EXPECT_EQ(keyboard->lightArea(), (std::array<uint8_t, 252>{}));

    // The job starts from defaults, so the keyboard can only get the written keys back through the
    // loaded copy.
    auto job = std::make_unique<AppState>(state);
    job->resetToDefaults();
    ASSERT_TRUE(KeyboardCopies(folder).loadLatest(1, *job));
    ASSERT_EQ(run(TransferMode::WriteKeysAndLight, *job), TransferStep::None);
    for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
        EXPECT_EQ(keyboard->keyRecords(slot), records[static_cast<std::size_t>(slot)]) << slot;
    EXPECT_EQ(keyboard->lightArea(), light);
}
