/*
 * Unit tests for AppState's defaults: what a fresh state holds, what resetToDefaults writes for a
 * keyboard type, which fields it leaves alone, the per-type default hardware codes from
 * defaultHwCode, and the ranges kindForHwCode maps codes into. Slots are reached through
 * slotIndex(key, level), with level 0 the plain layer and level 1 the Fn layer; modes hold
 * AssignKind values as ints, which kindOf converts for comparison.
 */
#include <gtest/gtest.h>

#include "model/AppState.h"

namespace tovik {
namespace {

int kindOf(AssignKind k) {
    return static_cast<int>(k);
}

// A default-constructed state has no language, type 0, every slot zeroed and empty catalogues.
TEST(AppStateConstruction, StartsEmpty) {
    AppState s;
    EXPECT_EQ(s.language, "");
    EXPECT_EQ(s.deviceType, 0);
    EXPECT_TRUE(s.keyNames.empty());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_EQ(s.modes[slot], 0);
        EXPECT_EQ(s.hwCodes[slot], 0);
        EXPECT_EQ(s.comboKeys[slot], ViewList());
    }
    EXPECT_EQ(s.areas[84], BacklightArea());
    EXPECT_EQ(s.predefinedMacros.SizeOfView, 0);
}

// Type 1 layout: every key is Single on the plain layer except key 80, a Function key with code
// 156.
TEST(AppStateReset, Type1GivesTheDefaultLayout) {
    AppState s;
    s.deviceType = 1;
    s.resetToDefaults();
    for (int key = 1; key <= kKeyCount; ++key) {
        const int top = AppState::slotIndex(key, 0);
        if (key == 80) {
            EXPECT_EQ(s.modes[top], kindOf(AssignKind::Function));
            EXPECT_EQ(s.hwCodes[top], 156);
        } else {
            EXPECT_EQ(s.modes[top], kindOf(AssignKind::Single)) << "key " << key;
        }
    }
    // On the Fn layer F1 to F11 (keys 2 to 12) are media keys with codes from 108 to 120, for
    // example key 2 gets 118 and key 12 gets 113; keys 1 and 13 are Function keys, and the listed
    // keys have no Fn assignment at all.
    const auto fn = [&](int key) { return AppState::slotIndex(key, 1); };
    for (int key = 2; key <= 12; ++key) {
        EXPECT_EQ(s.modes[fn(key)], kindOf(AssignKind::Multimedia)) << "F" << key - 1;
        EXPECT_GE(s.hwCodes[fn(key)], 108);
        EXPECT_LE(s.hwCodes[fn(key)], 120);
    }
    EXPECT_EQ(s.hwCodes[fn(2)], 118);
    EXPECT_EQ(s.hwCodes[fn(12)], 113);
    EXPECT_EQ(s.modes[fn(1)], kindOf(AssignKind::Function));
    EXPECT_EQ(s.hwCodes[fn(1)], 135);
    EXPECT_EQ(s.modes[fn(13)], kindOf(AssignKind::Function));
    EXPECT_EQ(s.hwCodes[fn(13)], 151);
    EXPECT_EQ(s.modes[fn(14)], kindOf(AssignKind::Single));
    EXPECT_EQ(s.hwCodes[fn(14)], 78);
    EXPECT_EQ(s.modes[fn(16)], kindOf(AssignKind::Single));
    EXPECT_EQ(s.hwCodes[fn(16)], 81);
    for (int key : {22, 27, 33, 42, 48, 56, 62, 68}) {
        EXPECT_EQ(s.modes[fn(key)], kindOf(AssignKind::NotSet)) << "key " << key;
        EXPECT_EQ(s.hwCodes[fn(key)], 0);
    }
    // The first two slots stay 0 after the reset, and the three catalogues get view sizes of 7, 5
    // and 7.
    EXPECT_EQ(s.modes[0], 0);
    EXPECT_EQ(s.modes[1], 0);
    EXPECT_EQ(s.predefinedMacros.SizeOfView, 7);
    EXPECT_EQ(s.predefinedCombos.SizeOfView, 5);
    EXPECT_EQ(s.predefinedEmus.SizeOfView, 7);
}

TEST(AppStateReset, EmptiesListsButKeepsWhatIsNotConfiguration) {
    AppState s;
    s.language = "en-US";
    s.currentKeyId = 33;
    s.currentLayer = 1;
    s.areas[7] = {1, 2, 3};
    s.areaSelected[7] = true;
    s.predefinedCombos.SizeOfView = 5;
    s.predefinedCombos.append("New Combo 1");
    s.comboKeys[10].SizeOfView = 4;
    s.comboKeys[10].append("A");
    s.comboKeys[10].Delay = 99;
    s.hwCodes[10] = 126;
    s.hwCodes[11] = 0;
    s.hwCodes[12] = 160;

    s.resetToDefaults(0); // no recognised keyboard: codes stay, kinds are recomputed
    // Lists are emptied but keep their view size, and a slot list's Delay goes back to 30.
    EXPECT_TRUE(s.predefinedCombos.empty());
    EXPECT_TRUE(s.comboKeys[10].empty());
    EXPECT_EQ(s.comboKeys[10].Delay, 30);
    EXPECT_EQ(s.comboKeys[10].SizeOfView, 4);
    EXPECT_EQ(s.hwCodes[10], 126);
    // Kinds come from kindForHwCode on the kept codes: 126 is Mouse, 0 NotSet, 160 Single.
    EXPECT_EQ(s.modes[10], kindOf(AssignKind::Mouse));
    EXPECT_EQ(s.modes[11], kindOf(AssignKind::NotSet));
    EXPECT_EQ(s.modes[12], kindOf(AssignKind::Single));

    // With an explicit type the reset uses that type's layout but leaves language, selection,
    // backlight areas and deviceType untouched.
    s.resetToDefaults(3);
    EXPECT_EQ(s.language, "en-US");
    EXPECT_EQ(s.currentKeyId, 33);
    EXPECT_EQ(s.currentLayer, 1);
    EXPECT_EQ(s.areas[7], (BacklightArea{1, 2, 3}));
    EXPECT_TRUE(s.areaSelected[7]);
    EXPECT_EQ(s.deviceType, 0) << "a reset for a type does not change the detected type";
}

// Each case lists the expected code for types 0 to 5; type 6 is beyond the table and expects 0, as
// do keys 0, 85 and -1 and level 2.
TEST(AppStateDefaults, TypesDifferOnlyWhereTheirLayoutsDo) {
    struct Case {
        int key, level;
        int byType[6]; // index 0: no recognised keyboard
    };
    const Case cases[] = {
        {1, 0, {0, 1, 1, 1, 1, 1}},
        {1, 1, {0, 135, 135, 135, 135, 0}},
        {14, 0, {0, 79, 79, 78, 78, 78}},
        {14, 1, {0, 78, 78, 79, 79, 79}},
        {15, 1, {0, 137, 137, 137, 137, 0}},
        {18, 1, {0, 148, 148, 0, 0, 0}},
        {21, 1, {0, 159, 159, 0, 0, 0}},
        {31, 1, {0, 136, 136, 136, 0, 0}},
        {45, 1, {0, 138, 0, 138, 0, 0}},
        {46, 1, {0, 140, 140, 140, 140, 0}},
        {76, 1, {0, 153, 153, 153, 153, 153}},
        {80, 0, {0, 156, 156, 156, 156, 156}},
        {80, 1, {0, 156, 156, 156, 156, 156}},
        {84, 0, {0, 90, 90, 90, 90, 90}},
        {84, 1, {0, 142, 142, 142, 142, 0}},
        {0, 0, {0, 0, 0, 0, 0, 0}},
        {85, 0, {0, 0, 0, 0, 0, 0}},
        {-1, 1, {0, 0, 0, 0, 0, 0}},
        {5, 2, {0, 0, 0, 0, 0, 0}},
    };
    // For example key 14 gives 79 on the plain layer for types 1 and 2 and 78 for types 3 to 5,
    // and the Fn layer has the two codes swapped.
    for (int type = 0; type <= 6; ++type) {
        AppState s;
        s.deviceType = type;
        for (const auto& c : cases) {
            const int want = type <= 5 ? c.byType[type] : 0;
            EXPECT_EQ(s.defaultHwCode(c.key, c.level), want)
                << "type " << type << " key " << c.key << " level " << c.level;
        }
    }
}

// The cases sit on the edges of each range: 75 to 77 Power, 108 to 125 Multimedia, 126 to 134
// Mouse, 135 to 159 and 161 to 199 Function, 0 NotSet, and the rest, negatives and 160 included,
// Single.
TEST(AppStateDefaults, KindForHwCode) {
    const struct {
        int hw;
        AssignKind kind;
    } cases[] = {
        {0, AssignKind::NotSet},       {1, AssignKind::Single},     {-5, AssignKind::Single},
        {74, AssignKind::Single},      {75, AssignKind::Power},     {77, AssignKind::Power},
        {78, AssignKind::Single},      {107, AssignKind::Single},   {108, AssignKind::Multimedia},
        {125, AssignKind::Multimedia}, {126, AssignKind::Mouse},    {134, AssignKind::Mouse},
        {135, AssignKind::Function},   {159, AssignKind::Function}, {160, AssignKind::Single},
        {161, AssignKind::Function},   {199, AssignKind::Function}, {200, AssignKind::Single},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppState::kindForHwCode(c.hw), c.kind) << c.hw;
}

} // namespace
} // namespace tovik
