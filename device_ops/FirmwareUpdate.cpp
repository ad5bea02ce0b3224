/*
 * Reads a firmware file and either checks its text without the keyboard or downloads it, folding
 * each outcome into one FirmwareUpdate. Both paths start at CannotOpen with the read error filled
 * in. A memory failure while the file is held or handled is caught and becomes NoMemory rather
 * than leaving the function.
 */
#include "device_ops/FirmwareUpdate.h"

#include <new>

#include "TovikHWI/LumarHWI.h"
#include "xml/InputFile.h"

namespace tovik {

std::optional<std::string> readFirmwareFile(const std::string& path, std::string& error) {
    return readInputFile(path, error);
}

std::optional<FirmwareUpdate> firmwareFileRefusal(const std::string& path) {
    FirmwareUpdate refusal;
    try {
        const auto text = readFirmwareFile(path, refusal.readError);
        if (!text) return refusal;
        refusal.result = CLumarHWI::checkFirmwareText(*text);
        // The library accepted the text, so there is no refusal and a download may go ahead.
        if (refusal.result) return std::nullopt;
        refusal.status = FirmwareStatus::Failed;
    } catch (const std::bad_alloc&) {
        refusal.status = FirmwareStatus::NoMemory;
    }
    return refusal;
}

FirmwareUpdate updateFirmware(CLumarHWI& device, const std::string& path, TovikWindow* window) {
    FirmwareUpdate update;
    try {
        const auto text = readFirmwareFile(path, update.readError);
        if (!text) return update;
        // Downloaded or Failed follows only from the library's result; the text has already been
        // read whole.
        update.result = device.WriteFirmwareToKeyboard(*text, window);
        update.status = update.result ? FirmwareStatus::Downloaded : FirmwareStatus::Failed;
    } catch (const std::bad_alloc&) {
        update.status = FirmwareStatus::NoMemory;
    }
    return update;
}

} // namespace tovik
