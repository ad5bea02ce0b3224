#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TovikHWI/Export.h"
#include "facts/KeyboardFacts.h"

// Which keyboard the library talks to: the real one through hidapi (the default) or the
// virtual keyboard, a software keyboard inside the library that answers like the real one.

// What the firmware records received in the last download look like.
struct VirtualFirmwareCheck {
    bool ok = false;
    std::size_t recordCount = 0;
    std::size_t dataBytes = 0;  // data bytes of the data records
    bool endRecordSeen = false; // the end-of-file record (type 01) arrived
    std::string problem;        // the first fault found, empty when ok
};

// One report seen by the virtual keyboard while its report log is on.
struct VirtualReport {
    bool written = false; // true: sent to the keyboard; false: read from it
    std::array<uint8_t, 65> bytes{};
};

// The virtual keyboard's memory and controls, for tests and for the program's device monitor.
// Safe to use from any thread.
class TOVIKHWI_EXPORT VirtualKeyboardControl {
public:
    static constexpr std::size_t kLightAreaSize = 252;
    static constexpr std::size_t kPayloadSize = 64;
    using Payload = std::array<uint8_t, 64>;

    virtual ~VirtualKeyboardControl() = default;

    virtual uint16_t productId() const = 0;
    // The device path that discovery lists, like "virtual:4011".
    virtual std::string path() const = 0;

    // The stored payloads of a slot of the keyboard's key table (slot = (layer - 1) * kKeyCount + key - 1,
    // below tovik::kKeyboardSlotCount); empty when the slot holds nothing or is outside the table. A macro
    // holds all its packets.
    virtual std::vector<Payload> keyRecords(int slot) const = 0;
    // Stores payloads as the slot's record, as a key write would; false (nothing stored) when
    // the slot is outside the table or the bytes are not whole payloads. Empty clears the slot.
    virtual bool setKeyRecords(int slot, std::span<const uint8_t> payloads) = 0;
    virtual std::array<uint8_t, 252> lightArea() const = 0;
    virtual void setLightArea(const std::array<uint8_t, 252>& area) = 0;
    virtual std::string versionText() const = 0;

    virtual std::vector<Payload> firmwareRecords() const = 0;
    virtual VirtualFirmwareCheck checkFirmware() const = 0;

    // Reports exchanged so far: writes accepted plus reports read.
    virtual uint64_t reportCount() const = 0;
    // Keeps every report exchanged from now on, in order, until turned off.
    virtual void setReportLog(bool on) = 0;
    virtual std::vector<VirtualReport> reportLog() const = 0;
    virtual void clearReportLog() = 0;

    // Unplugging makes the keyboard vanish from discovery and every open transport fail;
    // plugging it back in lets discovery find and open it again.
    virtual bool isPlugged() const = 0;
    virtual void setPlugged(bool plugged) = 0;
    // Called with the new state on every plug change, on the thread that caused it
    // (a worker thread when unplug-after ends a transfer). Empty function to stop.
    virtual void setPlugListener(std::function<void(bool plugged)> listener) = 0;

    // Writes the state file now (a no-op that succeeds when the keyboard has none).
    [[nodiscard]] virtual bool saveState(std::string& error) = 0;
    // Why the last save of the state file failed, or empty when it succeeded; a write's first report
    // empties it too. An end-of-write report whose state could not be saved is refused, so a transfer
    // fails on it and this says why.
    virtual std::string stateError() const = 0;
};

// Uses the virtual keyboard with an option string (its grammar is in the README, "The virtual keyboard"); the
// empty string gives the defaults. False, with the previous selection kept and error set, for a bad string, a
// state file that cannot be read, or a virtual keyboard in use whose unsaved memory cannot be saved.
[[nodiscard]] TOVIKHWI_EXPORT bool SelectVirtualKeyboard(std::string_view options, std::string& error);
// Goes back to the real keyboard through hidapi.
TOVIKHWI_EXPORT void SelectHidapi();
// The virtual keyboard in use, or nothing when hidapi is selected.
TOVIKHWI_EXPORT std::shared_ptr<VirtualKeyboardControl> CurrentVirtualKeyboard();

// Writes every report of the transports opened from now on to a trace file, which is
// replaced. False, with error set and the previous trace kept, when it cannot be created.
[[nodiscard]] TOVIKHWI_EXPORT bool SetReportTrace(const std::string& path, std::string& error);
TOVIKHWI_EXPORT void ClearReportTrace();
// Ends the trace; false, with error set, when a line of it could not be written (a full disk).
[[nodiscard]] TOVIKHWI_EXPORT bool CloseReportTrace(std::string& error);
