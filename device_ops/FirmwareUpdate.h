#pragma once

#include <optional>
#include <string>

#include "TovikHWI/FirmwareResult.h"

class CLumarHWI;
class TovikWindow;

namespace tovik {

// How a firmware update ended. The values are the firmware window's WM_TRANSFER_DONE statuses.
enum class FirmwareStatus : uintptr_t {
    NoMemory = 0,   // the file could not be held in memory
    Downloaded = 1, // every record went out
    Failed = 2,     // refused by the device library, or the keyboard did not take a record
    CannotOpen = 3, // no file, or the file cannot be read
};

struct FirmwareUpdate {
    FirmwareStatus status = FirmwareStatus::CannotOpen;
    hwi::FirmwareResult result; // what the library said, for Failed
    std::string readError;      // why the file could not be read, one English line, for CannotOpen
};

// The whole firmware file as text; nothing, with `error` set, when it is no regular file, is too
// large or cannot be read.
[[nodiscard]] std::optional<std::string> readFirmwareFile(const std::string& path, std::string& error);

// Reads and checks the whole firmware file without the keyboard: what updateFirmware would refuse
// before sending anything (CannotOpen, Failed with the text's error, or NoMemory); nothing when the
// file can be downloaded. Run it before anything touches the keyboard for a download.
[[nodiscard]] std::optional<FirmwareUpdate> firmwareFileRefusal(const std::string& path);

// Reads the firmware file and downloads it to the keyboard, posting progress to `window` (up to
// kProgressFullScale). Nothing is sent when the file cannot be read or the library refuses its text.
[[nodiscard]] FirmwareUpdate updateFirmware(CLumarHWI& device, const std::string& path, TovikWindow* window);

} // namespace tovik
