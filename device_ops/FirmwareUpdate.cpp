#include "device_ops/FirmwareUpdate.h"

#include <fstream>
#include <iterator>
#include <new>

#include "TovikHWI/LumarHWI.h"

namespace tovik {

std::optional<std::string> readFirmwareFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

FirmwareUpdate updateFirmware(CLumarHWI& device, const std::string& path, TovikWindow* window) {
    FirmwareUpdate update;
    try {
        const auto text = readFirmwareFile(path);
        if (!text) return update;
        update.result = device.WriteFirmwareToKeyboard(*text, window);
        update.status = update.result ? FirmwareStatus::Downloaded : FirmwareStatus::Failed;
    } catch (const std::bad_alloc&) {
        update.status = FirmwareStatus::NoMemory;
    }
    return update;
}

} // namespace tovik
