#include "model/DefaultLayouts.h"

namespace tovik {

namespace {

struct DefaultKey {
    uint8_t top; // HWCode on the top layer
    uint8_t fn;  // HWCode on the Fn layer, 0 for not set
};

// Keyboard type 1, by KeyId 0..84.
constexpr DefaultKey kType1[85] = {
    {0, 0},                                                                     // 0: no key
    {1, 135},                                                                   // Esc: Backlight 100%
    {2, 118},   {3, 120},  {4, 117},  {5, 115},  {6, 109},  {7, 108},           // F1..F6
    {8, 111},   {9, 110},  {10, 112}, {11, 114}, {12, 113}, {13, 151},          // F7..F12
    {79, 78},                                                                   // Scroll Lock: Print Screen
    {80, 137},                                                                  // Pause: Lamp Effect
    {84, 81},                                                                   // Delete: Insert
    {14, 161},                                                                  // `: Program Mode Swap
    {15, 148},  {16, 149}, {17, 150}, {18, 159},                                // 1..4: BT, BT/USB
    {19, 0},    {20, 0},   {21, 0},   {22, 0},   {23, 0},   {24, 0},            // 5..0
    {25, 0},    {26, 0},                                                        // - =
    {27, 0},                                                                    // Backspace
    {82, 136},                                                                  // Home: Color change
    {28, 0},                                                                    // Tab
    {29, 0},    {30, 0},   {31, 0},   {32, 0},   {33, 0},                       // Q W E R T
    {34, 0},    {35, 0},   {36, 0},   {37, 0},   {38, 0},                       // Y U I O P
    {39, 0},    {40, 0},                                                        // [ ]
    {41, 138},                                                                  // \: Demostrator
    {83, 140},                                                                  // Page Up: Record1
    {42, 0},                                                                    // Caps Lock
    {43, 0},    {44, 0},   {45, 0},   {46, 0},   {47, 0},                       // A S D F G
    {48, 0},    {49, 0},   {50, 0},   {51, 0},                                  // H J K L
    {52, 0},    {53, 0},                                                        // ; '
    {54, 0},                                                                    // Enter
    {86, 141},                                                                  // Page Down: Record2
    {55, 0},                                                                    // Left Shift
    {56, 0},    {57, 0},   {58, 0},   {59, 0},   {60, 0},   {61, 0},   {62, 0}, // Z..M
    {63, 0},    {64, 0},   {65, 0},                                             // , . /
    {66, 0},                                                                    // Right Shift
    {87, 145},                                                                  // Up: Lightness+
    {85, 139},                                                                  // End: Backlight Macro
    {67, 0},                                                                    // Left Ctrl
    {68, 153},                                                                  // Left Windows: WinLock
    {69, 154},                                                                  // Left Alt: Win/Alt Swap
    {70, 146},                                                                  // Space: Backlight Pause
    {71, 0},                                                                    // Right Alt
    {156, 156},                                                                 // Fn: FN on both layers
    {74, 0},                                                                    // Right Ctrl
    {88, 143},                                                                  // Left: Breathe+
    {89, 144},                                                                  // Down: Lightness-
    {90, 142},                                                                  // Right: Breathe-
};

// Where the other types differ from type 1. Each change holds for types first..last,
// because every type from 3 on starts from the one before it.
struct DefaultChange {
    uint8_t firstType;
    uint8_t lastType;
    uint8_t keyId;
    uint8_t level;
    uint8_t hwCode;
};

constexpr DefaultChange kChanges[] = {
    {2, 2, 45, 1, 0}, {3, 5, 14, 0, 78}, {3, 5, 14, 1, 79}, {3, 5, 18, 1, 0}, {3, 5, 19, 1, 0},
    {3, 5, 20, 1, 0}, {3, 5, 21, 1, 0},  {4, 5, 31, 1, 0},  {4, 5, 45, 1, 0}, {5, 5, 1, 1, 0},
    {5, 5, 15, 1, 0}, {5, 5, 46, 1, 0},  {5, 5, 60, 1, 0},  {5, 5, 73, 1, 0}, {5, 5, 74, 1, 0},
    {5, 5, 78, 1, 0}, {5, 5, 82, 1, 0},  {5, 5, 83, 1, 0},  {5, 5, 84, 1, 0},
};

constexpr std::array<std::array<uint8_t, kDefaultRowStride>, 5> buildTable() {
    std::array<std::array<uint8_t, kDefaultRowStride>, 5> table{};
    for (int type = 1; type <= 5; ++type) {
        auto& row = table[type - 1];
        for (int key = 0; key < 85; ++key) {
            row[2 * key] = kType1[key].top;
            row[2 * key + 1] = kType1[key].fn;
        }
        for (const auto& c : kChanges)
            if (type >= c.firstType && type <= c.lastType) row[2 * c.keyId + c.level] = c.hwCode;
    }
    return table;
}

} // namespace

constexpr std::array<std::array<uint8_t, kDefaultRowStride>, 5> defaultHwTable = buildTable();

} // namespace tovik
