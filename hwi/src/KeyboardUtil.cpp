#include "KeyboardUtil.h"

#include <algorithm>
#include <array>

namespace tovik::hwi {

namespace {

// The version request: payload 00 F9, the reply carries the text in payload bytes 2 to 63.
constexpr uint8_t kVersionRequest = 0xF9;
constexpr std::size_t kVersionTextOffset = 2;

// The keyboard sends its version in an 8-bit code page; its texts are ASCII in practice,
// and Latin-1 keeps any other byte readable instead of producing invalid UTF-8.
std::string latin1ToUtf8(std::span<const uint8_t> bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

} // namespace

CKeyboardUtil::CKeyboardUtil(std::unique_ptr<HidTransport> transport) : handle(std::move(transport)) {}

CKeyboardUtil::~CKeyboardUtil() = default;

bool CKeyboardUtil::writeReport(std::span<const uint8_t> bytes) {
    if (!handle || bytes.size() != kReportSize) return false;
    return handle->write(bytes);
}

bool CKeyboardUtil::readReport(std::span<uint8_t> buffer, int& length, int timeoutMs) {
    if (!handle || length < 0) return false;
    std::array<uint8_t, kReportSize> report{};
    const int got = handle->read(report, timeoutMs);
    if (got <= 0) return false;
    const std::size_t payloadRead = std::min<std::size_t>(static_cast<std::size_t>(got) - 1, kPayloadSize);
    const std::size_t wanted = std::min(static_cast<std::size_t>(length), buffer.size());
    // A short report leaves zeros behind it rather than whatever the buffer held before.
    const std::size_t copied = std::min(wanted, payloadRead);
    std::copy_n(report.begin() + 1, copied, buffer.begin());
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(copied),
              buffer.begin() + static_cast<std::ptrdiff_t>(wanted), uint8_t{0});
    length = std::max(length, static_cast<int>(payloadRead));
    return true;
}

bool CLumarUtil::readVersion(std::string& text) {
    std::array<uint8_t, kReportSize> request{};
    request[2] = kVersionRequest;
    if (!writeReport(request)) return false;

    std::array<uint8_t, kPayloadSize> reply{};
    int length = static_cast<int>(kPayloadSize);
    if (!readReport(reply, length)) return false;

    const auto textBytes = std::span<const uint8_t>(reply).subspan(kVersionTextOffset);
    const auto end = std::find(textBytes.begin(), textBytes.end(), uint8_t{0});
    text = latin1ToUtf8(textBytes.first(static_cast<std::size_t>(end - textBytes.begin())));
    return true;
}

} // namespace tovik::hwi
