/*
 * Tests the layers under CLumarHWI: picking the keyboard interface and its type from a HID
 * interface list, opening through a replaceable HidBackend that reports why opening failed, the
 * hidapi backend's errno mapping and file checks, single report reads and writes through
 * CKeyboardUtil and CLumarUtil over a scripted transport, and the report trace file. DiscoveryTest
 * installs a FakeBackend with useBackend before each test and afterwards clears the trace and
 * returns to hidapi, so the global backend and trace settings do not leak between tests.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Discovery.h"
#include "HidapiBackend.h"
#include "KeyboardUtil.h"
#include "ScriptedTransport.h"
#include "TovikHWI/DeviceSelection.h"
#include "TracingTransport.h"

namespace tovik::hwi {
namespace {

using test::payload;
using test::Script;
using test::ScriptedTransport;

// Matching ignores the path, so most cases leave it as "p".
HidInterfaceInfo iface(uint16_t vendor, uint16_t product, int number, std::string path = "p") {
    return HidInterfaceInfo{std::move(path), vendor, product, number};
}

struct MatchCase {
    const char* name;
    std::vector<HidInterfaceInfo> interfaces;
    int chosen; // index that opening and the presence test pick
    int type;   // what the type test says
};

class MatchingRules : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchingRules, ChoosesInterfaceAndType) {
    const auto& c = GetParam();
    EXPECT_EQ(findKeyboardInterface(c.interfaces), c.chosen);
    EXPECT_EQ(typeOfInterfaces(c.interfaces), c.type);
}

// An entry matches only with vendor 0x0483 and an interface number of at least 1; the type comes
// from the product of the first such entry even when it is foreign, while the chosen index is the
// first such entry with a known product, so a foreign product first gives type 0 but index 1.
INSTANTIATE_TEST_SUITE_P(
    FakeLists, MatchingRules,
    ::testing::Values(
        MatchCase{"Empty", {}, -1, 0}, MatchCase{"InterfaceZeroSkipped", {iface(0x0483, 0x4011, 0)}, -1, 0},
        MatchCase{"InterfaceZeroThenKeyboard", {iface(0x0483, 0x4011, 0), iface(0x0483, 0x4052, 1)}, 1, 5},
        MatchCase{"VendorMismatch", {iface(0x0484, 0x4011, 1), iface(0x1483, 0x4011, 1)}, -1, 0},
        MatchCase{"NoInterfaceNumber", {iface(0x0483, 0x4011, -1)}, -1, 0},
        MatchCase{"TwoMatchesLowerIndexWins", {iface(0x0483, 0x4021, 1), iface(0x0483, 0x4011, 1)}, 0, 2},
        MatchCase{
            "ForeignProductFirstDecidesType", {iface(0x0483, 0x5750, 1), iface(0x0483, 0x4011, 1)}, 1, 0},
        MatchCase{"OtherVendorBeforeKeyboard", {iface(0x046d, 0x4011, 1), iface(0x0483, 0x4050, 1)}, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Exactly the five listed products map to types 1 to 5; neighbouring IDs, 0x5750 and 0x5011 all
// give 0.
TEST(KeyboardType, FiveProductsAndNothingElse) {
    const std::pair<uint16_t, int> known[] = {
        {0x4011, 1}, {0x4021, 2}, {0x4050, 3}, {0x4051, 4}, {0x4052, 5}};
    for (auto [product, type] : known)
        EXPECT_EQ(keyboardTypeForProduct(product), type) << std::hex << product;
    for (uint16_t other : {0x0000, 0x4010, 0x4012, 0x5750, 0x4011 + 0x1000})
        EXPECT_EQ(keyboardTypeForProduct(other), 0);
}

// A backend over a fixed interface list that opens one path and says why the others fail.
class FakeBackend : public HidBackend {
public:
    std::vector<HidInterfaceInfo> interfaces;
    std::string openablePath;
    OpenError refusal = OpenError::NotFound;
    // Every path passed to open, in order, so tests can prove which interface was tried or that
    // none was.
    std::vector<std::string> opened;
    // Shared by every transport this backend creates, so replies queued before opening reach the
    // opened keyboard.
    std::shared_ptr<Script> script = std::make_shared<Script>();

    std::vector<HidInterfaceInfo> enumerate() override { return interfaces; }
    // Any path other than openablePath fails with the configured reason; the chosen path always
    // clears the error to None.
    std::unique_ptr<HidTransport> open(const std::string& path, OpenError& error) override {
        opened.push_back(path);
        if (path != openablePath) {
            error = refusal;
            return nullptr;
        }
        error = OpenError::None;
        return std::make_unique<ScriptedTransport>(script);
    }
};

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { useBackend(backend); }
    void TearDown() override {
        ClearReportTrace();
        SelectHidapi();
    }
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
};

// The interface-0 entry at /dev/hidraw4 is skipped and only /dev/hidraw5 is tried, in a single
// open attempt.
TEST_F(DiscoveryTest, ForeignProductFirstGivesTypeZeroButKeyboardIsFoundAndOpened) {
    backend->interfaces = {iface(0x0483, 0x5750, 1, "/dev/hidraw3"), iface(0x0483, 0x4011, 0, "/dev/hidraw4"),
                           iface(0x0483, 0x4011, 1, "/dev/hidraw5")};
    backend->openablePath = "/dev/hidraw5";
    EXPECT_EQ(detectType(), 0);
    EXPECT_TRUE(detectPresence());
    OpenError why = OpenError::Other;
    auto util = openKeyboard(&why);
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(why, OpenError::None);
    EXPECT_EQ(backend->opened, std::vector<std::string>{"/dev/hidraw5"});
}

// Each refusal reason reaches the caller unchanged, while the type (4 for 0x4051) still comes from
// the list alone.
TEST_F(DiscoveryTest, OpenFailureReportsWhy) {
    backend->interfaces = {iface(0x0483, 0x4051, 1, "/dev/hidraw1")};
    for (OpenError reason : {OpenError::PermissionDenied, OpenError::Busy, OpenError::NotFound}) {
        backend->refusal = reason;
        OpenError why = OpenError::None;
        EXPECT_EQ(openKeyboard(&why), nullptr);
        EXPECT_EQ(why, reason);
    }
    EXPECT_EQ(detectType(), 4);
}

// With only an interface-0 entry nothing matches, so the result is NotFound without any open call.
TEST_F(DiscoveryTest, NothingMatchingIsNotFoundWithoutOpening) {
    backend->interfaces = {iface(0x0483, 0x4011, 0, "/dev/hidraw0")};
    OpenError why = OpenError::None;
    EXPECT_EQ(openKeyboard(&why), nullptr);
    EXPECT_EQ(why, OpenError::NotFound);
    EXPECT_FALSE(detectPresence());
    EXPECT_TRUE(backend->opened.empty());
}

// Missing nodes map to NotFound, access errors to PermissionDenied, EBUSY to Busy, and anything
// else, EIO here, to Other.
TEST(HidapiOpen, ErrnoGivesTheReason) {
    const std::pair<int, OpenError> cases[] = {{ENOENT, OpenError::NotFound},
                                               {ENODEV, OpenError::NotFound},
                                               {EACCES, OpenError::PermissionDenied},
                                               {EPERM, OpenError::PermissionDenied},
                                               {EBUSY, OpenError::Busy},
                                               {EIO, OpenError::Other}};
    for (auto [error, reason] : cases)
        EXPECT_EQ(openErrorFromErrno(error), reason) << error;
}

TEST(HidapiOpen, MissingNodeIsNotFoundAndOtherFilesAreRefusedSafely) {
    HidapiBackend hidapi;
    OpenError why = OpenError::None;
    EXPECT_EQ(hidapi.open("/dev/hidraw-that-does-not-exist", why), nullptr);
    EXPECT_EQ(why, OpenError::NotFound);

    // Not a HID device node: refused before it reaches hidapi, which crashes on plain files.
    const auto file = std::filesystem::temp_directory_path() / ("tovik-hidapi-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    EXPECT_EQ(hidapi.open(file.string(), why), nullptr);
    EXPECT_EQ(why, OpenError::Other);
    EXPECT_EQ(hidapi.open("/dev/null", why), nullptr); // a character device, but no HID device
    EXPECT_EQ(why, OpenError::Other);
    std::filesystem::remove(file);
}

// ---- single reports -------------------------------------------------------------------------------

TEST(KeyboardUtil, VersionIsTheTextUpToTheFirstZero) {
    // The reply text stops at its first zero byte, so the trailing 'x' and 'y' are dropped; the
    // request is the report identifier 0 followed by payload 0x00 0xF9, and the read waits
    // kReadTimeoutMs.
    auto script = std::make_shared<Script>();
    script->replies.push_back(payload({0x00, 0xF9, 'V', '2', '.', '1', '3', 0x00, 'x', 'y'}));
    CLumarUtil util(std::make_unique<ScriptedTransport>(script));
    std::string text = "old";
    ASSERT_TRUE(util.readVersion(text));
    EXPECT_EQ(text, "V2.13");
    ASSERT_EQ(script->written.size(), 1u);
    EXPECT_EQ(script->written[0], (test::Report{0x00, 0x00, 0xF9}));
    ASSERT_EQ(script->readTimeouts.size(), 1u);
    EXPECT_EQ(script->readTimeouts[0], kReadTimeoutMs);
}

// Bytes above 0x7F are taken as single characters and encoded as UTF-8: 0xE9 becomes C3 A9 and
// 0xB5 becomes C2 B5; a reply with no zero from byte 2 to byte 63 yields all 62 characters.
TEST(KeyboardUtil, VersionBytesAboveAsciiBecomeUtf8AndAFullReplyGives62Characters) {
    auto script = std::make_shared<Script>();
    script->replies.push_back(payload({0x00, 0xF9, 'v', 0xE9, 0xB5}));
    test::Payload full{};
    std::fill(full.begin() + 2, full.end(), uint8_t{'7'});
    script->replies.push_back(full);
    CLumarUtil util(std::make_unique<ScriptedTransport>(script));
    std::string text;
    ASSERT_TRUE(util.readVersion(text));
    EXPECT_EQ(text, "v\xC3\xA9\xC2\xB5");
    ASSERT_TRUE(util.readVersion(text));
    EXPECT_EQ(text, std::string(62, '7'));
}

TEST(KeyboardUtil, VersionFailuresLeaveTheTextAlone) {
    // The first call writes its request but gets no reply; once writesBeforeFailure is 0 the
    // second request is not written, which leaves written at one entry.
    auto script = std::make_shared<Script>(); // no reply: the read times out
    CLumarUtil util(std::make_unique<ScriptedTransport>(script));
    std::string text = "kept";
    EXPECT_FALSE(util.readVersion(text));
    script->writesBeforeFailure = 0;
    EXPECT_FALSE(util.readVersion(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(script->written.size(), 1u);
}

TEST(KeyboardUtil, WithoutADeviceEveryCallFails) {
    // A null transport makes every call fail instead of dereferencing it.
    CLumarUtil util(nullptr);
    test::Report report{};
    std::array<uint8_t, 64> buffer{};
    int length = 64;
    std::string text;
    EXPECT_FALSE(util.writeReport(report));
    EXPECT_FALSE(util.readReport(buffer, length));
    EXPECT_FALSE(util.readVersion(text));
}

// A transport that hands back a report shorter than 65 bytes.
class ShortTransport : public HidTransport {
public:
    bool write(std::span<const uint8_t>) override { return true; }
    // Returns 3 bytes: report identifier 0 followed by two data bytes.
    int read(std::span<uint8_t> report, int) override {
        report[0] = 0;
        report[1] = 0xAB;
        report[2] = 0xCD;
        return 3;
    }
};

// readReport drops the identifier, copies the two data bytes and zeroes the rest instead of
// leaving the 0x55 fill, and length stays 64; writeReport refuses 64 bytes because a report needs
// its identifier byte as well.
TEST(KeyboardUtil, ShortReportLeavesZerosNotStaleBytesAndWrongSizesAreRefused) {
    CKeyboardUtil util(std::make_unique<ShortTransport>());
    std::array<uint8_t, 64> buffer;
    buffer.fill(0x55);
    int length = 64;
    ASSERT_TRUE(util.readReport(buffer, length));
    EXPECT_EQ(length, 64);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[1], 0xCD);
    EXPECT_TRUE(std::all_of(buffer.begin() + 2, buffer.end(), [](uint8_t b) { return b == 0; }));
    std::array<uint8_t, 64> tooShort{};
    EXPECT_FALSE(util.writeReport(tooShort));
}

// ---- the report trace -----------------------------------------------------------------------------

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    // Reads the trace file line by line, giving an empty list for a missing or empty file.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line is the direction letter, a space and two lowercase hex digits per byte, padded to 65
// bytes: the 5 given bytes plus 60 zeros give 130 digits, and a 3-byte span still gives 6 digits
// plus 124 zeros.
TEST(TraceLine, DirectionThenAllBytesInLowerCaseHex) {
    test::Report report{0x00, 0x00, 0xF0, 0x01, 0xAB};
    const std::string expected = "W 0000f001ab" + std::string(2 * 60, '0');
    EXPECT_EQ(traceLine('W', report), expected);
    EXPECT_EQ(traceLine('R', std::span<const uint8_t>(report).first(3)), "R 0000f0" + std::string(124, '0'));
}

TEST_F(DiscoveryTest, TraceRecordsEveryReportOfAnyBackendAndIsReplacedWhenSetAgain) {
    // Stale content is written first to show that setting the trace truncates the file.
    const auto file = std::filesystem::temp_directory_path() / ("tovik-trace-" + std::to_string(getpid()));
    std::ofstream(file) << "left from an earlier run\n";
    std::string error;
    ASSERT_TRUE(SetReportTrace(file.string(), error)) << error;

    backend->interfaces = {iface(0x0483, 0x4011, 1, "/dev/hidraw7")};
    backend->openablePath = "/dev/hidraw7";
    backend->script->replies.push_back(payload({0x00, 0xF9, 'A', 'b'}));
    auto util = openKeyboard();
    ASSERT_NE(util, nullptr);
    std::string version;
    ASSERT_TRUE(util->readVersion(version));

    // The request shows 3 bytes (0000f9) and 62 zero bytes; the reply shows 5 bytes, where 41 and
    // 62 are 'A' and 'b', and 60 zero bytes.
    const std::string zeros(2 * 62, '0');
    EXPECT_EQ(linesOf(file),
              (std::vector<std::string>{"W 0000f9" + zeros, "R 0000f94162" + std::string(2 * 60, '0')}));

    // Setting the same file again truncates it, so the earlier lines disappear.
    ASSERT_TRUE(SetReportTrace(file.string(), error));
    EXPECT_TRUE(linesOf(file).empty());
    std::filesystem::remove(file);
}

// The refusal message contains the path that could not be created.
TEST(Trace, UncreatableFileIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(SetReportTrace("/nonexistent-dir/trace.txt", error));
    EXPECT_NE(error.find("/nonexistent-dir/trace.txt"), std::string::npos);
}

} // namespace
} // namespace tovik::hwi
