/*
 * Checks an Intel HEX text and sends its records to the keyboard, one report per record.
 * parseFirmware cuts the text at CR, LF or CR LF and decodes each line with parseLine, stopping at
 * the first fault. Because of this, downloadFirmware sends nothing unless the whole text passed.
 * Progress is scaled so that the last record posts 150.
 */
#include "FirmwareDownload.h"

#include <algorithm>

namespace tovik::hwi {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes one record line; `line` is its 1-based number.
FirmwareResult parseLine(std::string_view text, int line, FirmwareRecord& record) {
    // parseFirmware hands over only non-empty lines, so front() always has a character.
    if (text.front() != ':') return {FirmwareError::NotARecord, line};
    // The limit counts the whole line including the colon.
    if (text.size() > kFirmwareLineLimit) return {FirmwareError::LineTooLong, line};
    const std::string_view digits = text.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hexValue(c) >= 0; }))
        return {FirmwareError::BadHexDigit, line};
    if (digits.size() % 2 != 0) return {FirmwareError::OddDigitCount, line};
    const std::size_t length = digits.size() / 2;
    // Two digits make a byte: ":00000001FF" has 10 digits, so 5 bytes.
    if (length > kFirmwareRecordLimit) return {FirmwareError::RecordTooLong, line};

    record = FirmwareRecord{};
    record.length = length;
    record.line = line;
    unsigned sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        record.bytes[i] = static_cast<uint8_t>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
        sum += record.bytes[i];
    }
    // Byte count, two address bytes, record type, data, checksum.
    constexpr std::size_t kRecordOverhead = 5;
    // The first byte must equal the data length. For ":00000001FF" that is 5 - 5 = 0, and the
    // bytes sum to 0x100, which passes the checksum.
    if (length < kRecordOverhead || record.bytes[0] != length - kRecordOverhead)
        return {FirmwareError::ByteCountMismatch, line};
    if (sum % 256 != 0) return {FirmwareError::BadChecksum, line};
    return {};
}

} // namespace

FirmwareResult parseFirmware(std::string_view text, std::vector<FirmwareRecord>& records) {
    records.clear();
    if (text.empty()) return {FirmwareError::EmptyText, 0};
    // Record type 01 ends the firmware; a file cut off before it is only part of one.
    constexpr uint8_t kEndOfFileType = 0x01;
    bool ended = false;
    std::size_t position = 0;
    for (int line = 1; position < text.size(); ++line) {
        // With no further line end, find returns npos and min clamps it to the text's end.
        const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
        const std::string_view current = text.substr(position, end - position);
        position = end;
        // A CR followed by LF is consumed as one line end.
        if (position < text.size() && text[position] == '\r') ++position;
        if (position < text.size() && text[position] == '\n') ++position;
        if (current.empty()) {
            // Line ends after the last record are no fault; an empty line before more text is.
            if (line == 1) return {FirmwareError::NotARecord, 1};
            if (text.find_first_not_of("\r\n", position) == std::string_view::npos) break;
            return {FirmwareError::EmptyLine, line};
        }
        FirmwareRecord record;
        if (FirmwareResult result = parseLine(current, line, record); !result) return result;
        // This is tested after parseLine, so a malformed line after the end record reports its own
        // fault instead.
        if (ended) return {FirmwareError::AfterEndRecord, line};
        // bytes[3] is the record type.
        ended = record.bytes[3] == kEndOfFileType;
        records.push_back(record);
    }
    // records cannot be empty here: an empty first line returned above, and a non-empty first line
    // was either refused or pushed.
    if (!ended) return {FirmwareError::NoEndRecord, records.back().line};
    return {};
}

FirmwareResult downloadFirmware(CKeyboardUtil& util, std::string_view text, TovikWindow* window) {
    std::vector<FirmwareRecord> records;
    if (FirmwareResult result = parseFirmware(text, records); !result) return result;

    FirmwareResult result;
    const int total = static_cast<int>(records.size());
    int accumulated = 0;
    int lastPosted = 0;
    for (const FirmwareRecord& record : records) {
        std::array<uint8_t, kReportSize> report{};
        // report[0] (report id) and report[1] stay 0, and the record starts at [3], so 62 bytes
        // fill the 65-byte report.
        report[2] = kFirmwareLineMarker;
        std::copy_n(record.bytes.begin(), record.length, report.begin() + 3);
        // recordsSent counts only the reports that went out before this one.
        if (!util.writeReport(report)) return {FirmwareError::WriteFailed, record.line, result.recordsSent};
        ++result.recordsSent;
        accumulated += kFirmwareProgressScale;
        // Integer progress is sent * 150 / total. With 300 records, the first gives 0 and is not
        // posted, and the second gives 1. A value is posted only when it rises, so the last record
        // always posts 150.
        const int progress = accumulated / total;
        if (progress > lastPosted) {
            if (window) window->post(WM_TRANSFER_PROGRESS, static_cast<uintptr_t>(progress), 0);
            lastPosted = progress;
        }
    }
    return result;
}

} // namespace tovik::hwi
