#include "device_ops/FirmwareUpdate.h"

#include <new>

#include "TovikHWI/LumarHWI.h"
#include "xml/InputFile.h"

namespace tovik {

std::optional<std::string> readFirmwareFile(const std::string& path, std::string& error) {
    return readInputFile(path, error);
}

FirmwareUpdate updateFirmware(CLumarHWI& device, const std::string& path, TovikWindow* window) {
    FirmwareUpdate update;
    try {
        const auto text = readFirmwareFile(path, update.readError);
        if (!text) return update;
        update.result = device.WriteFirmwareToKeyboard(*text, window);
        update.status = update.result ? FirmwareStatus::Downloaded : FirmwareStatus::Failed;
    } catch (const std::bad_alloc&) {
        update.status = FirmwareStatus::NoMemory;
    }
    return update;
}

} // namespace tovik
