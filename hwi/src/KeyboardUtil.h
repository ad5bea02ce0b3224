#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "HidBackend.h"

namespace tovik::hwi {

// Every read from the keyboard gives up after this long, so a keyboard that stops
// answering ends the operation with failure instead of hanging it.
inline constexpr int kReadTimeoutMs = 2000;

// The open keyboard interface: single reports to and from the device.
class CKeyboardUtil {
public:
    explicit CKeyboardUtil(std::unique_ptr<HidTransport> transport);
    virtual ~CKeyboardUtil();
    CKeyboardUtil(const CKeyboardUtil&) = delete;
    CKeyboardUtil& operator=(const CKeyboardUtil&) = delete;

    // Writes one 65-byte report, report identifier first.
    virtual bool writeReport(std::span<const uint8_t> bytes);
    // Reads one input report and copies its payload (the bytes after the report identifier)
    // into `buffer`; `length` is in and out as the keyboard protocol describes. False when
    // the read failed or nothing arrived within timeoutMs.
    virtual bool readReport(std::span<uint8_t> buffer, int& length, int timeoutMs = kReadTimeoutMs);

protected:
    std::unique_ptr<HidTransport> handle;
};

// The transport that discovery creates: adds the firmware version request.
class CLumarUtil : public CKeyboardUtil {
public:
    using CKeyboardUtil::CKeyboardUtil;
    // Asks the keyboard for its firmware version; `text` receives it as UTF-8 (at most 62
    // characters, ending at the first zero byte). False, with `text` unchanged, on failure.
    virtual bool readVersion(std::string& text);
};

} // namespace tovik::hwi
