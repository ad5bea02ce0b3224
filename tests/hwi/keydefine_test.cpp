/*
 * Tests how key definitions encode to and decode from the keyboard's 64-byte packets. Each packet
 * opens with 0x00, 0xF0, layer, key and a type byte. A normal definition follows with a code count
 * and codes, and a continuous one with a big-endian 16-bit interval, a count and codes. A macro
 * follows with cycles, a step-delay flag, an interval and a 16-bit stream length L, then the
 * stream itself, which spills into further packets that repeat the header. Encoders refuse records
 * outside the format without touching the buffer, and decoders refuse packets outside it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "KeyDefine.h"

using namespace tovik::hwi;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

std::vector<uint8_t> encode(const CKeyDefine& d) {
    std::vector<uint8_t> buffer(d.encodedSize(), 0xAA); // not zeroed: the encoder must zero it
    EXPECT_TRUE(d.encodeForDev(buffer));
    return buffer;
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + from, bytes.begin() + from + count};
}

// A macro for key 7 on layer 2 whose third constructor argument, 3, lands in header byte 4. Cycles
// 9 and interval 0x0102 appear at byte 5 and at bytes 7-8.
CMacroKeyDefine macro(std::vector<int32_t> codes, std::vector<int32_t> delays, int flag) {
    CMacroKeyDefine m(7, 2, 3);
    m.hasStepDelays = flag;
    m.cycles = 9;
    m.interval = 0x0102;
    m.codes = std::move(codes);
    m.delays = std::move(delays);
    return m;
}

} // namespace

// Constructor order is key then layer: CNormalKeyDefine(5, 1) writes layer 1 at byte 2 and key 5
// at byte 3. The count byte 0 leaves the remaining 58 bytes zero.
TEST(KeyDefine, EmptyNormalDefinitionIsTheEmptyKeyPacket) {
    CNormalKeyDefine d(5, 1);
    EXPECT_EQ(d.encodedSize(), 64u);
    EXPECT_EQ(d.headerLength(), 6u);
    const auto bytes = encode(d);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_THAT(slice(bytes, 0, 6), ElementsAre(0x00, 0xF0, 0x01, 0x05, 0x00, 0x00));
    EXPECT_THAT(slice(bytes, 6, 58), Each(0));
}

TEST(KeyDefine, NormalCodesAreSentAsTheirLowBitsAndComeBackSo) {
    CNormalKeyDefine d(84, 2);
    // 0x1FF goes out as its low byte 0xFF and decodes as 255, not 511. Decoding replaces the five
    // old codes rather than adding to them.
    d.codes = {224, 6, 0x1FF};
    const auto bytes = encode(d);
    EXPECT_THAT(slice(bytes, 0, 10), ElementsAre(0x00, 0xF0, 0x02, 0x54, 0x00, 0x03, 0xE0, 0x06, 0xFF, 0x00));

    CNormalKeyDefine back(84, 2);
    back.codes = {1, 2, 3, 4, 5};
    ASSERT_TRUE(back.decodeFromDev(bytes));
    EXPECT_THAT(back.codes, ElementsAre(224, 6, 255));
}

TEST(KeyDefine, ContinuousDefinitionCarriesIntervalAndCodes) {
    CContinousKeyDefine d(3, 1);
    d.interval = 300;
    d.codes = {4, 5};
    // Interval 300 is 0x012C, sent big-endian as bytes 5 and 6 after the type byte 0x01. The count
    // at byte 7 comes before the codes.
    EXPECT_EQ(d.headerLength(), 8u);
    const auto bytes = encode(d);
    EXPECT_THAT(slice(bytes, 0, 11),
                ElementsAre(0x00, 0xF0, 0x01, 0x03, 0x01, 0x01, 0x2C, 0x02, 0x04, 0x05, 0x00));

    CContinousKeyDefine back(3, 1);
    ASSERT_TRUE(back.decodeFromDev(bytes));
    EXPECT_EQ(back.interval, 300);
    EXPECT_THAT(back.codes, ElementsAre(4, 5));
}

// With no codes, not even the interval is written: everything from byte 5 on stays zero.
TEST(KeyDefine, ContinuousDefinitionWithoutCodesLeavesItsFieldsZero) {
    CContinousKeyDefine d(3, 1);
    d.interval = 300;
    const auto bytes = encode(d);
    EXPECT_THAT(slice(bytes, 0, 5), ElementsAre(0x00, 0xF0, 0x01, 0x03, 0x01));
    EXPECT_THAT(slice(bytes, 5, 59), Each(0));
}

TEST(KeyDefine, MacroWithDelaysFitsOnePacket) {
    const auto m = macro({0x10, 0x11, 0x12}, {10, 20, 0}, 1);
    ASSERT_EQ(m.encodedSize(), 64u);
    const auto bytes = encode(m);
    // Each step with delays is its code, 0xC8, then a big-endian delay, and the last step drops
    // its delay. Three steps therefore give 4 * 3 - 3 = 9 stream bytes, and L = 0x0009 sits in
    // bytes 9-10.
    EXPECT_THAT(slice(bytes, 0, 11), ElementsAre(0x00, 0xF0, 0x02, 0x07, 0x03, 9, 1, 0x01, 0x02, 0x00, 0x09));
    EXPECT_THAT(slice(bytes, 11, 9), ElementsAre(0x10, 0xC8, 0x00, 0x0A, 0x11, 0xC8, 0x00, 0x14, 0x12));
    EXPECT_THAT(slice(bytes, 20, 44), Each(0));

    CMacroKeyDefine back(7, 2, 3);
    back.codes = {99};
    back.delays = {99};
    // The stale one-element lists must be replaced. Decoding rebuilds three steps and restores the
    // last step's delay as 0.
    ASSERT_TRUE(back.decodeFromDev(bytes));
    EXPECT_THAT(back.codes, ElementsAre(0x10, 0x11, 0x12));
    EXPECT_THAT(back.delays, ElementsAre(10, 20, 0));
    EXPECT_EQ(back.cycles, 9);
    EXPECT_EQ(back.hasStepDelays, 1);
    EXPECT_EQ(back.interval, 0x0102);
}

TEST(KeyDefine, MacroStreamOf54BytesTakesTwoPacketsWithTheSameHeader) {
    std::vector<int32_t> codes(54);
    for (int i = 0; i < 54; ++i)
        codes[static_cast<std::size_t>(i)] = 0x100 + i; // low bits only go out
    const auto m = macro(codes, std::vector<int32_t>(54, 0), 0);
    ASSERT_EQ(m.encodedSize(), 128u);
    const auto bytes = encode(m);
    // Each packet carries 64 - 11 = 53 stream bytes, so 54 codes need a second packet whose first
    // 11 bytes repeat the header. Code 52 ends packet one at byte 63, and code 53 opens packet two
    // at byte 75.
    EXPECT_EQ(slice(bytes, 0, 11), slice(bytes, 64, 11));
    EXPECT_THAT(slice(bytes, 9, 2), ElementsAre(0x00, 54));
    EXPECT_EQ(bytes[63], 52);
    EXPECT_EQ(bytes[64 + 11], 53);
    EXPECT_THAT(slice(bytes, 64 + 12, 52), Each(0));

    CMacroKeyDefine back(7, 2, 3);
    ASSERT_TRUE(back.decodeFromDev(bytes));
    ASSERT_EQ(back.codes.size(), 54u);
    EXPECT_EQ(back.codes[53], 53);
    EXPECT_THAT(back.delays, Each(0));
}

TEST(KeyDefine, MacroPacketCountFollowsTheStreamLength) {
    struct Case {
        std::size_t steps;
        int flag;
        std::size_t size;
    };
    // Packets = ceil(L / 53), where L is the step count without delays or 4 * steps - 3 with them.
    // For example, 799 steps with delays give 3193 bytes, which need 61 packets. Zero steps encode
    // to size 0.
    const Case cases[] = {
        {1, 0, 64},   {53, 0, 64},       {54, 0, 128}, {14, 1, 64}, // 4 * 14 - 3 = 53
        {15, 1, 128}, {799, 1, 61 * 64}, {0, 0, 0},    {0, 1, 0},
    };
    for (const Case& c : cases) {
        const auto m = macro(std::vector<int32_t>(c.steps, 1), std::vector<int32_t>(c.steps, 1), c.flag);
        EXPECT_EQ(m.encodedSize(), c.size) << c.steps << " steps, flag " << c.flag;
    }
}

// A normal record fits at most 58 codes (6 + 58 = 64) and a continuous one at most 56 (8 + 56). An
// empty macro, unequal codes and delays lists, and a flag other than 0 or 1 are also refused.
TEST(KeyDefine, RecordsOutsideTheirFormatAreNotEncoded) {
    CNormalKeyDefine normal(1, 1);
    normal.codes.assign(59, 4);
    CContinousKeyDefine continuous(1, 1);
    continuous.codes.assign(57, 4);
    const auto emptyMacro = macro({}, {}, 1);
    auto mismatched = macro({1, 2}, {0}, 1);
    auto badFlag = macro({1, 2}, {0, 0}, 2);

    const CKeyDefine* refused[] = {&normal, &continuous, &emptyMacro, &mismatched, &badFlag};
    for (const CKeyDefine* d : refused) {
        std::vector<uint8_t> buffer(256, 0xAA);
        EXPECT_FALSE(d->encodeForDev(buffer));
        // A refused encode leaves the buffer untouched, still all 0xAA.
        EXPECT_THAT(buffer, Each(0xAA));
    }

    normal.codes.resize(58);
    continuous.codes.resize(56);
    EXPECT_TRUE(normal.fitsFormat());
    EXPECT_TRUE(continuous.fitsFormat());
    // Even a definition that fits is refused when the buffer is shorter than one 64-byte packet.
    std::vector<uint8_t> tooSmall(63);
    EXPECT_FALSE(normal.encodeForDev(tooSmall));
}

TEST(KeyDefine, RecordsFromTheKeyboardOutsideTheFormatAreRefused) {
    std::vector<uint8_t> packet(64, 0);
    packet[1] = 0xF0;

    CNormalKeyDefine normal(1, 1);
    normal.codes = {7};
    // Byte 5 is a normal record's code count; 59 is more than the 58 a packet holds, and the old
    // codes stay.
    packet[5] = 59;
    EXPECT_FALSE(normal.decodeFromDev(packet));
    EXPECT_THAT(normal.codes, ElementsAre(7));

    CContinousKeyDefine continuous(1, 1);
    packet[5] = 0;
    // Byte 7 is a continuous record's count; 57 is more than 56.
    packet[7] = 57;
    EXPECT_FALSE(continuous.decodeFromDev(packet));

    CMacroKeyDefine m(1, 1, 2);
    packet[7] = 0;
    packet[9] = 0;
    packet[10] = 54; // announces more stream than one packet holds
    EXPECT_FALSE(m.decodeFromDev(packet));
    packet[10] = 3;
    packet[6] = 2; // step flag outside 0 and 1
    EXPECT_FALSE(m.decodeFromDev(packet));
    packet[6] = 0;
    // A 63-byte span is shorter than one packet and is refused. The same bytes at full length pass
    // with L = 3 and flag 0, giving three codes.
    EXPECT_FALSE(m.decodeFromDev(std::span(packet).first(63)));
    EXPECT_TRUE(m.decodeFromDev(packet));
    EXPECT_EQ(m.codes.size(), 3u);
}

TEST(KeyDefine, MacroFromTheKeyboardWithEmptyStream) {
    // Without step delays a stream of length 0 holds no step; with them the step count
    // (L - 1) / 4 + 1 is 1, and that step's code is stream byte 0.
    const struct {
        uint8_t flag;
        std::vector<int32_t> codes;
    } cases[] = {{0, {}}, {1, {0x2A}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> packet(64, 0);
        packet[6] = c.flag;
        packet[11] = 0x2A;
        CMacroKeyDefine m(1, 1, 2);
        m.codes = {1, 2};
        m.delays = {5, 0};
        ASSERT_TRUE(m.decodeFromDev(packet)) << int(c.flag);
        EXPECT_EQ(m.codes, c.codes) << int(c.flag);
        EXPECT_EQ(m.delays, std::vector<int32_t>(c.codes.size(), 0)) << int(c.flag);
    }
}

// The slot is (layer - 1) * 84 + key - 1, so layer 2 key 84 gives 84 + 83 = 167, the last of 168
// slots.
TEST(KeyDefine, SlotFollowsLayerAndKey) {
    EXPECT_EQ(CNormalKeyDefine(1, 1).slot(), 0);
    EXPECT_EQ(CNormalKeyDefine(84, 1).slot(), 83);
    EXPECT_EQ(CNormalKeyDefine(1, 2).slot(), 84);
    EXPECT_EQ(CNormalKeyDefine(84, 2).slot(), 167);
}
