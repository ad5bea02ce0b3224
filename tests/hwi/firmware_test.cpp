/*
 * Tests downloadFirmware, which parses Intel HEX text, sends each record as one report through a
 * CKeyboardUtil over a ScriptedTransport, and posts progress to a RecordingWindow. Each test reads
 * the shared Script to see the exact reports written, and reads the window to see progress, which
 * rises to 150 over the records sent. The refusal tests show the whole text is checked before the
 * first report goes out: any format error leaves nothing written and nothing posted. The result
 * names the error and its line, counted from 1. A failed write stops the download at once, on the
 * line that was not sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "FirmwareDownload.h"
#include "ScriptedTransport.h"
#include "tests/support/IntelHex.h"

using namespace tovik::hwi;
using namespace tovik::hwi::test;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// Builds a data record (type 0x00) from its byte count, a big-endian 16-bit address and dataLength
// bytes of the pattern i * 7 wrapped to 8 bits; intelHexLine turns these bytes into the text line.
// With 57 data bytes the record holds 57 + 5 = 62 bytes, which is the most one report carries.
std::string dataRecord(uint16_t address, std::size_t dataLength) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(dataLength), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address), 0x00};
    for (std::size_t i = 0; i < dataLength; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    return tovik::test::intelHexLine(bytes);
}

// A type 04 record and the end-of-file record; every accepted text below ends with kEnd, because a
// text without it is refused.
const std::string kAddress = ":020000040800F2";
const std::string kEnd = ":00000001FF";

// The fixture's util owns the transport while script stays shared, so tests read the written
// reports and set writesBeforeFailure through script. Members are built in declaration order, so
// script exists before util takes a copy of the pointer.
class FirmwareTest : public ::testing::Test {
protected:
    std::shared_ptr<Script> script = std::make_shared<Script>();
    CKeyboardUtil util{std::make_unique<ScriptedTransport>(script)};
    RecordingWindow window;

    FirmwareResult download(const std::string& text) { return downloadFirmware(util, text, &window); }
};

} // namespace

TEST_F(FirmwareTest, ThreeRecordsSendThreeReportsAndPostFiftyHundredHundredFifty) {
    const std::string text = kAddress + "\r\n" + dataRecord(0x0000, 16) + "\r\n" + kEnd + "\r\n";
    const FirmwareResult result = download(text);
    ASSERT_TRUE(result) << static_cast<int>(result.error) << " line " << result.line;
    EXPECT_EQ(result.recordsSent, 3);
    ASSERT_EQ(script->written.size(), 3u);

    // Report layout: byte 0 is the report identifier, byte 1 is zero, byte 2 is ':' (0x3A), and
    // the decoded record bytes start at byte 3. Three records give progress 150 * n / 3, which is
    // 50, 100 and 150.
    Report address{};
    const uint8_t leading[] = {0x00, 0x00, 0x3A, 0x02, 0x00, 0x00, 0x04, 0x08, 0x00, 0xF2};
    std::copy(std::begin(leading), std::end(leading), address.begin());
    EXPECT_EQ(script->written[0], address);
    EXPECT_THAT(std::vector<uint8_t>(script->written[2].begin(), script->written[2].begin() + 9),
                ElementsAre(0x00, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x01, 0xFF, 0x00));
    // Byte 3 of the data record's report is its byte count, 16. Data byte 15 sits at 3 + 4 header
    // bytes + 15 and holds 15 * 7 = 105.
    EXPECT_EQ(script->written[1][3], 0x10);
    EXPECT_EQ(script->written[1][3 + 4 + 15], 15 * 7);

    EXPECT_THAT(window.progress(), ElementsAre(50, 100, 150));
    EXPECT_THAT(window.posts, Each(::testing::Field(&PostedMessage::lParam, 0)));
}

TEST_F(FirmwareTest, EveryLineEndSendsEveryRecord) {
    const std::string records[] = {kAddress, dataRecord(0x10, 4), kEnd};
    // The texts mix \n, \r and \r\n, and one has no final line end; every text must still give the
    // same three reports.
    const std::string texts[] = {
        records[0] + "\n" + records[1] + "\n" + records[2] + "\n",
        records[0] + "\r" + records[1] + "\r" + records[2] + "\r",
        records[0] + "\r\n" + records[1] + "\n" + records[2], // last line without a line end
        records[0] + "\n" + records[1] + "\r" + records[2] + "\r\n",
    };
    for (const std::string& text : texts) {
        // The script and window are reused across iterations, so both are cleared before each
        // download.
        script->written.clear();
        window.posts.clear();
        EXPECT_TRUE(download(text));
        EXPECT_EQ(script->written.size(), 3u);
        EXPECT_THAT(window.progress(), ElementsAre(50, 100, 150));
    }
}

TEST_F(FirmwareTest, SingleRecordWithoutLineEndIsSent) {
    EXPECT_TRUE(download(kEnd));
    EXPECT_EQ(script->written.size(), 1u);
    EXPECT_THAT(window.progress(), ElementsAre(150));
}

TEST_F(FirmwareTest, LowerCaseDigitsDecodeLikeUpperCase) {
    const std::string upper = dataRecord(0xABCD, 8);
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
    // Address 0xABCD puts letters among the digits, so the lowered line really differs, and both
    // lines must decode to identical reports.
    ASSERT_NE(lower, upper);
    ASSERT_TRUE(download(upper + "\r\n" + lower + "\r\n" + kEnd + "\r\n"));
    ASSERT_EQ(script->written.size(), 3u);
    EXPECT_EQ(script->written[0], script->written[1]);
}

TEST_F(FirmwareTest, AFileCutShortIsRefusedWholeWithItsLine) {
    // An empty line once ended the download there and reported success for part of a file.
    const std::string data = dataRecord(0, 4);
    const struct {
        const char* what;
        std::string text;
        FirmwareError error;
        int line;
    } cases[] = {
        {"empty line before more records", kAddress + "\r\n" + data + "\r\n\r\n" + kEnd + "\r\n",
         FirmwareError::EmptyLine, 3},
        {"empty line before other text", kAddress + "\n\nnot firmware\n", FirmwareError::EmptyLine, 2},
        {"no end-of-file record", kAddress + "\r\n" + data + "\r\n", FirmwareError::NoEndRecord, 2},
        {"no end-of-file record, empty lines after", kAddress + "\n" + data + "\n\n\n",
         FirmwareError::NoEndRecord, 2},
        {"a record after the end", kAddress + "\n" + kEnd + "\n" + data + "\n", FirmwareError::AfterEndRecord,
         3},
    };
    for (const auto& c : cases) {
        const FirmwareResult result = download(c.text);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.line, c.line) << c.what;
        // Nothing is written even when the fault is on the last line, so no record goes out until
        // the whole text has passed.
        EXPECT_TRUE(script->written.empty()) << c.what;
        EXPECT_TRUE(window.posts.empty()) << c.what;
    }
    // Line ends after the end record are no fault.
    ASSERT_TRUE(download(kAddress + "\r\n" + data + "\r\n" + kEnd + "\r\n\r\n\n"));
    EXPECT_EQ(script->written.size(), 3u);
}

TEST_F(FirmwareTest, RecordOfSixtyTwoBytesFillsTheReport) {
    const std::string line = dataRecord(0, 57); // 57 data bytes + 5 = 62
    ASSERT_TRUE(download(line + "\r\n" + kEnd));
    ASSERT_EQ(script->written.size(), 2u);
    // Report byte 3 is the byte count. With 62 record bytes starting at byte 3, the checksum lands
    // at byte 64.
    EXPECT_EQ(script->written[0][3], 57);
    EXPECT_NE(script->written[0][64], 0) << "checksum in the last payload byte";
}

TEST_F(FirmwareTest, TextOutsideTheFormatIsRefusedWithNothingSent) {
    std::string badChecksum = dataRecord(0, 4);
    // Toggles the last checksum digit between '0' and '1', so it differs from the correct digit
    // whatever that digit was.
    badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
    std::string badCount = dataRecord(0, 4);
    // Character 2 is the low digit of the byte count, so "04" becomes "05" and announces five data
    // bytes where only four follow.
    badCount[2] = '5';
    struct Case {
        const char* what;
        std::string text;
        FirmwareError error;
        int line;
    };
    const Case cases[] = {
        {"empty text", "", FirmwareError::EmptyText, 0},
        {"byte-order mark", "\xEF\xBB\xBF" + kAddress + "\r\n", FirmwareError::NotARecord, 1},
        {"blank first line", "\r\n" + kAddress + "\r\n", FirmwareError::NotARecord, 1},
        {"later line not a record", kAddress + "\r\nx" + kEnd + "\r\n", FirmwareError::NotARecord, 2},
        {"not a hex digit", kAddress + "\r\n:00000001FG\r\n", FirmwareError::BadHexDigit, 2},
        {"space in a line", kAddress + " \r\n", FirmwareError::BadHexDigit, 1},
        {"odd digit count", kAddress + "\n" + kEnd + "F\n", FirmwareError::OddDigitCount, 2},
        {"byte count", kAddress + "\n" + kEnd + "\n" + badCount + "\n", FirmwareError::ByteCountMismatch, 3},
        {"too short for a record", ":00FF\n", FirmwareError::ByteCountMismatch, 1},
        {"checksum", kAddress + "\n" + badChecksum + "\n", FirmwareError::BadChecksum, 2},
        {"more than a report holds", dataRecord(0, 58) + "\n", FirmwareError::RecordTooLong, 1},
        {"line too long", kAddress + "\n:" + std::string(999, '0') + "\n", FirmwareError::LineTooLong, 2},
        {"zero byte", kAddress + std::string(1, '\0') + "\n", FirmwareError::BadHexDigit, 1},
    };
    for (const Case& c : cases) {
        script->written.clear();
        window.posts.clear();
        const FirmwareResult result = download(c.text);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.line, c.line) << c.what;
        EXPECT_EQ(result.recordsSent, 0) << c.what;
        EXPECT_TRUE(script->written.empty()) << c.what;
        EXPECT_TRUE(window.posts.empty()) << c.what;
    }
}

TEST_F(FirmwareTest, LongestLineThatFitsTheBufferIsChecked) {
    // 999 characters: ":" and 998 digits, which is too many bytes for one report but not
    // too long for the line buffer.
    const FirmwareResult result = download(":" + std::string(998, '0') + "\n");
    EXPECT_EQ(result.error, FirmwareError::RecordTooLong);
}

TEST_F(FirmwareTest, FailedWriteStopsWithTheLineThatWasNotSent) {
    script->writesBeforeFailure = 1;
    const FirmwareResult result = download(kAddress + "\r\n" + dataRecord(0, 4) + "\r\n" + kEnd + "\r\n");
    EXPECT_EQ(result.error, FirmwareError::WriteFailed);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(result.recordsSent, 1);
    EXPECT_EQ(script->written.size(), 1u);
    EXPECT_THAT(window.progress(), ElementsAre(50));
}

// Seven records give 150 * n / 7 truncated: 21, 42, 64, 85, 107, 128 and 150. The first download
// passes a null window and must still send all seven reports. The second repeats the download with
// the window.
TEST_F(FirmwareTest, ProgressRisesToOneHundredFiftyWithoutWindow) {
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += dataRecord(static_cast<uint16_t>(i * 16), 16) + "\r\n";
    text += kEnd + "\r\n";
    EXPECT_TRUE(downloadFirmware(util, text, nullptr));
    EXPECT_EQ(script->written.size(), 7u);
    ASSERT_TRUE(download(text));
    EXPECT_THAT(window.progress(), ElementsAre(21, 42, 64, 85, 107, 128, 150));
}
