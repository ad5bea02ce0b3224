#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "TovikHWI/Export.h"
#include "TovikHWI/FirmwareResult.h"
#include "TovikHWI/OpenError.h"
#include "TovikHWI/TovikWindow.h"

namespace tovik::hwi {
class CLumarUtil;
class CLumar;
} // namespace tovik::hwi

// The program's way to the keyboard: open and close it, test for it, fill and read the key
// table through integer arrays, and transfer keys, backlight and firmware.
//
// Key definition array (element 0 selects the kind):
//   0 normal:      [1] n, [2..1+n] codes
//   1 continuous:  [1] interval, [2] n, [3..2+n] codes
//   2 macro:       [1] play mode 0..2, [2] cycles, [3] step-delay flag 0/1, [4] interval,
//                  [5] n steps, from [6] n codes, or with the flag 2n-1 values alternating
//                  code and delay (no delay after the last code)
// An empty key is 0, 0. Light area array: 252 entries, the low 8 bits of each stored.
//
// Every member that needs an open device fails (false, or an empty text) without one.
class TOVIKHWI_EXPORT CLumarHWI {
public:
    static constexpr std::size_t kLightAreaEntries = 252;

    CLumarHWI();
    ~CLumarHWI();
    CLumarHWI(const CLumarHWI&) = delete;
    CLumarHWI& operator=(const CLumarHWI&) = delete;

    // True when a device is open afterwards; on false, lastOpenError() says why.
    [[nodiscard]] bool __createDev();
    // Always true; closing a closed device does nothing.
    bool __closeDev();
    tovik::hwi::OpenError lastOpenError() const { return openError; }
    bool isOpen() const;

    // Whether a keyboard is present now (discovery only; the open device is not touched).
    [[nodiscard]] bool DetectDevice();
    // The type 1..5 by the product id of the vendor's first interface 1; 0 when there is none or its
    // product is not one of ours.
    int DetectDeviceType();

    // Empties all 168 key slots; false without an open device.
    [[nodiscard]] bool prepare();
    // layer 0 or 1, key 1 to 84. Stores the definition the array describes; false, with the
    // slot unchanged, when the array is outside the format or shorter than it says.
    [[nodiscard]] bool setKeyConfiguration(int layer, int key, std::span<const int32_t> definition);
    // Writes the slot's definition into `definition`; false, with the array untouched, when
    // it does not fit.
    [[nodiscard]] bool getKeyConfiguration(int layer, int key, std::span<int32_t> definition) const;

    // Stores the low 8 bits of the first 252 entries and sends the area to the keyboard;
    // true only when every report went out.
    [[nodiscard]] bool setKeyboardLightArea(std::span<const int32_t> area);
    // Copies the 252 stored light bytes; false, with `area` untouched, when it holds fewer entries.
    [[nodiscard]] bool getKeyboardLightArea(std::span<int32_t> area) const;

    // Sends the begin report, the 168 slots and the end report, posting progress per slot to `window`;
    // false when a report did not go out (the keyboard then holds part of the keys).
    [[nodiscard]] bool writeKeyConfigurationToDev(TovikWindow* window);
    // Reads the key records into the key table; false, when a report is refused or the keyboard stops
    // answering, with the table holding what was read until then.
    [[nodiscard]] bool readKeyDefinationFromDev(TovikWindow* window);
    // Reads the light area into the stored light bytes; false when the keyboard did not give all of it.
    [[nodiscard]] bool readKeyLightFromDev();

    // The whole Intel HEX text is checked before the first record goes out. On failure the result
    // names the error and the line; nothing was sent when the text was refused.
    [[nodiscard]] tovik::hwi::FirmwareResult WriteFirmwareToKeyboard(std::string_view text,
                                                                     TovikWindow* window);
    // The same check of the whole text, without a keyboard: what WriteFirmwareToKeyboard would refuse.
    [[nodiscard]] static tovik::hwi::FirmwareResult checkFirmwareText(std::string_view text);
    // The firmware version as UTF-8; `text` is unchanged on failure.
    [[nodiscard]] bool ReadKeyboardVersion(std::string& text);
    // Reads the version into the object's own text and returns it (empty when never read).
    std::string getHardwareVersion();

private:
    std::unique_ptr<tovik::hwi::CLumarUtil> util;
    std::unique_ptr<tovik::hwi::CLumar> keyboard;
    std::string versionText;
    tovik::hwi::OpenError openError = tovik::hwi::OpenError::None;
};
