/*
 * Tests CLumar's exchanges with the keyboard over a ScriptedTransport: writing the key table,
 * reading it back, and writing and reading the light area. Each exchange is framed by a begin
 * request (0xF1, 0xF2, 0xE1 or 0xE2 in payload byte 1), then records or slices, then an end marker
 * (0xF6 or 0xE6). The key table has 168 slots, two layers of 84 keys. A write sends every slot,
 * with an empty-key packet where no definition is set; a read stores each valid record in its slot
 * and skips the rest. Progress posts carry the slot index. A failed write or a silent keyboard
 * ends the exchange with failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "Lumar.h"
#include "ScriptedTransport.h"

using namespace tovik::hwi;
using namespace tovik::hwi::test;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class LumarTest : public ::testing::Test {
protected:
    std::shared_ptr<Script> script = std::make_shared<Script>();
    CKeyboardUtil util{std::make_unique<ScriptedTransport>(script)};
    CLumar lumar{util};
    RecordingWindow window;

    // Drops report byte 0, which every write must leave at 0, so tests can compare payloads
    // directly.
    std::vector<Payload> sent() const {
        std::vector<Payload> payloads;
        for (const Report& r : script->written) {
            EXPECT_EQ(r[0], 0) << "report identifier";
            payloads.push_back(payloadOf(r));
        }
        return payloads;
    }
};

Payload filled(uint8_t first, uint8_t second, uint8_t rest) {
    Payload p;
    p.fill(rest);
    p[0] = first;
    p[1] = second;
    return p;
}

// The packet sent for a slot with no definition: normal type with zero codes.
Payload emptyKey(int layer, int key) {
    return payload({0x00, 0xF0, static_cast<uint8_t>(layer), static_cast<uint8_t>(key), 0x00, 0x00});
}

std::unique_ptr<CNormalKeyDefine> normal(int key, int layer, std::vector<int32_t> codes) {
    auto d = std::make_unique<CNormalKeyDefine>(key, layer);
    d->codes = std::move(codes);
    return d;
}

// A macro record of 54 steps without delays: two packets, L = 54.
std::vector<Payload> macroPackets(int layer, int key) {
    std::vector<Payload> packets(2);
    for (Payload& p : packets) {
        p = payload(
            {0x00, 0xF0, static_cast<uint8_t>(layer), static_cast<uint8_t>(key), 0x02, 1, 0, 0, 0, 0, 54});
    }
    // Steps 0-52 fill packet 0 from byte 11, and step 53 opens packet 1. The codes run from 1 to
    // 54.
    for (int i = 0; i < 54; ++i)
        packets[static_cast<std::size_t>(i / 53)][11 + i % 53] = static_cast<uint8_t>(i + 1);
    return packets;
}

} // namespace

// 168 key packets between the begin and end markers make 170 reports. Slot s goes to payload s + 1
// as layer s / 84 + 1, key s % 84 + 1; for example, slot 85 is layer 2 key 2.
TEST_F(LumarTest, EmptyTableWritesAllKeysBetweenBeginAndEnd) {
    ASSERT_TRUE(lumar.writeKeysToDev(&window));
    const auto payloads = sent();
    ASSERT_EQ(payloads.size(), 170u);
    EXPECT_EQ(payloads.front(), payload({0x00, 0xF1}));
    for (int slot = 0; slot < 168; ++slot)
        EXPECT_EQ(payloads[static_cast<std::size_t>(slot) + 1], emptyKey(slot / 84 + 1, slot % 84 + 1))
            << slot;
    // The end marker is 0x00, then 0xF6 in every other byte.
    EXPECT_EQ(payloads.back(), filled(0x00, 0xF6, 0xF6));

    std::vector<uintptr_t> slots(168);
    std::iota(slots.begin(), slots.end(), 0);
    // One progress post per slot, in order, carrying the slot index from 0 to 167.
    EXPECT_THAT(window.progress(), ElementsAreArray(slots));
    EXPECT_THAT(window.posts, Each(::testing::Field(&PostedMessage::lParam, 0)));
}

// The two-packet macro adds one report, 171 in all, and moves every later slot one payload along.
TEST_F(LumarTest, KeyWriteSendsEachDefinitionInItsSlotAndAMacroAsAllItsPackets) {
    ASSERT_TRUE(lumar.setKey(normal(5, 1, {224, 6})));
    auto m = std::make_unique<CMacroKeyDefine>(2, 2, 2);
    m->codes.assign(54, 1);
    m->delays.assign(54, 0);
    ASSERT_TRUE(lumar.setKey(std::move(m)));
    auto emptyMacro = std::make_unique<CMacroKeyDefine>(3, 2, 4);
    // A macro with no steps encodes to nothing, so its slot goes out as an empty key.
    ASSERT_TRUE(lumar.setKey(std::move(emptyMacro)));

    ASSERT_TRUE(lumar.writeKeysToDev(nullptr));
    const auto payloads = sent();
    ASSERT_EQ(payloads.size(), 171u);
    // Layer 1 key 5 is slot 4, at payload 5.
    EXPECT_EQ(payloads[5], payload({0x00, 0xF0, 0x01, 0x05, 0x00, 0x02, 0xE0, 0x06}));
    // Slot 85 (layer 2 key 2) is at report 86 and 87; the empty macro after it goes as an empty key.
    EXPECT_THAT(std::vector<uint8_t>(payloads[86].begin(), payloads[86].begin() + 11),
                ElementsAre(0x00, 0xF0, 0x02, 0x02, 0x02, 0, 0, 0, 0, 0, 54));
    EXPECT_EQ(payloads[87][11], 1);
    EXPECT_EQ(payloads[87][12], 0);
    // Slot 86 (layer 2 key 3) would sit at payload 87, but the macro's extra packet moves it to
    // 88.
    EXPECT_EQ(payloads[88], emptyKey(2, 3));
}

TEST_F(LumarTest, FailedWriteEndsTheKeyWriteAtOnce) {
    struct Case {
        int writesAccepted;
    };
    // n accepted writes send the begin marker and n - 1 keys. With 169, every key goes out and the
    // end marker fails, so progress stops at 168.
    for (const Case c : {Case{0}, Case{1}, Case{100}, Case{169}}) {
        script->written.clear();
        script->writesBeforeFailure = c.writesAccepted;
        RecordingWindow w;
        EXPECT_FALSE(lumar.writeKeysToDev(&w)) << c.writesAccepted;
        EXPECT_EQ(script->written.size(), static_cast<std::size_t>(c.writesAccepted));
        // Progress only for keys that went out.
        EXPECT_EQ(w.progress().size(), static_cast<std::size_t>(std::clamp(c.writesAccepted - 1, 0, 168)));
    }
}

// A read does not clear the table: a reply that is only the end marker leaves slot 4's codes in
// place and posts nothing.
TEST_F(LumarTest, KeyReadWithOnlyTheEndMarkerKeepsTheTable) {
    ASSERT_TRUE(lumar.setKey(normal(5, 1, {4})));
    script->replies = {payload({0xF6})};
    ASSERT_TRUE(lumar.readKeysFromDev(&window));
    EXPECT_THAT(sent(), ElementsAre(payload({0x00, 0xF2})));
    ASSERT_NE(lumar.key(4), nullptr);
    EXPECT_THAT(static_cast<const CNormalKeyDefine*>(lumar.key(4))->codes, ElementsAre(4));
    EXPECT_TRUE(window.posts.empty());
}

// Progress follows the order records arrive: slot 4, then 167 (layer 2 key 84), then 5. The
// macro's first packet announces L = 54, and its second packet is taken as the continuation even
// with its marker bytes cleared.
TEST_F(LumarTest, KeyReadStoresRecordsAndTakesAMacrosSecondPacketWhateverItLooksLike) {
    auto packets = macroPackets(2, 84);
    packets[1][1] = 0x00; // not a key record marker: still the macro's continuation
    packets[1][0] = 0x00;
    script->replies = {payload({0x00, 0xF0, 0x01, 0x05, 0x00, 0x02, 0xE0, 0x06}), packets[0], packets[1],
                       payload({0x00, 0xF0, 0x01, 0x06, 0x01, 0x01, 0x2C, 0x01, 0x09}), payload({0xF6})};
    ASSERT_TRUE(lumar.readKeysFromDev(&window));
    EXPECT_THAT(window.progress(), ElementsAre(4, 167, 5));

    const auto* n = dynamic_cast<const CNormalKeyDefine*>(lumar.key(4));
    ASSERT_NE(n, nullptr);
    EXPECT_THAT(n->codes, ElementsAre(224, 6));
    const auto* m = dynamic_cast<const CMacroKeyDefine*>(lumar.key(167));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->codes.size(), 54u);
    EXPECT_EQ(m->codes[53], 54);
    EXPECT_EQ(m->defineType, 2);
    EXPECT_EQ(m->cycles, 1);
    const auto* c = dynamic_cast<const CContinousKeyDefine*>(lumar.key(5));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->interval, 300);
    EXPECT_THAT(c->codes, ElementsAre(9));
}

TEST_F(LumarTest, KeyReadSkipsRecordsOutsideTheFormat) {
    ASSERT_TRUE(lumar.setKey(normal(1, 1, {4})));
    // Layer 3 names no slot, but both packets are the record's own: the second, which
    // would otherwise end the read, is consumed with it.
    auto badSlotMacro = macroPackets(3, 1);
    badSlotMacro[1][0] = 0xF6;
    script->replies = {
        payload({0x00, 0xF0, 0x01, 0x01, 0x05}),       // type 5
        payload({0x00, 0xF0, 0x00, 0x01, 0x00, 0x01}), // layer 0
        payload({0x00, 0xF0, 0x01, 0x00, 0x00, 0x01}), // key 0
        payload({0x00, 0xF0, 0x01, 0x55, 0x00, 0x01}), // key 85
        payload({0x00, 0xF0, 0x01, 0x01, 0x00, 59}),   // more codes than a packet holds
        badSlotMacro[0],
        badSlotMacro[1],
        payload({0x00, 0x77, 0x01, 0x01}), // not a key record
        payload({0xF6}),
    };
    ASSERT_TRUE(lumar.readKeysFromDev(&window));
    // All nine replies are consumed and nothing is posted, so no skipped record reached a slot;
    // only slot 0, set before the read, remains.
    EXPECT_TRUE(script->replies.empty());
    EXPECT_TRUE(window.posts.empty());
    EXPECT_THAT(static_cast<const CNormalKeyDefine*>(lumar.key(0))->codes, ElementsAre(4));
    for (int slot = 1; slot < 168; ++slot)
        EXPECT_EQ(lumar.key(slot), nullptr) << slot;
}

// With the reply queue empty, each read returns 0 as a timeout, and every read must have used
// kReadTimeoutMs.
TEST_F(LumarTest, KeyboardThatStopsAnsweringEndsTheReadWithFailure) {
    script->replies = {payload({0x00, 0xF0, 0x01, 0x01, 0x00, 0x01, 0x04})};
    EXPECT_FALSE(lumar.readKeysFromDev(nullptr));
    EXPECT_THAT(script->readTimeouts, Each(kReadTimeoutMs));
    EXPECT_NE(lumar.key(0), nullptr) << "what arrived before the silence is kept";

    // The first packet of a macro alone stores nothing for slot 1 (layer 1 key 2).
    script->replies = {macroPackets(1, 2)[0]}; // the second packet never comes
    EXPECT_FALSE(lumar.readKeysFromDev(nullptr));
    EXPECT_EQ(lumar.key(1), nullptr);

    // A failed begin request also ends the read with failure.
    script->writesBeforeFailure = 0;
    EXPECT_FALSE(lumar.readKeysFromDev(nullptr));
}

TEST_F(LumarTest, KeyReadCountsEveryReportTowardsItsBound) {
    // A keyboard that never ends: macro records of the longest stream, one after another.
    // Every slot a longest macro plus the end marker is the most a read may take.
    const std::size_t packetsPerMacro = CMacroKeyDefine::packetCount(CMacroKeyDefine::kMaxStreamLength);
    // 168 slots each holding the longest macro, plus the end marker, is the most reports one read
    // may take. The script offers two macros more than that, so only this bound can stop the read,
    // and replies left over show that it did.
    const std::size_t bound = 168 * packetsPerMacro + 1;
    const Payload first = payload({0x00, 0xF0, 0x01, 0x01, 0x02, 1, 0, 0, 0, 0xFF, 0xFF});
    const Payload continuation = payload({0x00, 0x00});
    while (script->replies.size() < bound + 2 * packetsPerMacro) {
        script->replies.push_back(first);
        for (std::size_t p = 1; p < packetsPerMacro; ++p)
            script->replies.push_back(continuation);
    }
    EXPECT_FALSE(lumar.readKeysFromDev(nullptr));
    EXPECT_LE(script->readTimeouts.size(), bound) << "continuation packets count too";
    EXPECT_FALSE(script->replies.empty());
}

TEST_F(LumarTest, LightWriteSendsSevenReportsWithEightBytesInTheLast) {
    auto& light = lumar.lightArea();
    for (std::size_t i = 0; i < light.size(); ++i)
        light[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(lumar.writeLightToDev());
    const auto payloads = sent();
    ASSERT_EQ(payloads.size(), 7u);
    EXPECT_EQ(payloads[0], payload({0x00, 0xE1}));
    // The 252 light bytes go out as four slices of 61 and one of 8. Each slice is tagged 0xE0 with
    // its length at byte 2 and its data from byte 3, and unused tail bytes are zero. A 0x00, 0xE1
    // begin and an all-0xE6 end make seven reports.
    const std::size_t sizes[] = {61, 61, 61, 61, 8};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const Payload& p = payloads[i + 1];
        EXPECT_EQ(p[0], 0x00);
        EXPECT_EQ(p[1], 0xE0);
        EXPECT_EQ(p[2], sizes[i]);
        for (std::size_t b = 0; b < 61; ++b)
            EXPECT_EQ(p[3 + b], b < sizes[i] ? static_cast<uint8_t>(offset + b) : 0) << i << ":" << b;
        offset += sizes[i];
    }
    EXPECT_EQ(payloads[6], filled(0xE6, 0xE6, 0xE6));
}

TEST_F(LumarTest, LightWriteReportsAFailedReport) {
    // Accepting 0, 3 or 6 writes makes the begin marker, a data slice or the end marker fail.
    for (int accepted : {0, 3, 6}) {
        script->written.clear();
        script->writesBeforeFailure = accepted;
        EXPECT_FALSE(lumar.writeLightToDev()) << accepted;
        EXPECT_EQ(script->written.size(), static_cast<std::size_t>(accepted));
    }
}

TEST_F(LumarTest, LightReadFillsFromTheRunningOffsetAndStopsAtTheEndOfTheArea) {
    auto& light = lumar.lightArea();
    light.fill(0x55);
    Payload first = payload({0x00, 0xE0, 61});
    Payload second = payload({0x00, 0xE0, 3, 0xA1, 0xA2, 0xA3});
    for (int i = 0; i < 61; ++i)
        first[3 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(i + 1);
    // The 0x99 payload is not a slice and is ignored: the second slice still lands at offset 61,
    // and the last reply ends the read.
    script->replies = {first, payload({0x00, 0x99, 0x10, 0x77}), second, payload({0xF6, 0xE6})};
    ASSERT_TRUE(lumar.readLightFromDev());
    EXPECT_THAT(sent(), ElementsAre(payload({0x00, 0xE2})));
    EXPECT_EQ(light[0], 1);
    EXPECT_EQ(light[60], 61);
    EXPECT_THAT(std::vector<uint8_t>(light.begin() + 61, light.begin() + 64), ElementsAre(0xA1, 0xA2, 0xA3));
    EXPECT_EQ(light[64], 0x55) << "bytes the keyboard did not send keep their value";
    EXPECT_EQ(light[251], 0x55);

    // More data than the area holds, and a slice claiming more than a payload carries.
    Payload big = payload({0x00, 0xE0, 200});
    // A length of 200, more than a payload carries, and six slices for a 252-byte area must still
    // leave every byte at 0x11.
    big.fill(0x11);
    big[0] = 0x00;
    big[1] = 0xE0;
    big[2] = 200;
    script->replies = {big, big, big, big, big, big, payload({0x00, 0xE6})};
    ASSERT_TRUE(lumar.readLightFromDev());
    EXPECT_THAT(light, Each(0x11));

    // Without an end reply the read times out and fails.
    script->replies = {first};
    EXPECT_FALSE(lumar.readLightFromDev());
}
