/*
 * Turns key definitions into the keyboard's 64-byte payloads and back. encodeForDev checks the
 * format, zeroes the buffer and passes it to the subclass's encodeBody, which writes the common
 * five-byte header through encodeCommon and then its own fields. decodeFromDev parses payloads as
 * read from the device. Normal and continuous records fit in one payload. A macro's step stream is
 * split across as many payloads as it needs, and each payload repeats the full header.
 */
#include "KeyDefine.h"

#include <algorithm>
#include <cstddef>

namespace tovik::hwi {

namespace {

uint8_t low8(int32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}
uint8_t high8(int32_t value) {
    return static_cast<uint8_t>((value >> 8) & 0xFF);
}
// Big-endian pair: word(0x01, 0x2C) is 300, the inverse of high8 and low8 for 16-bit values.
int32_t word(uint8_t high, uint8_t low) {
    return high * 256 + low;
}

// Empty input or a partial payload is rejected before any byte is indexed.
bool wholePackets(std::span<const uint8_t> bytes) {
    return !bytes.empty() && bytes.size() % kPayloadSize == 0;
}

} // namespace

bool CKeyDefine::encodeForDev(std::span<uint8_t> buffer) const {
    const std::size_t size = encodedSize();
    // fitsFormat is checked first, so counts that would overrun a payload are never written. A
    // size of 0 is refused, leaving the caller to send an empty key instead.
    if (!fitsFormat() || size == 0 || buffer.size() < size) return false;
    // Zeroing first means every byte the body does not write, such as unused code slots, goes out
    // as 0.
    std::fill_n(buffer.begin(), size, uint8_t{0});
    encodeBody(buffer.first(size));
    return true;
}

void CKeyDefine::encodeCommon(std::span<uint8_t> packet) const {
    packet[0] = 0x00;
    packet[1] = kKeyRecordMarker;
    packet[2] = low8(layerNumber);
    packet[3] = low8(keyNumber);
    packet[4] = low8(defineType);
}

void CNormalKeyDefine::encodeBody(std::span<uint8_t> buffer) const {
    encodeCommon(buffer);
    // The count goes in byte 5 and the codes from byte 6. fitsFormat has already capped the count
    // at kMaxCodes, so the codes stay inside the payload.
    buffer[5] = low8(static_cast<int32_t>(codes.size()));
    std::transform(codes.begin(), codes.end(), buffer.begin() + kHeaderLength, low8);
}

bool CNormalKeyDefine::decodeFromDev(std::span<const uint8_t> bytes) {
    // Only the first payload's count is read. A count above kMaxCodes is rejected, so the copy
    // stays within that payload.
    if (!wholePackets(bytes) || bytes[5] > kMaxCodes) return false;
    const auto first = bytes.begin() + kHeaderLength;
    codes.assign(first, first + bytes[5]);
    return true;
}

void CContinousKeyDefine::encodeBody(std::span<uint8_t> buffer) const {
    encodeCommon(buffer);
    // The keyboard reads an emulation without codes as an empty record: interval stays 0.
    if (codes.empty()) return;
    // The interval is sent big-endian: 300 becomes bytes 0x01, 0x2C.
    buffer[5] = high8(interval);
    buffer[6] = low8(interval);
    buffer[7] = low8(static_cast<int32_t>(codes.size()));
    std::transform(codes.begin(), codes.end(), buffer.begin() + kHeaderLength, low8);
}

bool CContinousKeyDefine::decodeFromDev(std::span<const uint8_t> bytes) {
    if (!wholePackets(bytes) || bytes[7] > kMaxCodes) return false;
    interval = word(bytes[5], bytes[6]);
    const auto first = bytes.begin() + kHeaderLength;
    codes.assign(first, first + bytes[7]);
    return true;
}

// With delays, every step but the last adds a marker and two delay bytes, so 3 steps give 4*3-3 =
// 9 bytes. 0 steps give 0, which makes encodedSize 0.
std::size_t CMacroKeyDefine::streamLength(std::size_t steps, bool withDelays) {
    if (steps == 0) return 0;
    return withDelays ? 4 * steps - 3 : steps;
}

std::size_t CMacroKeyDefine::encodedSize() const {
    return packetCount(streamLength(codes.size(), hasStepDelays != 0)) * kPayloadSize;
}

// delays must match codes one for one, defineType must be one of the macro types, and the stream
// must not exceed kMaxStreamLength.
bool CMacroKeyDefine::fitsFormat() const {
    return delays.size() == codes.size() && (hasStepDelays == 0 || hasStepDelays == 1) &&
           defineType >= kMacroTypeFirst && defineType <= kMacroTypeLast &&
           streamLength(codes.size(), hasStepDelays != 0) <= kMaxStreamLength;
}

void CMacroKeyDefine::encodeBody(std::span<uint8_t> buffer) const {
    const bool withDelays = hasStepDelays != 0;
    const std::size_t length = streamLength(codes.size(), withDelays);

    // The stream is written straight into the packets: stream byte i lands in packet
    // i / 53 at offset 11 + i % 53.
    std::size_t position = 0;
    // For example, stream byte 60 goes to packet 1 at offset 11 + 7, which is buffer index 82.
    auto put = [&](uint8_t byte) {
        buffer[(position / kStreamPerPacket) * kPayloadSize + kHeaderLength + position % kStreamPerPacket] =
            byte;
        ++position;
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        put(low8(codes[i]));
        // The delay after step i sits between that step's code and the next code, so the last
        // step's delay is never written.
        if (withDelays && i + 1 < codes.size()) {
            put(kDelayMarker);
            put(high8(delays[i]));
            put(low8(delays[i]));
        }
    }

    // Every packet repeats the same header, including the total stream length, so any one packet
    // gives the record's settings and size.
    for (std::size_t offset = 0; offset < buffer.size(); offset += kPayloadSize) {
        const auto packet = buffer.subspan(offset, kPayloadSize);
        encodeCommon(packet);
        packet[5] = low8(cycles);
        packet[6] = low8(hasStepDelays);
        packet[7] = high8(interval);
        packet[8] = low8(interval);
        packet[9] = high8(static_cast<int32_t>(length));
        packet[10] = low8(static_cast<int32_t>(length));
    }
}

bool CMacroKeyDefine::decodeFromDev(std::span<const uint8_t> bytes) {
    // A delay flag other than 0 or 1 is outside the format.
    if (!wholePackets(bytes) || bytes[6] > 1) return false;
    const std::size_t packets = bytes.size() / kPayloadSize;
    const std::size_t length = static_cast<std::size_t>(word(bytes[9], bytes[10]));
    // A declared length longer than the packets supplied is refused, which keeps every stream
    // index below in range.
    if (length > packets * kStreamPerPacket) return false;

    std::vector<uint8_t> stream;
    stream.reserve(packets * kStreamPerPacket);
    for (std::size_t p = 0; p < packets; ++p) {
        const auto packet = bytes.subspan(p * kPayloadSize, kPayloadSize);
        // Bytes 11 to 63 of each packet are appended in order, rebuilding the stream that the
        // encoder split.
        stream.insert(stream.end(), packet.begin() + kHeaderLength, packet.end());
    }

    const bool withDelays = bytes[6] == 1;
    // With delays the count is (L - 1) / 4 + 1 in signed arithmetic, so a stream of length
    // 0 still holds one step, whose code is stream byte 0.
    const auto signedLength = static_cast<std::ptrdiff_t>(length);
    // For example, L = 9 gives (9-1)/4+1 = 3 steps.
    const std::size_t steps = withDelays ? static_cast<std::size_t>((signedLength - 1) / 4 + 1) : length;
    std::vector<int32_t> newCodes(steps, 0);
    std::vector<int32_t> newDelays(steps, 0);
    for (std::size_t i = 0; i < steps; ++i) {
        if (withDelays) {
            newCodes[i] = stream[4 * i];
            // Step i's code is at 4i and its delay at 4i+2 and 4i+3; the last step keeps delay 0.
            if (i + 1 < steps) newDelays[i] = word(stream[4 * i + 2], stream[4 * i + 3]);
        } else {
            newCodes[i] = stream[i];
        }
    }

    // cycles, the delay flag and interval come from the first packet only.
    cycles = bytes[5];
    hasStepDelays = bytes[6];
    interval = word(bytes[7], bytes[8]);
    codes = std::move(newCodes);
    delays = std::move(newDelays);
    return true;
}

} // namespace tovik::hwi
