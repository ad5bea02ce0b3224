/*
 * Tests a virtual keyboard that stands in for hidapi: once selected, discovery lists it,
 * `openKeyboard` opens a `CLumarUtil` transport to it, and the tests push payloads through that
 * transport and read the replies. A `VirtualKeyboardControl` handle then shows what the keyboard
 * stored: key records per slot, the 252-byte light area, firmware records, a report log and
 * counts. Option strings choose the product id, the version text and a state file, and can make
 * the keyboard refuse writes, fall silent, unplug, send bad records or flood replies after a given
 * number of reports. The selection is global, so the fixture's `TearDown` returns to hidapi after
 * each test. Later tests check that `CLumar` reads back what it writes, and check the option
 * grammar.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Discovery.h"
#include "Lumar.h"
#include "ScriptedTransport.h"
#include "TovikHWI/DeviceSelection.h"
#include "VirtualKeyboard.h"

namespace tovik::hwi {
namespace {

using test::payload;
using Payload = test::Payload;

// `fill` sets every byte, so the result is a payload made entirely of `value`, as the 0xE6
// light-read end marker is.
Payload filled(uint8_t value) {
    Payload p;
    p.fill(value);
    return p;
}

// Closes a key write, after the 0xF1 start and the records. It is 0xF6 throughout except a zero
// first byte, like every other payload the tests send.
Payload endOfKeyWrite() {
    Payload p = filled(0xF6);
    p[0] = 0x00;
    return p;
}

// A macro record of `length` stream bytes: every packet repeats the 11-byte header.
std::vector<Payload> macroPackets(uint8_t layer, uint8_t key, std::size_t length) {
    std::vector<Payload> packets;
    // Each packet takes up to 53 stream bytes after its 11-byte header, which carries the total
    // length as a high byte and a low byte. For example, 54 bytes gives packets at done=0 (53
    // bytes) and done=53 (1 byte), and 120 bytes gives three packets. Each stream byte holds its
    // own index.
    for (std::size_t done = 0; done < length; done += 53) {
        Payload p = payload({0x00, 0xF0, layer, key, 0x02, 0x01, 0x00, 0x00, 0x0A,
                             static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
        for (std::size_t i = 0; i < 53 && done + i < length; ++i)
            p[11 + i] = static_cast<uint8_t>(done + i);
        packets.push_back(p);
    }
    return packets;
}

// The process id in the name gives test processes that run at once different files.
std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tovik-vk-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// Selects a virtual keyboard and talks to it through the transport that discovery opens.
class VirtualKeyboardTest : public ::testing::Test {
protected:
    // Without this, the global virtual keyboard would stay selected for the tests that follow. The
    // selection test below shows that this leaves no current keyboard.
    void TearDown() override { SelectHidapi(); }

    // `why` starts as `Other`, so expecting `None` afterwards proves that `openKeyboard` set it.
    // Selecting again replaces both `keyboard` and `util`.
    void select(const std::string& options = "") {
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        keyboard = CurrentVirtualKeyboard();
        ASSERT_NE(keyboard, nullptr);
        OpenError why = OpenError::Other;
        util = openKeyboard(&why);
        ASSERT_NE(util, nullptr);
        EXPECT_EQ(why, OpenError::None);
    }

    bool send(const Payload& p) {
        test::Report report{};
        // The report is the payload moved up by one byte, with its leading byte left zero. The
        // reply in the report log shows the same layout (00 F6).
        std::copy(p.begin(), p.end(), report.begin() + 1);
        return util->writeReport(report);
    }
    bool sendAll(const std::vector<Payload>& payloads) {
        for (const auto& p : payloads)
            if (!send(p)) return false;
        return true;
    }
    // Every payload the keyboard answers until it has nothing more to say.
    std::vector<Payload> readAll() {
        std::vector<Payload> got;
        Payload p;
        int length = 64;
        // Reads stop at the first failed read, so an empty reply queue ends the list. A keyboard
        // that never stopped answering would never end it.
        while (util->readReport(p, length, 0))
            got.push_back(p);
        return got;
    }

    // `util` is reset before a reselection in the state test, which drops the old transport before
    // the next keyboard is opened.
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::unique_ptr<CLumarUtil> util;
};

TEST_F(VirtualKeyboardTest, FreshKeyboardShowsOneInterfaceAndHoldsNothing) {
    select();
    const auto list = currentBackend().enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path, "virtual:4011");
    EXPECT_EQ(list[0].vendorId, 0x0483);
    EXPECT_EQ(list[0].productId, 0x4011);
    EXPECT_EQ(list[0].interfaceNumber, 1);
    EXPECT_EQ(detectType(), 1);

    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    // An empty keyboard answers the 0xF2 key read with only the end marker.
    EXPECT_EQ(readAll(), std::vector<Payload>{payload({0xF6})});

    ASSERT_TRUE(send(payload({0x00, 0xE2})));
    const auto light = readAll();
    ASSERT_EQ(light.size(), 6u);
    // 4 × 61 + 8 = 252, exactly the light area, and the 0xE6 payload follows it.
    const uint8_t sizes[] = {61, 61, 61, 61, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(light[i], payload({0x00, 0xE0, sizes[i]})) << i;
    EXPECT_EQ(light[5], filled(0xE6));

    std::string version;
    ASSERT_TRUE(util->readVersion(version));
    EXPECT_EQ(version, "V1.00");
    // Reports in both directions are counted: the key read's request and reply (2), the light
    // read's request and six replies (7), and the version exchange (2).
    EXPECT_EQ(keyboard->reportCount(), 2u + 7u + 2u);
}

TEST_F(VirtualKeyboardTest, ProductIdAndVersionOptionsShowInDiscoveryAndTheReply) {
    select("pid=4052,version=K84 2.07");
    EXPECT_EQ(currentBackend().enumerate().at(0).path, "virtual:4052");
    // A product id that discovery does not recognise gives type 0 and no presence.
    EXPECT_EQ(detectType(), 5);
    std::string version;
    ASSERT_TRUE(util->readVersion(version));
    EXPECT_EQ(version, "K84 2.07");

    std::string error;
    ASSERT_TRUE(SelectVirtualKeyboard("pid=5750", error));
    EXPECT_EQ(detectType(), 0);
    EXPECT_FALSE(detectPresence());
}

TEST_F(VirtualKeyboardTest, KeyWriteReplacesSlotsAndReadGivesThemBackInSlotOrder) {
    select();
    keyboard->setReportLog(true);
    const Payload normal = payload({0x00, 0xF0, 0x01, 0x01, 0x00, 0x02, 0x04, 0x05});
    // Slots are numbered layer × 84 + key − 85, so layer 2, key 84 is slot 167 and layer 1, key 1
    // is slot 0.
    const auto macro = macroPackets(2, 84, 54); // two packets, the second holds one stream byte
    ASSERT_EQ(macro.size(), 2u);
    std::vector<Payload> write = {payload({0x00, 0xF1}), normal};
    write.insert(write.end(), macro.begin(), macro.end());
    write.push_back(endOfKeyWrite());
    ASSERT_TRUE(sendAll(write));

    EXPECT_EQ(keyboard->keyRecords(0), std::vector<Payload>{normal});
    EXPECT_EQ(keyboard->keyRecords(167), macro);
    for (int slot = 1; slot < 167; ++slot)
        EXPECT_TRUE(keyboard->keyRecords(slot).empty()) << slot;

    keyboard->clearReportLog();
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    // Replies come in slot order (slot 0, then both packets of slot 167) whatever order they were
    // written in, and end with 0xF6.
    EXPECT_EQ(readAll(), (std::vector<Payload>{normal, macro[0], macro[1], payload({0xF6})}));
    const auto log = keyboard->reportLog();
    // The log holds one written request and four replies. That is why the first entry is written
    // and the last is not.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].written);
    EXPECT_FALSE(log[4].written);
    EXPECT_EQ(log[4].bytes, (test::Report{0x00, 0xF6}));

    // The empty key clears a slot; slots not written keep their records.
    ASSERT_TRUE(
        sendAll({payload({0x00, 0xF1}), payload({0x00, 0xF0, 0x01, 0x01, 0x00, 0x00}), endOfKeyWrite()}));
    // A record with a zero count byte (byte 5) empties its slot rather than being stored.
    EXPECT_TRUE(keyboard->keyRecords(0).empty());
    EXPECT_EQ(keyboard->keyRecords(167), macro);
}

TEST_F(VirtualKeyboardTest, RecordsOutsideTheFormatAreNotStored) {
    select();
    ASSERT_TRUE(sendAll({payload({0x00, 0xF0, 0x03, 0x01, 0x00, 0x01, 0x04}),
                         payload({0x00, 0xF0, 0x01, 0x55, 0x00, 0x01, 0x04}),
                         payload({0x00, 0xF0, 0x01, 0x02, 0x09, 0x01, 0x04})}));
    // The three records are rejected and none is stored: layer 3, key 1 gives slot 168; key byte
    // 0x55 is not kept; type byte 9 is rejected.
    for (int slot = 0; slot < 168; ++slot)
        EXPECT_TRUE(keyboard->keyRecords(slot).empty()) << slot;
    EXPECT_TRUE(keyboard->keyRecords(-1).empty());
    EXPECT_TRUE(keyboard->keyRecords(168).empty());
    const Payload p = payload({0x00, 0xF0});
    EXPECT_FALSE(keyboard->setKeyRecords(168, p));
    // `setKeyRecords` refuses an out-of-range slot and a record one byte shorter than a full
    // payload.
    EXPECT_FALSE(keyboard->setKeyRecords(0, std::span<const uint8_t>(p).first(63)));
}

TEST_F(VirtualKeyboardTest, LightWriteStoresTheAreaAndLightReadSendsItBack) {
    select();
    std::array<uint8_t, 252> area;
    for (std::size_t i = 0; i < area.size(); ++i)
        area[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<Payload> write = {payload({0x00, 0xE1})};
    std::vector<Payload> expectedRead;
    for (std::size_t offset = 0; offset < 252; offset += 61) {
        // The offsets are 0, 61, 122, 183 and 244, so the last chunk holds 252 − 244 = 8 bytes,
        // matching the fresh-keyboard read.
        const std::size_t n = std::min<std::size_t>(61, 252 - offset);
        Payload data = payload({0x00, 0xE0, static_cast<uint8_t>(n)});
        std::copy_n(area.begin() + offset, n, data.begin() + 3);
        write.push_back(data);
        expectedRead.push_back(data);
    }
    write.push_back(filled(0xE6));
    expectedRead.push_back(filled(0xE6));
    ASSERT_TRUE(sendAll(write));
    EXPECT_EQ(keyboard->lightArea(), area);

    ASSERT_TRUE(send(payload({0x00, 0xE2})));
    EXPECT_EQ(readAll(), expectedRead);
}

TEST_F(VirtualKeyboardTest, LightDataRunningPastTheAreaIsCut) {
    select();
    Payload big = filled(0x11);
    big[0] = 0x00;
    big[1] = 0xE0;
    big[2] = 0xFF; // claims more than a payload holds
    ASSERT_TRUE(sendAll({payload({0x00, 0xE1}), big, big, big, big, big, big}));
    const auto area = keyboard->lightArea();
    // Six packets of 0x11 bytes exceed the 252-byte area. Every area byte being 0x11 shows that
    // the count byte 0xFF was cut to the payload's data and to the area's end, and that no header
    // byte got in.
    EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0x11; }));
}

// Intel HEX records as the firmware download sends them: 00 3A, then the record bytes.
Payload firmwareLine(std::initializer_list<uint8_t> record) {
    Payload p = payload({0x00, 0x3A});
    std::copy(record.begin(), record.end(), p.begin() + 2);
    return p;
}

TEST_F(VirtualKeyboardTest, FirmwareRecordsOfTheLastDownloadAreCollectedAndChecked) {
    select();
    // Each Intel HEX checksum is the two's complement of the byte sum. The address record sums to
    // 0x0E, giving 0xF2. The data record sums to 0x18A, whose low byte 0x8A gives 0x76. The end
    // record sums to 1, giving 0xFF.
    const Payload address = firmwareLine({0x02, 0x00, 0x00, 0x04, 0x08, 0x00, 0xF2});
    const Payload data = firmwareLine({0x02, 0x00, 0x10, 0x00, 0xAB, 0xCD, 0x76});
    const Payload end = firmwareLine({0x00, 0x00, 0x00, 0x01, 0xFF});
    ASSERT_TRUE(sendAll({address, data, end}));
    EXPECT_EQ(keyboard->firmwareRecords(), (std::vector<Payload>{address, data, end}));
    auto check = keyboard->checkFirmware();
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.recordCount, 3u);
    // Only the data record's two bytes count as data; the address record's payload does not.
    EXPECT_EQ(check.dataBytes, 2u);

    // Another download after other reports replaces the records; this one is damaged.
    std::string version;
    // A different report between downloads ends the collection, so the next 0x3A lines start a
    // fresh set.
    ASSERT_TRUE(util->readVersion(version));
    const Payload badSum = firmwareLine({0x02, 0x00, 0x10, 0x00, 0xAB, 0xCD, 0x77});
    ASSERT_TRUE(sendAll({badSum, end}));
    EXPECT_EQ(keyboard->firmwareRecords().size(), 2u);
    check = keyboard->checkFirmware();
    EXPECT_FALSE(check.ok);
    // Records are numbered from 1. 0x77 is one more than the correct checksum of 0x76.
    EXPECT_EQ(check.problem, "record 1: checksum does not match");

    ASSERT_TRUE(util->readVersion(version));
    ASSERT_TRUE(sendAll({data}));
    EXPECT_EQ(keyboard->checkFirmware().problem, "no end-of-file record");
    ASSERT_TRUE(util->readVersion(version));
    ASSERT_TRUE(sendAll({firmwareLine({0x3C}), end}));
    // A count byte of 0x3C is 60, which is refused before the checksum is looked at.
    EXPECT_EQ(keyboard->checkFirmware().problem, "record 1: byte count 60 does not fit one report");
}

TEST_F(VirtualKeyboardTest, RefusesWritesAfterNReports) {
    select("fail-write-after=3");
    EXPECT_TRUE(sendAll({payload({0x00, 0xF1}), payload({0x00, 0xF0, 1, 1}), payload({0x00, 0xF0, 1, 2})}));
    EXPECT_FALSE(send(payload({0x00, 0xF0, 1, 3})));
    EXPECT_FALSE(send(endOfKeyWrite()));
    // Refused writes are not counted, so the count stops at the three accepted reports.
    EXPECT_EQ(keyboard->reportCount(), 3u);
}

TEST_F(VirtualKeyboardTest, StopsAnsweringAfterNReportsWithoutWaiting) {
    select("no-reply-after=1");
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    Payload p;
    int length = 64;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(util->readReport(p, length)); // the full time limit, answered at once
    // The one-second bound shows the silent keyboard makes the read fail without sleeping through
    // a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(keyboard->reportCount(), 1u);
}

TEST_F(VirtualKeyboardTest, ReadWithNothingPendingTimesOut) {
    select();
    Payload p;
    int length = 64;
    EXPECT_FALSE(util->readReport(p, length));
    ASSERT_TRUE(send(payload({0x00, 0xF9})));
    EXPECT_TRUE(util->readReport(p, length));
    // One request gets one reply; after it is taken, the queue is empty again.
    EXPECT_FALSE(util->readReport(p, length));
}

TEST_F(VirtualKeyboardTest, UnplugAfterNReportsMakesItVanishAndPluggingBackNeedsANewOpen) {
    select("unplug-after=2");
    std::vector<bool> changes;
    keyboard->setPlugListener([&](bool plugged) { changes.push_back(plugged); });
    EXPECT_TRUE(send(payload({0x00, 0xF9})));
    EXPECT_TRUE(send(payload({0x00, 0xF2})));
    EXPECT_FALSE(keyboard->isPlugged());
    // The listener fires once, with `false`, when the unplug happens.
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_TRUE(currentBackend().enumerate().empty());
    EXPECT_FALSE(detectPresence());
    EXPECT_FALSE(send(payload({0x00, 0xF2})));
    Payload p;
    int length = 64;
    EXPECT_FALSE(util->readReport(p, length));
    OpenError why = OpenError::None;
    EXPECT_EQ(openKeyboard(&why), nullptr);
    // While unplugged, discovery lists nothing, so opening fails with `NotFound` rather than
    // `Other`.
    EXPECT_EQ(why, OpenError::NotFound);

    keyboard->setPlugged(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(detectPresence());
    EXPECT_FALSE(send(payload({0x00, 0xF9}))); // the old handle died with the unplug
    auto fresh = openKeyboard(&why);
    ASSERT_NE(fresh, nullptr);
    std::string version;
    // Plugging back in fires the listener with `true`, but only a newly opened transport can talk
    // to the keyboard.
    EXPECT_TRUE(fresh->readVersion(version));
}

TEST_F(VirtualKeyboardTest, BadRecordsAreSentOnlyWhenAsked) {
    select();
    keyboard->setKeyRecords(3, payload({0x00, 0xF0, 0x01, 0x04, 0x00, 0x01, 0x1E}));
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    // The stored record and the end marker.
    EXPECT_EQ(readAll().size(), 2u);

    select("bad-records=1");
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    const auto got = readAll();
    // This selection has no state file and starts empty, so the four replies are three bad records
    // and the end marker.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_GT(got[0][4], 4); // type outside the format
    // Inverts the slot numbering: layer 1, key 1 → 1 × 84 + 1 − 85 = 0, and layer 2, key 84 → 167.
    auto slotOf = [](const Payload& p) { return p[2] * 84 + p[3] - 85; };
    EXPECT_GT(slotOf(got[1]), 167);
    EXPECT_LT(slotOf(got[2]), 0);
    EXPECT_EQ(got[3], payload({0xF6}));
}

TEST_F(VirtualKeyboardTest, FloodAddsManyRecordsBeforeTheStoredOnes) {
    select("flood=500");
    const Payload stored = payload({0x00, 0xF0, 0x02, 0x01, 0x00, 0x01, 0x04});
    // Layer 2, key 1 is slot 2 × 84 + 1 − 85 = 84.
    keyboard->setKeyRecords(84, stored);
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    const auto got = readAll();
    // 500 flood records, the one stored record, and the end marker.
    ASSERT_EQ(got.size(), 502u);
    for (std::size_t i = 0; i < 500; ++i)
        ASSERT_EQ(got[i][1], 0xF0) << i;
    EXPECT_EQ(got[500], stored);
    EXPECT_EQ(got[501], payload({0xF6}));
}

TEST_F(VirtualKeyboardTest, StateFileKeepsMemoryFromOneRunToTheNext) {
    const std::string state = tempPath("state");
    // Removes any file left by an earlier run, so the first selection starts empty.
    std::filesystem::remove(state);
    select("state=" + state + ",version=V3.01");
    const auto macro = macroPackets(1, 10, 120);
    std::vector<Payload> write = {payload({0x00, 0xF1})};
    write.insert(write.end(), macro.begin(), macro.end());
    write.push_back(endOfKeyWrite());
    ASSERT_TRUE(sendAll(write));
    std::array<uint8_t, 252> area{};
    area[0] = 0xFF;
    area[251] = 0x42;
    keyboard->setLightArea(area); // kept when the next keyboard is selected
    // No `.tmp` file is left behind once the state is saved.
    EXPECT_FALSE(std::filesystem::exists(state + ".tmp"));

    util.reset();
    select("state=" + state);
    // Layer 1, key 10 is slot 9. All three macro packets came back from the file.
    EXPECT_EQ(keyboard->keyRecords(9), macro);
    EXPECT_EQ(keyboard->lightArea(), area);
    // The version came from the file, because this selection gives none. The next selection's
    // `version=` overrides it.
    EXPECT_EQ(keyboard->versionText(), "V3.01");
    ASSERT_TRUE(send(payload({0x00, 0xF2})));
    EXPECT_EQ(readAll().size(), macro.size() + 1);

    select("state=" + state + ",version=V4");
    EXPECT_EQ(keyboard->versionText(), "V4");
    std::filesystem::remove(state);
}

TEST_F(VirtualKeyboardTest, DamagedStateFileIsRefusedAndTheSelectionKept) {
    select("pid=4021");
    const std::string state = tempPath("damaged");
    std::ofstream(state) << "tovik-virtual-keyboard 1\nkey 200 00f0\n";
    std::string error;
    EXPECT_FALSE(SelectVirtualKeyboard("state=" + state, error));
    // Slot 200 is past the last slot (167), and the error names the line that holds it.
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    std::ofstream(state) << "something else\n";
    EXPECT_FALSE(SelectVirtualKeyboard("state=" + state, error));
    EXPECT_NE(error.find("not a virtual keyboard state file"), std::string::npos) << error;
    // Both refusals leave the earlier keyboard in place.
    EXPECT_EQ(CurrentVirtualKeyboard()->productId(), 0x4021);
    std::filesystem::remove(state);
}

// The protocol implementation and the virtual keyboard agree: what one writes the other reads.
TEST_F(VirtualKeyboardTest, KeyboardDefinitionRoundTripsKeysAndLight) {
    select();
    CLumar writer(*util);
    // By the slot numbering, key 5 on layer 1 is slot 4, and the macro (84, 2) is slot 167.
    auto normal = std::make_unique<CNormalKeyDefine>(5, 1);
    normal->codes = {0x04, 0x05, 0x06};
    auto macro = std::make_unique<CMacroKeyDefine>(84, 2, 3);
    macro->hasStepDelays = 1;
    for (int i = 0; i < 20; ++i) { // 77 stream bytes: two packets
        macro->codes.push_back(0x10 + i);
        macro->delays.push_back(i == 19 ? 0 : 100 + i);
    }
    ASSERT_TRUE(writer.setKey(std::move(normal)));
    ASSERT_TRUE(writer.setKey(std::move(macro)));
    for (std::size_t i = 0; i < 252; ++i)
        writer.lightArea()[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(writer.writeKeysToDev(nullptr));
    writer.writeLightToDev();
    EXPECT_EQ(keyboard->keyRecords(4).size(), 1u);
    // 77 stream bytes exceed one packet's 53, so the macro takes two records.
    EXPECT_EQ(keyboard->keyRecords(167).size(), 2u);
    EXPECT_EQ(keyboard->reportCount(), 170u + 1u + 7u);

    CLumar reader(*util);
    ASSERT_TRUE(reader.readKeysFromDev(nullptr));
    ASSERT_TRUE(reader.readLightFromDev());
    EXPECT_EQ(reader.lightArea(), writer.lightArea());
    // `dynamic_cast` checks that each slot came back as the same kind of key that was written.
    const auto* readNormal = dynamic_cast<const CNormalKeyDefine*>(reader.key(4));
    ASSERT_NE(readNormal, nullptr);
    EXPECT_EQ(readNormal->codes, (std::vector<int32_t>{0x04, 0x05, 0x06}));
    const auto* readMacro = dynamic_cast<const CMacroKeyDefine*>(reader.key(167));
    ASSERT_NE(readMacro, nullptr);
    EXPECT_EQ(readMacro->defineType, 3);
    EXPECT_EQ(readMacro->codes, dynamic_cast<const CMacroKeyDefine*>(writer.key(167))->codes);
    EXPECT_EQ(readMacro->delays, dynamic_cast<const CMacroKeyDefine*>(writer.key(167))->delays);
    for (int slot = 0; slot < 168; ++slot) {
        const bool written = slot == 4 || slot == 167;
        // Slots that were not written read back as no key at all, not as empty keys.
        EXPECT_EQ(reader.key(slot) != nullptr, written) << slot;
    }
}

TEST_F(VirtualKeyboardTest, KeyboardDefinitionSkipsBadRecordsAndFailsOnSilence) {
    select("bad-records=1,no-reply-after=6");
    keyboard->setKeyRecords(0, payload({0x00, 0xF0, 0x01, 0x01, 0x00, 0x01, 0x2C}));
    CLumar reader(*util);
    ASSERT_TRUE(reader.readKeysFromDev(nullptr)); // request, 3 bad records, 1 good, the end
    ASSERT_NE(reader.key(0), nullptr);
    // The three bad records are skipped, and only the good slot-0 record of type 0 becomes a key.
    EXPECT_EQ(reader.key(0)->defineType, 0);
    for (int slot = 1; slot < 168; ++slot)
        EXPECT_EQ(reader.key(slot), nullptr) << slot;
    EXPECT_FALSE(reader.readLightFromDev()); // the keyboard has stopped answering
}

struct BadOptions {
    const char* text;
    // Only has to appear somewhere in the error, since the test uses `find`.
    const char* message; // part of the error text
};

class OptionGrammar : public ::testing::TestWithParam<BadOptions> {};

TEST_P(OptionGrammar, BadStringsAreRefusedWithAClearMessage) {
    std::string error;
    EXPECT_FALSE(parseVirtualKeyboardOptions(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Option names are case-sensitive, `pid` is hexadecimal and not zero, and every option may appear
// only once with a nonempty value. Empty items are refused, including one left by a trailing
// comma.
INSTANTIATE_TEST_SUITE_P(
    Refused, OptionGrammar,
    ::testing::Values(BadOptions{"colour=red", "unknown virtual keyboard option \"colour\""},
                      BadOptions{"pid=4011,pid=4021", "\"pid\" is given twice"},
                      BadOptions{"pid", "has no value"}, BadOptions{"pid=xyz", "bad value \"xyz\""},
                      BadOptions{"pid=12345", "hexadecimal"}, BadOptions{"pid=0", "not 0"},
                      BadOptions{"pid=", "bad value \"\""},
                      BadOptions{",pid=4011", "empty virtual keyboard option"},
                      BadOptions{"pid=4011,", "empty"}, BadOptions{"state=", "a file name"},
                      BadOptions{"fail-write-after=-1", "a number of reports"},
                      BadOptions{"unplug-after=1x", "a number of reports"},
                      BadOptions{"no-reply-after=", "a number of reports"},
                      BadOptions{"bad-records=2", "0 or 1"}, BadOptions{"flood=100001", "0 to 100000"},
                      BadOptions{"version=\x01", "printable ASCII"}, BadOptions{"PID=4011", "unknown"}));

TEST(OptionGrammarAccepted, ValuesLandInTheirFields) {
    std::string error;
    auto o = parseVirtualKeyboardOptions("", error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->productId, 0x4011);
    // An absent `fail-write-after` is unset, which is not the same as the explicit 0 checked
    // below.
    EXPECT_FALSE(o->failWriteAfter);
    EXPECT_FALSE(o->wipeOnFlash);

    o = parseVirtualKeyboardOptions(
        "pid=4a5,state=/tmp/kb state,version=V 1=2,fail-write-after=0,no-reply-after=7,"
        "unplug-after=9,bad-records=1,flood=100000,real-timeout=1,wipe-on-flash=1",
        error);
    ASSERT_TRUE(o) << error;
    // `pid` is hexadecimal, so 4a5 is 0x04A5.
    EXPECT_EQ(o->productId, 0x04A5);
    EXPECT_EQ(o->stateFile, "/tmp/kb state");
    // A value runs to the next comma and may hold spaces and further `=` signs: only the first `=`
    // splits the name from the value.
    EXPECT_EQ(o->version, "V 1=2");
    EXPECT_EQ(o->failWriteAfter, 0u);
    EXPECT_EQ(o->noReplyAfter, 7u);
    EXPECT_EQ(o->unplugAfter, 9u);
    EXPECT_TRUE(o->badRecords);
    EXPECT_EQ(o->flood, 100000u);
    EXPECT_TRUE(o->realTimeout);
    EXPECT_TRUE(o->wipeOnFlash);
    EXPECT_FALSE(parseVirtualKeyboardOptions("wipe-on-flash=2", error));
    EXPECT_TRUE(parseVirtualKeyboardOptions("version=" + std::string(62, 'v'), error));
    // The version text takes at most 62 characters.
    EXPECT_FALSE(parseVirtualKeyboardOptions("version=" + std::string(63, 'v'), error));
}

TEST(VirtualKeyboardSelection, BadStringKeepsThePreviousKeyboardAndHidapiClearsIt) {
    std::string error;
    ASSERT_TRUE(SelectVirtualKeyboard("pid=4050", error));
    const auto first = CurrentVirtualKeyboard();
    EXPECT_FALSE(SelectVirtualKeyboard("pid=4050,oops", error));
    EXPECT_FALSE(error.empty());
    // The refused string leaves the same keyboard object selected, not a copy.
    EXPECT_EQ(CurrentVirtualKeyboard(), first);
    SelectHidapi();
    EXPECT_EQ(CurrentVirtualKeyboard(), nullptr);
}

} // namespace
} // namespace tovik::hwi
