#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "KeyDefine.h"
#include "KeyboardUtil.h"
#include "TovikHWI/TovikWindow.h"

namespace tovik::hwi {

inline constexpr std::size_t kLightAreaSize = 252;

// One keyboard model.
class CKeyboardDefine {
public:
    virtual ~CKeyboardDefine() = default;
    virtual std::string getProductId() const = 0;
    virtual std::string getVendorId() const = 0;
};

// The library's image of what the keyboard stores (168 key slots and the light area) and
// the report sequences that write it to the keyboard and read it back.
class CLumar : public CKeyboardDefine {
public:
    explicit CLumar(CKeyboardUtil& util) : util(util) {}

    std::string getProductId() const override { return "4011"; }
    std::string getVendorId() const override { return "0483"; }

    // Each returns true only when every report went out and, for the reads, the keyboard's
    // end marker arrived. Progress (slot index) is posted to `window` when one is given.
    bool writeKeysToDev(TovikWindow* window);
    bool readKeysFromDev(TovikWindow* window);
    bool writeLightToDev();
    bool readLightFromDev();

    // Stores a definition in the slot its layer and key name, replacing what was there.
    // False, with the table unchanged, when they name no slot.
    bool setKey(std::unique_ptr<CKeyDefine> definition);
    const CKeyDefine* key(int slot) const;
    void clearKeys();

    std::array<uint8_t, kLightAreaSize>& lightArea() { return light; }
    const std::array<uint8_t, kLightAreaSize>& lightArea() const { return light; }

private:
    bool sendPayload(std::span<const uint8_t> payload);
    bool receivePayload(std::span<uint8_t, kPayloadSize> payload);
    bool readKeyRecord(std::array<uint8_t, kPayloadSize>& first, TovikWindow* window, std::size_t& budget);

    CKeyboardUtil& util;
    std::array<std::unique_ptr<CKeyDefine>, kKeyboardSlotCount> keyTable;
    std::array<uint8_t, kLightAreaSize> light{};
};

} // namespace tovik::hwi
