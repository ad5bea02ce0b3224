/*
 * Tests CLumarHWI, the holder of a two-layer key table and of the keyboard's light area, against a
 * virtual keyboard that logs every report it sees. Each test gets a freshly selected virtual
 * keyboard from SetUp, and TearDown closes the device and goes back to the hidapi backend, so no
 * state carries between tests. Most tests open with __createDev, fill the table through
 * setKeyConfiguration, and then check the logged payloads through written() or read arrays back
 * through get(). Option strings passed to select, such as "fail-write-after=N" or
 * "no-reply-after=N", make the virtual keyboard misbehave at a chosen point.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Discovery.h"
#include "ScriptedTransport.h"
#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"

using namespace tovik::hwi;
using namespace tovik::hwi::test;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Capacity of the array handed to getKeyConfiguration, well above the 32773 elements of the
// longest macro accepted below, so a tested read is never refused for size.
constexpr std::size_t kArrayCapacity = 65536;

// Runs CLumarHWI against a fresh virtual keyboard that logs every report.
class LumarHWITest : public ::testing::Test {
protected:
    // An empty option string gives a virtual keyboard with default behaviour.
    void SetUp() override { select(""); }
    void TearDown() override {
        // Closing comes before SelectHidapi so that no open device outlives its virtual keyboard
        // and later tests start from the hidapi backend.
        hwi.__closeDev();
        SelectHidapi();
    }

    void select(const std::string& options) {
        // A second __createDev keeps an already open device (see OpeningTwice), so without this
        // close a reselect would leave hwi talking to the previous keyboard.
        hwi.__closeDev();
        std::string error;
        // ASSERT inside a void helper only returns from select, so a failing selection also stops
        // at the null check below rather than dereferencing keyboard.
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        keyboard = CurrentVirtualKeyboard();
        ASSERT_NE(keyboard, nullptr);
        // Logging must be on before anything is sent, or written() would miss the first reports.
        keyboard->setReportLog(true);
    }

    // Payloads written to the keyboard since the log was last cleared.
    std::vector<Payload> written() const {
        // Only reports marked as written count, since reads are logged too; byte 0 of each 65-byte
        // report is the report identifier, which must be 0, and the remaining 64 bytes form the
        // payload, so payload indices run one below report byte positions.
        std::vector<Payload> payloads;
        for (const VirtualReport& r : keyboard->reportLog()) {
            if (!r.written) continue;
            EXPECT_EQ(r.bytes[0], 0) << "report identifier";
            Payload p{};
            std::copy(r.bytes.begin() + 1, r.bytes.end(), p.begin());
            payloads.push_back(p);
        }
        return payloads;
    }

    // Fills the array with the sentinel -7 and cuts at its first occurrence, so the result is
    // exactly what getKeyConfiguration wrote, provided no stored array contains -7.
    std::vector<int32_t> get(int layer, int key) const {
        std::vector<int32_t> array(kArrayCapacity, -7);
        EXPECT_TRUE(hwi.getKeyConfiguration(layer, key, array));
        const auto end = std::find(array.begin(), array.end(), -7);
        return {array.begin(), end};
    }

    // The object under test, reused across select calls within one test.
    CLumarHWI hwi;
    // Control handle of the currently selected virtual keyboard, replaced by every select.
    std::shared_ptr<VirtualKeyboardControl> keyboard;
};

// Writes the table, closes, opens again and reads it back from the keyboard.
void roundTrip(CLumarHWI& hwi) {
    // Closing discards the table (see OpeningTwice), so whatever get returns after this helper can
    // only have come back from the keyboard through the read.
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
    hwi.__closeDev();
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.readKeyDefinationFromDev(nullptr));
}

} // namespace

// Without __createDev every device call fails and touches none of its outputs: the arrays keep
// their 9s, the version text stays put, no progress is posted and the keyboard sees no report.
TEST_F(LumarHWITest, MembersThatNeedTheDeviceFailWithoutIt) {
    const std::vector<int32_t> normal = {0, 1, 4};
    std::vector<int32_t> array(kArrayCapacity, 9);
    std::vector<int32_t> light(252, 9);
    std::string version = "unchanged";
    RecordingWindow window;

    EXPECT_FALSE(hwi.isOpen());
    EXPECT_FALSE(hwi.prepare());
    EXPECT_FALSE(hwi.setKeyConfiguration(0, 1, normal));
    EXPECT_FALSE(hwi.getKeyConfiguration(0, 1, array));
    EXPECT_FALSE(hwi.setKeyboardLightArea(light));
    EXPECT_FALSE(hwi.getKeyboardLightArea(light));
    EXPECT_FALSE(hwi.writeKeyConfigurationToDev(&window));
    EXPECT_FALSE(hwi.readKeyDefinationFromDev(&window));
    EXPECT_FALSE(hwi.readKeyLightFromDev());
    EXPECT_EQ(hwi.WriteFirmwareToKeyboard(":00000001FF\r\n", &window).error, FirmwareError::NoDevice);
    EXPECT_FALSE(hwi.ReadKeyboardVersion(version));
    EXPECT_EQ(version, "unchanged");
    EXPECT_EQ(hwi.getHardwareVersion(), "");
    EXPECT_THAT(array, Each(9));
    EXPECT_THAT(light, Each(9));
    EXPECT_TRUE(window.posts.empty());
    EXPECT_EQ(keyboard->reportCount(), 0u);
}

// A second open succeeds without reopening, so the stored key 0:1 survives; after a close and
// reopen the same slot reads {0, 0}, the form of an empty key.
TEST_F(LumarHWITest, OpeningTwiceOpensOnceAndClosingDiscardsTheTable) {
    ASSERT_TRUE(hwi.__createDev());
    EXPECT_EQ(hwi.lastOpenError(), OpenError::None);
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 1, std::vector<int32_t>{0, 1, 4}));
    EXPECT_TRUE(hwi.__createDev());
    EXPECT_THAT(get(0, 1), ElementsAre(0, 1, 4)) << "the second open kept the open device";
    EXPECT_TRUE(hwi.__closeDev());
    EXPECT_FALSE(hwi.isOpen());
    ASSERT_TRUE(hwi.__createDev());
    EXPECT_THAT(get(0, 1), ElementsAre(0, 0));
    EXPECT_TRUE(hwi.DetectDevice());
    EXPECT_EQ(hwi.DetectDeviceType(), 1);
}

// An unplugged keyboard yields NotFound; the backend below then lists a matching keyboard but
// refuses to open it, and each refusal reason must reach lastOpenError unchanged.
TEST_F(LumarHWITest, OpeningReportsWhyTheKeyboardCannotBeUsed) {
    keyboard->setPlugged(false);
    EXPECT_FALSE(hwi.__createDev());
    EXPECT_EQ(hwi.lastOpenError(), OpenError::NotFound);
    EXPECT_FALSE(hwi.isOpen());
    EXPECT_FALSE(hwi.DetectDevice());

    // A keyboard that is listed but cannot be opened.
    struct RefusingBackend : HidBackend {
        OpenError reason;
        explicit RefusingBackend(OpenError r) : reason(r) {}
        // Path, vendor, product and interface number; product 0x4021 maps to type 2, so
        // DetectDeviceType reports 2 from the list even though opening fails.
        std::vector<HidInterfaceInfo> enumerate() override { return {{"fake:1", 0x0483, 0x4021, 1}}; }
        std::unique_ptr<HidTransport> open(const std::string&, OpenError& error) override {
            error = reason;
            return nullptr;
        }
    };
    for (OpenError reason : {OpenError::PermissionDenied, OpenError::Busy, OpenError::Other}) {
        useBackend(std::make_shared<RefusingBackend>(reason));
        EXPECT_FALSE(hwi.__createDev());
        EXPECT_EQ(hwi.lastOpenError(), reason);
        EXPECT_FALSE(hwi.isOpen());
        EXPECT_EQ(hwi.DetectDeviceType(), 2);
    }

    // Selecting a virtual keyboard again replaces the refusing backend, so opening succeeds and
    // the last error resets to None.
    select("");
    EXPECT_TRUE(hwi.__createDev());
    EXPECT_EQ(hwi.lastOpenError(), OpenError::None);
}

// Sent reports are one 0xF1 payload, 168 key records (2 layers of 84 keys) and a final 0xF6
// payload, 170 in all; the record for layer 1 key 84 sits at index 84 + 84 = 168 with bytes 0x02
// 0x54 (84) and an empty type and count, and progress is posted once per key record, from 0 to
// 167.
TEST_F(LumarHWITest, EmptyTableWritesOneHundredSeventyReports) {
    ASSERT_TRUE(hwi.__createDev());
    RecordingWindow window;
    ASSERT_TRUE(hwi.prepare());
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(&window));
    const auto payloads = written();
    ASSERT_EQ(payloads.size(), 170u);
    EXPECT_EQ(payloads[0], payload({0x00, 0xF1}));
    EXPECT_EQ(payloads[168], payload({0x00, 0xF0, 0x02, 0x54, 0x00, 0x00}));
    EXPECT_EQ(payloads[169][1], 0xF6);
    EXPECT_EQ(window.progress().size(), 168u);
    EXPECT_EQ(window.progress().back(), 167u);
}

// {0, 2, 224, 6} is kind 0 with two codes; it becomes record 0x01 0x05, type 0x00, count 0x02,
// codes 0xE0 and 0x06 at payload index 5, and the keyboard files it under slot 4, that is layer *
// 84 + key - 1.
TEST_F(LumarHWITest, NormalArrayBecomesItsKeyRecord) {
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 5, std::vector<int32_t>{0, 2, 224, 6}));
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
    const auto payloads = written();
    ASSERT_EQ(payloads.size(), 170u);
    EXPECT_EQ(payloads[5], payload({0x00, 0xF0, 0x01, 0x05, 0x00, 0x02, 0xE0, 0x06}));
    EXPECT_THAT(keyboard->keyRecords(4), ElementsAre(payloads[5]));
}

// Macro arrays read kind 2, play mode, cycles, step-delay flag, interval, step count, then the
// codes, with a delay between each two codes when the flag is 1; i % 2 alternates layers and keys
// start at 10.
TEST_F(LumarHWITest, ArraysComeBackUnchangedFromTheTableAndFromTheKeyboard) {
    const std::vector<std::vector<int32_t>> arrays = {
        {2, 1, 0, 1, 0, 3, 0x10, 50, 0x11, 60, 0x12}, // play mode 1 with step delays
        {2, 0, 5, 0, 100, 2, 0x20, 0x21},             // no step delays, cycles 5, interval 100
        {2, 2, 0, 1, 0, 1, 0x30},                     // one step: no delay at all
        {0, 2, 224, 6},
        {0, 0},
        {1, 300, 2, 4, 5},
    };
    ASSERT_TRUE(hwi.__createDev());
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        ASSERT_TRUE(hwi.setKeyConfiguration(static_cast<int>(i % 2), static_cast<int>(10 + i), arrays[i]))
            << i;
        EXPECT_EQ(get(static_cast<int>(i % 2), static_cast<int>(10 + i)), arrays[i]) << i;
    }
    // The play mode travels in the type byte: 2 + mode.
    const auto stored = keyboard->keyRecords(9);
    EXPECT_TRUE(stored.empty()) << "nothing is sent before the write";
    roundTrip(hwi);
    // Play mode 1 of the first array gives type byte 2 + 1 = 3; slot 94 is layer 1 key 11, whose
    // mode 0 gives 2.
    EXPECT_EQ(keyboard->keyRecords(9).at(0)[4], 3);
    EXPECT_EQ(keyboard->keyRecords(84 + 10).at(0)[4], 2);
    for (std::size_t i = 0; i < arrays.size(); ++i)
        EXPECT_EQ(get(static_cast<int>(i % 2), static_cast<int>(10 + i)), arrays[i]) << i;
}

// prepare empties all 168 slots to {0, 0}, whatever they held before.
TEST_F(LumarHWITest, PrepareEmptiesEverySlot) {
    ASSERT_TRUE(hwi.__createDev());
    for (int key = 1; key <= 84; ++key) {
        ASSERT_TRUE(hwi.setKeyConfiguration(0, key, std::vector<int32_t>{0, 1, key}));
        ASSERT_TRUE(hwi.setKeyConfiguration(1, key, std::vector<int32_t>{1, 10, 1, key}));
    }
    ASSERT_TRUE(hwi.prepare());
    for (int layer = 0; layer < 2; ++layer)
        for (int key = 1; key <= 84; ++key)
            EXPECT_THAT(get(layer, key), ElementsAre(0, 0)) << layer << ":" << key;
}

// Each refused array must leave slot 0:3 with its earlier value {0, 1, 44}, showing that
// validation happens before the table is touched.
TEST_F(LumarHWITest, ArraysOutsideTheFormatAreRefusedAndLeaveTheSlot) {
    struct Case {
        const char* what;
        int layer;
        int key;
        std::vector<int32_t> array;
    };
    // 16385 steps with delays need 6 + 16385 codes + 16384 delays = 6 + 2 * 16385 - 1 elements;
    // the code is 16385 and the resize fills the rest with 1.
    std::vector<int32_t> longestMacro = {2, 0, 0, 1, 0, 16385};
    longestMacro.resize(6 + 2 * 16385 - 1, 1);
    const Case cases[] = {
        {"no elements", 0, 3, {}},
        {"unknown kind", 0, 3, {3, 0}},
        {"negative kind", 0, 3, {-1, 0}},
        {"normal without count", 0, 3, {0}},
        {"normal shorter than its count", 0, 3, {0, 3, 4, 5}},
        {"normal negative count", 0, 3, {0, -1}},
        {"normal more than a packet holds", 0, 3,
         [] {
             // Count 59 with all 59 codes present, so only the count's size causes the refusal.
             std::vector<int32_t> a{0, 59};
             a.resize(61, 4);
             return a;
         }()},
        {"continuous without count", 0, 3, {1, 300}},
        {"continuous shorter than its count", 0, 3, {1, 300, 2, 4}},
        {"continuous more than a packet holds", 0, 3,
         [] {
             // Continuous kind with count 57 and all 57 codes present behind its three header
             // elements.
             std::vector<int32_t> a{1, 0, 57};
             a.resize(60, 4);
             return a;
         }()},
        {"macro without step count", 0, 3, {2, 0, 0, 1, 0}},
        {"macro play mode 3", 0, 3, {2, 3, 0, 0, 0, 1, 4}},
        {"macro play mode -1", 0, 3, {2, -1, 0, 0, 0, 1, 4}},
        {"macro step flag 2", 0, 3, {2, 0, 0, 2, 0, 1, 4}},
        {"macro negative steps", 0, 3, {2, 0, 0, 0, 0, -1}},
        {"macro missing its last code", 0, 3, {2, 1, 0, 1, 0, 3, 4, 50, 5, 60}},
        {"macro stream longer than its length field", 0, 3, longestMacro},
        {"layer 2", 2, 3, {0, 0}},
        {"layer -1", -1, 3, {0, 0}},
        {"key 0", 0, 0, {0, 0}},
        {"key 85", 0, 85, {0, 0}},
    };
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 3, std::vector<int32_t>{0, 1, 44}));
    for (const Case& c : cases) {
        EXPECT_FALSE(hwi.setKeyConfiguration(c.layer, c.key, c.array)) << c.what;
        EXPECT_THAT(get(0, 3), ElementsAre(0, 1, 44)) << c.what;
    }
    // Dropping one code and one delay and lowering the count to 16384 leaves the largest macro
    // that setKeyConfiguration accepts.
    longestMacro.pop_back();
    longestMacro.pop_back();
    longestMacro[5] = 16384; // 4 * 16384 - 3 stream bytes: the longest that fits
    EXPECT_TRUE(hwi.setKeyConfiguration(0, 3, longestMacro));
}

// getKeyConfiguration refuses a definition longer than the caller's array and leaves it untouched:
// the 11-element macro fails with 10 entries and fits exactly in 11.
TEST_F(LumarHWITest, DefinitionThatDoesNotFitTheCallersArrayIsNotWritten) {
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.setKeyConfiguration(1, 84, std::vector<int32_t>{2, 1, 0, 1, 0, 3, 1, 50, 2, 60, 3}));
    std::vector<int32_t> small(10, -1);
    EXPECT_FALSE(hwi.getKeyConfiguration(1, 84, small));
    EXPECT_THAT(small, Each(-1));
    std::vector<int32_t> exact(11, -1);
    EXPECT_TRUE(hwi.getKeyConfiguration(1, 84, exact));
    std::vector<int32_t> one(1, -1);
    EXPECT_FALSE(hwi.getKeyConfiguration(0, 1, one)) << "an empty key needs two entries";
    EXPECT_FALSE(hwi.getKeyConfiguration(2, 1, exact));
}

// A macro with zero steps is kept in the table as given but goes out as type 0, count 0, the same
// record as an empty key.
TEST_F(LumarHWITest, EmptyMacroIsSentAsAnEmptyKey) {
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 7, std::vector<int32_t>{2, 0, 1, 1, 0, 0}));
    EXPECT_THAT(get(0, 7), ElementsAre(2, 0, 1, 1, 0, 0));
    ASSERT_TRUE(hwi.writeKeyConfigurationToDev(nullptr));
    const auto payloads = written();
    ASSERT_EQ(payloads.size(), 170u);
    EXPECT_EQ(payloads[7], payload({0x00, 0xF0, 0x01, 0x07, 0x00, 0x00}));
}

// Values above 255 keep only their low byte (256 becomes 0, 257 becomes 1); the 252 entries go out
// in seven reports whose bytes the checks on payload 5 pin down.
TEST_F(LumarHWITest, LightAreaKeepsTheLowBitsAndGoesOutInSevenReports) {
    ASSERT_TRUE(hwi.__createDev());
    std::vector<int32_t> light(252);
    std::iota(light.begin(), light.end(), 0);
    light[0] = 256;
    light[1] = 257;
    ASSERT_TRUE(hwi.setKeyboardLightArea(light));
    const auto payloads = written();
    ASSERT_EQ(payloads.size(), 7u);
    EXPECT_EQ(payloads[5][2], 8);
    EXPECT_EQ(payloads[5][3], 244);
    EXPECT_EQ(keyboard->lightArea()[0], 0);
    EXPECT_EQ(keyboard->lightArea()[1], 1);
    EXPECT_EQ(keyboard->lightArea()[251], 251);

    std::vector<int32_t> back(252, -1);
    ASSERT_TRUE(hwi.getKeyboardLightArea(back));
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 1);
    EXPECT_EQ(back[200], 200);

    // An area of 251 entries is refused in both directions and sends nothing beyond the earlier
    // seven reports.
    std::vector<int32_t> shortArea(251, 0);
    EXPECT_FALSE(hwi.setKeyboardLightArea(shortArea));
    EXPECT_FALSE(hwi.getKeyboardLightArea(shortArea));
    EXPECT_EQ(written().size(), 7u) << "a refused area sends nothing";
}

TEST_F(LumarHWITest, LightReadBringsBackWhatTheKeyboardHolds) {
    // The keyboard is preloaded with 255 - i, so each entry differs from its index and from the
    // zero default.
    std::array<uint8_t, 252> area{};
    for (std::size_t i = 0; i < area.size(); ++i)
        area[i] = static_cast<uint8_t>(255 - i);
    keyboard->setLightArea(area);
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.readKeyLightFromDev());
    std::vector<int32_t> back(252, -1);
    ASSERT_TRUE(hwi.getKeyboardLightArea(back));
    EXPECT_THAT(back, ElementsAreArray(area));
    // The light read starts with a 0xE2 request.
    EXPECT_EQ(written().at(0), payload({0x00, 0xE2}));
}

TEST_F(LumarHWITest, TransfersReportAKeyboardThatFailsOrFallsSilent) {
    struct Case {
        const char* options;
        bool (*run)(CLumarHWI&);
    };
    const std::vector<int32_t> light(252, 1);
    // The run members are plain function pointers, so the lambdas cannot capture; a static pointer
    // gives them access to light.
    static const std::vector<int32_t>* lightArray = &light;
    // Writes fail part-way through or at the last report (169 of the 170 key reports, 6 of the 7
    // light reports), replies stop, or the keyboard goes away mid-transfer; every transfer must
    // report failure.
    const Case cases[] = {
        {"fail-write-after=100", [](CLumarHWI& h) { return h.writeKeyConfigurationToDev(nullptr); }},
        {"fail-write-after=169", [](CLumarHWI& h) { return h.writeKeyConfigurationToDev(nullptr); }},
        {"fail-write-after=3", [](CLumarHWI& h) { return h.setKeyboardLightArea(*lightArray); }},
        {"fail-write-after=6", [](CLumarHWI& h) { return h.setKeyboardLightArea(*lightArray); }},
        {"no-reply-after=1", [](CLumarHWI& h) { return h.readKeyDefinationFromDev(nullptr); }},
        {"no-reply-after=3", [](CLumarHWI& h) { return h.readKeyLightFromDev(); }},
        {"unplug-after=50", [](CLumarHWI& h) { return h.writeKeyConfigurationToDev(nullptr); }},
    };
    for (const Case& c : cases) {
        select(c.options);
        ASSERT_TRUE(hwi.__createDev()) << c.options;
        EXPECT_FALSE(c.run(hwi)) << c.options;
    }
}

TEST_F(LumarHWITest, RecordsOutsideTheFormatFromTheKeyboardAreSkipped) {
    // With malformed records from the keyboard the read still succeeds, posts nothing to the
    // window, and slot 0:1 keeps the value set before it.
    select("bad-records=1");
    ASSERT_TRUE(hwi.__createDev());
    ASSERT_TRUE(hwi.setKeyConfiguration(0, 1, std::vector<int32_t>{0, 1, 9}));
    RecordingWindow window;
    ASSERT_TRUE(hwi.readKeyDefinationFromDev(&window));
    EXPECT_TRUE(window.posts.empty());
    EXPECT_THAT(get(0, 1), ElementsAre(0, 1, 9));
}

TEST_F(LumarHWITest, VersionTextComesFromTheKeyboard) {
    // The version request is 0xF9; with no reply the read fails and leaves the caller's text as it
    // was.
    select("version=V2.34");
    ASSERT_TRUE(hwi.__createDev());
    std::string text;
    ASSERT_TRUE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(text, "V2.34");
    EXPECT_EQ(hwi.getHardwareVersion(), "V2.34");
    EXPECT_EQ(written().at(0), payload({0x00, 0xF9}));

    select("version=V2.34,no-reply-after=0");
    ASSERT_TRUE(hwi.__createDev());
    text = "before";
    EXPECT_FALSE(hwi.ReadKeyboardVersion(text));
    EXPECT_EQ(text, "before");
}

// Each Intel HEX line goes out as one report holding ':' (0x3A) followed by the line's hex digits
// as bytes, and progress grows by 50 per record.
TEST_F(LumarHWITest, FirmwareGoesToTheKeyboardRecordByRecord) {
    ASSERT_TRUE(hwi.__createDev());
    RecordingWindow window;
    const std::string text = ":020000040800F2\n:0400000001020304F2\n:00000001FF\n";
    const FirmwareResult result = hwi.WriteFirmwareToKeyboard(text, &window);
    ASSERT_TRUE(result) << static_cast<int>(result.error) << " line " << result.line;
    EXPECT_EQ(result.recordsSent, 3);
    const auto records = keyboard->firmwareRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], payload({0x00, 0x3A, 0x02, 0x00, 0x00, 0x04, 0x08, 0x00, 0xF2}));
    EXPECT_TRUE(keyboard->checkFirmware().ok) << keyboard->checkFirmware().problem;
    EXPECT_THAT(window.progress(), ElementsAre(50, 100, 150));

    keyboard->clearReportLog();
    const FirmwareResult refused =
        hwi.WriteFirmwareToKeyboard(":020000040800F2\n:0400000001020304F3\n", &window);
    EXPECT_EQ(refused.error, FirmwareError::BadChecksum);
    EXPECT_EQ(refused.line, 2);
    EXPECT_TRUE(written().empty());
}
