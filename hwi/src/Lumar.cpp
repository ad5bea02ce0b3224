#include "Lumar.h"

#include <algorithm>
#include <vector>

namespace tovik::hwi {

namespace {

// Reports whose payload is fixed: byte 0, byte 1, and the value of bytes 2 to 63.
struct FixedReport {
    uint8_t first;
    uint8_t second;
    uint8_t rest;
};

constexpr FixedReport kBeginKeyWrite{0x00, 0xF1, 0x00};
constexpr FixedReport kEndKeyWrite{0x00, 0xF6, 0xF6};
constexpr FixedReport kReadKeysRequest{0x00, 0xF2, 0x00};
constexpr FixedReport kBeginLightWrite{0x00, 0xE1, 0x00};
constexpr FixedReport kEndLightWrite{0xE6, 0xE6, 0xE6};
constexpr FixedReport kReadLightRequest{0x00, 0xE2, 0x00};

constexpr uint8_t kEndOfKeyData = 0xF6;    // payload byte 0
constexpr uint8_t kLightDataMarker = 0xE0; // payload byte 1, both directions
constexpr uint8_t kEndOfLightData = 0xE6;  // payload byte 1
constexpr std::size_t kLightHeaderLength = 3;
constexpr std::size_t kLightSliceSize = kPayloadSize - kLightHeaderLength; // 61

// The most payloads a read may take before the keyboard is taken to be babbling, counting
// every report: every slot a macro of the longest stream, plus the end marker; the light
// area's slices with room to spare for reports the protocol skips.
constexpr std::size_t kMaxKeyReadPayloads =
    kKeyboardSlotCount * CMacroKeyDefine::packetCount(CMacroKeyDefine::kMaxStreamLength) + 1;
constexpr std::size_t kMaxLightReadPayloads = 1024;

std::array<uint8_t, kPayloadSize> payloadOf(const FixedReport& report) {
    std::array<uint8_t, kPayloadSize> payload;
    payload.fill(report.rest);
    payload[0] = report.first;
    payload[1] = report.second;
    return payload;
}

bool validLayerAndKey(int layer, int key) {
    return layer >= 1 && layer <= kLayerCount && key >= 1 && key <= kKeyCount;
}

// The kind of definition each type byte names.
struct DefinitionKind {
    int firstType;
    int lastType;
    std::unique_ptr<CKeyDefine> (*make)(int key, int layer, int type);
};

constexpr DefinitionKind kDefinitionKinds[] = {
    {kNormalType, kNormalType,
     [](int key, int layer, int) -> std::unique_ptr<CKeyDefine> {
         return std::make_unique<CNormalKeyDefine>(key, layer);
     }},
    {kContinuousType, kContinuousType,
     [](int key, int layer, int) -> std::unique_ptr<CKeyDefine> {
         return std::make_unique<CContinousKeyDefine>(key, layer);
     }},
    {kMacroTypeFirst, kMacroTypeLast,
     [](int key, int layer, int type) -> std::unique_ptr<CKeyDefine> {
         return std::make_unique<CMacroKeyDefine>(key, layer, type);
     }},
};

// A new, empty definition of the kind that the type byte names, or nothing for a type
// outside the format.
std::unique_ptr<CKeyDefine> makeDefinition(int type, int key, int layer) {
    for (const auto& kind : kDefinitionKinds)
        if (type >= kind.firstType && type <= kind.lastType) return kind.make(key, layer, type);
    return nullptr;
}

} // namespace

bool CLumar::sendPayload(std::span<const uint8_t> payload) {
    std::array<uint8_t, kReportSize> report{};
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize), report.begin() + 1);
    return util.writeReport(report);
}

bool CLumar::receivePayload(std::span<uint8_t, kPayloadSize> payload) {
    std::fill(payload.begin(), payload.end(), uint8_t{0});
    int length = static_cast<int>(kPayloadSize);
    return util.readReport(payload, length, kReadTimeoutMs);
}

bool CLumar::setKey(std::unique_ptr<CKeyDefine> definition) {
    if (!definition || !validLayerAndKey(definition->layerNumber, definition->keyNumber)) return false;
    const int slot = definition->slot();
    keyTable[static_cast<std::size_t>(slot)] = std::move(definition);
    return true;
}

const CKeyDefine* CLumar::key(int slot) const {
    if (slot < 0 || slot >= kKeyboardSlotCount) return nullptr;
    return keyTable[static_cast<std::size_t>(slot)].get();
}

void CLumar::clearKeys() {
    for (auto& slot : keyTable)
        slot.reset();
}

bool CLumar::writeKeysToDev(TovikWindow* window) {
    if (!sendPayload(payloadOf(kBeginKeyWrite))) return false;
    std::vector<uint8_t> buffer;
    for (int slot = 0; slot < kKeyboardSlotCount; ++slot) {
        const CKeyDefine* definition = keyTable[static_cast<std::size_t>(slot)].get();
        const std::size_t size = definition ? definition->encodedSize() : 0;
        if (size > 0) {
            buffer.resize(size);
            if (!definition->encodeForDev(buffer)) return false;
            for (std::size_t offset = 0; offset < size; offset += kPayloadSize)
                if (!sendPayload(std::span(buffer).subspan(offset, kPayloadSize))) return false;
        } else {
            // Empty slots, and macros without steps, which have no byte form of their own.
            std::array<uint8_t, kPayloadSize> empty{};
            empty[1] = kKeyRecordMarker;
            empty[2] = static_cast<uint8_t>(slot / kKeyCount + 1);
            empty[3] = static_cast<uint8_t>(slot % kKeyCount + 1);
            if (!sendPayload(empty)) return false;
        }
        if (window) window->post(WM_TRANSFER_PROGRESS, static_cast<uintptr_t>(slot), 0);
    }
    return sendPayload(payloadOf(kEndKeyWrite));
}

bool CLumar::readKeysFromDev(TovikWindow* window) {
    if (!sendPayload(payloadOf(kReadKeysRequest))) return false;
    std::array<uint8_t, kPayloadSize> payload;
    // Every report counts, a macro's continuation packets included.
    std::size_t budget = kMaxKeyReadPayloads;
    while (budget > 0) {
        --budget;
        if (!receivePayload(payload)) return false;
        if (payload[0] == kEndOfKeyData) return true;
        if (payload[1] == kKeyRecordMarker && !readKeyRecord(payload, window, budget)) return false;
    }
    return false;
}

// Reads the rest of a key record that starts with `first` and stores it when it is inside
// the format; its continuation packets are taken from `budget`. False when a read failed or
// the budget ran out.
bool CLumar::readKeyRecord(std::array<uint8_t, kPayloadSize>& first, TovikWindow* window,
                           std::size_t& budget) {
    const int layer = first[2];
    const int key = first[3];
    const int type = first[4];

    std::vector<uint8_t> bytes(first.begin(), first.end());
    if (type >= kMacroTypeFirst && type <= kMacroTypeLast) {
        // The continuation packets belong to this record whatever they look like, so they
        // are consumed even when the record itself is skipped.
        const std::size_t length = first[9] * 256u + first[10];
        const std::size_t packets = std::max<std::size_t>(1, CMacroKeyDefine::packetCount(length));
        if (packets - 1 > budget) return false;
        budget -= packets - 1;
        bytes.resize(packets * kPayloadSize);
        for (std::size_t p = 1; p < packets; ++p)
            if (!receivePayload(std::span(bytes).subspan(p * kPayloadSize).first<kPayloadSize>()))
                return false;
    }

    if (!validLayerAndKey(layer, key)) return true;
    auto definition = makeDefinition(type, key, layer);
    if (!definition || !definition->decodeFromDev(bytes)) return true;
    const int slot = definition->slot();
    keyTable[static_cast<std::size_t>(slot)] = std::move(definition);
    if (window) window->post(WM_TRANSFER_PROGRESS, static_cast<uintptr_t>(slot), 0);
    return true;
}

bool CLumar::writeLightToDev() {
    if (!sendPayload(payloadOf(kBeginLightWrite))) return false;
    for (std::size_t offset = 0; offset < kLightAreaSize; offset += kLightSliceSize) {
        const std::size_t n = std::min(kLightSliceSize, kLightAreaSize - offset);
        std::array<uint8_t, kPayloadSize> payload{};
        payload[1] = kLightDataMarker;
        payload[2] = static_cast<uint8_t>(n);
        std::copy_n(light.begin() + offset, n, payload.begin() + kLightHeaderLength);
        if (!sendPayload(payload)) return false;
    }
    return sendPayload(payloadOf(kEndLightWrite));
}

bool CLumar::readLightFromDev() {
    if (!sendPayload(payloadOf(kReadLightRequest))) return false;
    std::array<uint8_t, kPayloadSize> payload;
    std::size_t offset = 0;
    for (std::size_t count = 0; count < kMaxLightReadPayloads; ++count) {
        if (!receivePayload(payload)) return false;
        if (payload[1] == kEndOfLightData) return true;
        if (payload[1] != kLightDataMarker) continue;
        // A slice never holds more than a payload carries, and the area ends at 252 bytes.
        const std::size_t n = std::min({std::size_t{payload[2]}, kLightSliceSize, kLightAreaSize - offset});
        std::copy_n(payload.begin() + kLightHeaderLength, n, light.begin() + offset);
        offset += n;
    }
    return false;
}

} // namespace tovik::hwi
