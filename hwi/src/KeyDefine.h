#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "HidBackend.h"
#include "TovikHWI/KeyArray.h"
#include "facts/KeyboardFacts.h"

namespace tovik::hwi {

// The keyboard's key table: kLayerCount layers of kKeyCount keys, kKeyboardSlotCount slots.
using tovik::kKeyboardSlotCount;
using tovik::kKeyCount;
using tovik::kLayerCount;
// The names the key-write benchmark still uses for the same two facts.
inline constexpr int kKeysPerLayer = kKeyCount;
inline constexpr int kKeySlotCount = kKeyboardSlotCount;

// Every key record opens with 00 F0 layer key type.
inline constexpr uint8_t kKeyRecordMarker = 0xF0;
inline constexpr std::size_t kKeyRecordCommonLength = 5;

// The device type byte (payload byte 4) of each kind of definition.
inline constexpr int kNormalType = 0;
inline constexpr int kContinuousType = 1;
inline constexpr int kMacroTypeFirst = 2; // play mode 0; 3 and 4 are play modes 1 and 2
inline constexpr int kMacroTypeLast = 4;
inline constexpr int kMacroPlayModeCount = kMacroTypeLast - kMacroTypeFirst + 1;
static_assert(kMacroPlayModeCount == tovik::hwi::kMacroPlayModes);

// One key's function on one layer and its byte form on the keyboard. The byte form is a
// whole number of 64-byte payloads.
class CKeyDefine {
public:
    CKeyDefine(int keyNumber, int layerNumber, int defineType)
        : keyNumber(keyNumber), layerNumber(layerNumber), defineType(defineType) {}
    virtual ~CKeyDefine() = default;

    // Bytes the encoded record takes (a multiple of 64); 0 when there is nothing to send,
    // which the keyboard definition sends as an empty key.
    virtual std::size_t encodedSize() const = 0;
    // Bytes before the codes in the packet (normal and continuous definitions), 0 for macros.
    virtual std::size_t headerLength() const { return 0; }
    // True when the record can be expressed in its byte form (counts and lengths fit).
    virtual bool fitsFormat() const = 0;
    // Writes the payloads into `buffer`, which must hold encodedSize() bytes; the buffer is
    // zeroed first. False, with nothing written, when the buffer is too small or the record
    // does not fit its format.
    bool encodeForDev(std::span<uint8_t> buffer) const;
    // Fills the type's fields from payloads exactly as the keyboard sent them (macro packets
    // concatenated), replacing what was there. False when the bytes are outside the format;
    // the record is then left as it was.
    virtual bool decodeFromDev(std::span<const uint8_t> bytes) = 0;

    // Slot in the keyboard's key table: layer 1 keys 1..84 are 0..83, layer 2 is 84..167.
    int slot() const { return (layerNumber - 1) * kKeyCount + keyNumber - 1; }

    int keyNumber;
    int layerNumber;
    int defineType;

protected:
    void encodeCommon(std::span<uint8_t> packet) const;
    virtual void encodeBody(std::span<uint8_t> buffer) const = 0;
};

// A single key or keys pressed together.
class CNormalKeyDefine : public CKeyDefine {
public:
    static constexpr std::size_t kHeaderLength = 6;
    static constexpr std::size_t kMaxCodes = kPayloadSize - kHeaderLength;
    static_assert(kMaxCodes == tovik::hwi::kMaxNormalCodes);

    CNormalKeyDefine(int keyNumber, int layerNumber) : CKeyDefine(keyNumber, layerNumber, kNormalType) {}
    std::size_t encodedSize() const override { return kPayloadSize; }
    std::size_t headerLength() const override { return kHeaderLength; }
    bool fitsFormat() const override { return codes.size() <= kMaxCodes; }
    bool decodeFromDev(std::span<const uint8_t> bytes) override;

    std::vector<int32_t> codes; // low 8 bits sent

protected:
    void encodeBody(std::span<uint8_t> buffer) const override;
};

// Codes emitted one after another at a fixed interval.
class CContinousKeyDefine : public CKeyDefine {
public:
    static constexpr std::size_t kHeaderLength = 8;
    static constexpr std::size_t kMaxCodes = kPayloadSize - kHeaderLength;
    static_assert(kMaxCodes == tovik::hwi::kMaxContinuousCodes);

    CContinousKeyDefine(int keyNumber, int layerNumber)
        : CKeyDefine(keyNumber, layerNumber, kContinuousType) {}
    std::size_t encodedSize() const override { return kPayloadSize; }
    std::size_t headerLength() const override { return kHeaderLength; }
    bool fitsFormat() const override { return codes.size() <= kMaxCodes; }
    bool decodeFromDev(std::span<const uint8_t> bytes) override;

    int32_t interval = 0; // 16 bits used
    std::vector<int32_t> codes;

protected:
    void encodeBody(std::span<uint8_t> buffer) const override;
};

// A recorded macro. The play mode is defineType - 2. `codes` and `delays` always have one
// entry per step; the last step's delay is never sent.
class CMacroKeyDefine : public CKeyDefine {
public:
    static constexpr std::size_t kHeaderLength = 11;
    static constexpr std::size_t kStreamPerPacket = kPayloadSize - kHeaderLength; // 53
    static constexpr uint8_t kDelayMarker = 0xC8;
    static constexpr std::size_t kMaxStreamLength = tovik::hwi::kMaxMacroStreamLength; // two header bytes

    CMacroKeyDefine(int keyNumber, int layerNumber, int defineType)
        : CKeyDefine(keyNumber, layerNumber, defineType) {}
    std::size_t encodedSize() const override;
    bool fitsFormat() const override;
    bool decodeFromDev(std::span<const uint8_t> bytes) override;

    // Length of the step stream for `steps` steps.
    static std::size_t streamLength(std::size_t steps, bool withDelays);
    // Packets that carry a stream of `length` bytes.
    static constexpr std::size_t packetCount(std::size_t length) {
        return (length + kStreamPerPacket - 1) / kStreamPerPacket;
    }

    int32_t hasStepDelays = 0; // 0 or 1
    int32_t cycles = 0;        // 8 bits used
    int32_t interval = 0;      // 16 bits used
    std::vector<int32_t> codes;
    std::vector<int32_t> delays;

protected:
    void encodeBody(std::span<uint8_t> buffer) const override;
};

} // namespace tovik::hwi
