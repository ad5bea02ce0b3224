/*
 * Fills AppState's key tables from two constant tables, then converts between key names, KeyCodes
 * and HWCodes with them. kKeyNames gives the English name of each KeyCode, and kCodeRuns pairs
 * HWCodes with KeyCodes in runs. buildKeyTables expands both into the maps and arrays the lookups
 * read, and the lookups read only what it fills. A label goes to an HWCode through its name, that
 * name's lowest KeyCode and codeToHw; an HWCode goes back through hwToCode and keyNames.
 */
#include "model/KeyCodes.h"

#include <cstddef>

#include "facts/KeyboardFacts.h"
#include "model/AppState.h"

namespace tovik {

namespace {

struct KeyName {
    int32_t code;
    const char* name;
};

// English name of every KeyCode that has one, ascending. Names repeat; a lookup by
// name takes the lowest code.
constexpr KeyName kKeyNames[] = {
    {1, "Left mouse button"},
    {2, "Right mouse button"},
    {3, "Control-break processing"},
    {4, "Middle mouse button"},
    {5, "X1 mouse button"},
    {6, "X2 mouse button"},
    {8, "BACKSPACE"},
    {9, "TAB"},
    {10, "Reserved"},
    {11, "Reserved"},
    {12, "CLEAR"},
    {13, "ENTER"},
    {16, "SHIFT"},
    {17, "Left CTRL"},
    {18, "Left ALT"},
    {19, "PAUSE"},
    {20, "CAPS LOCK"},
    {21, "IME Hangul mode"},
    {23, "IME Junja mode"},
    {24, "IME final mode"},
    {25, "IME Kanji mode"},
    {27, "ESC"},
    {28, "IME convert"},
    {29, "IME nonconvert"},
    {30, "IME accept"},
    {31, "IME mode change request"},
    {32, "SPACEBAR"},
    {33, "PAGE UP"},
    {34, "PAGE DOWN"},
    {35, "END"},
    {36, "HOME"},
    {37, "LEFT ARROW"},
    {38, "UP ARROW"},
    {39, "RIGHT ARROW"},
    {40, "DOWN ARROW"},
    {41, "SELECT"},
    {42, "PRINT"},
    {43, "EXECUTE"},
    {44, "PRINT SCREEN"},
    {45, "INS"},
    {46, "DEL"},
    {47, "HELP"},
    {48, "0"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {65, "A"},
    {66, "B"},
    {67, "C"},
    {68, "D"},
    {69, "E"},
    {70, "F"},
    {71, "G"},
    {72, "H"},
    {73, "I"},
    {74, "J"},
    {75, "K"},
    {76, "L"},
    {77, "M"},
    {78, "N"},
    {79, "O"},
    {80, "P"},
    {81, "Q"},
    {82, "R"},
    {83, "S"},
    {84, "T"},
    {85, "U"},
    {86, "V"},
    {87, "W"},
    {88, "X"},
    {89, "Y"},
    {90, "Z"},
    {91, "Left Windows"},
    {92, "Right Windows"},
    {93, "Menu"},
    {94, "Reserved"},
    {95, "Sleep"},
    {96, "(0)"},
    {97, "(1)"},
    {98, "(2)"},
    {99, "(3)"},
    {100, "(4)"},
    {101, "(5)"},
    {102, "(6)"},
    {103, "(7)"},
    {104, "(8)"},
    {105, "(9)"},
    {106, "(*)"},
    {107, "(+)"},
    {108, "Separator"},
    {109, "(-)"},
    {110, "(.)"},
    {111, "(/)"},
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    {124, "F13"},
    {125, "F14"},
    {126, "F15"},
    {127, "F16"},
    {128, "F17"},
    {129, "F18"},
    {130, "F19"},
    {131, "F20"},
    {132, "F21"},
    {133, "F22"},
    {134, "F23"},
    {135, "F24"},
    {144, "NUM LOCK"},
    {145, "SCROLL LOCK"},
    {160, "Left SHIFT"},
    {161, "Right SHIFT"},
    {162, "Left CONTROL"},
    {163, "Right CONTROL"},
    {164, "Left Alt"},
    {165, "Right Alt"},
    {166, "Browser Back"},
    {167, "Browser Forward"},
    {168, "Browser Refresh"},
    {169, "Browser Stop"},
    {170, "Browser Search"},
    {171, "Browser Favorites"},
    {172, "Browser Start and Home"},
    {173, "Volume Mute"},
    {174, "Volume Down"},
    {175, "Volume Up"},
    {176, "Next Track"},
    {177, "Previous Track"},
    {178, "Stop Media"},
    {179, "Play/Pause Media"},
    {180, "Start Mail"},
    {181, "Select Media"},
    {182, "Start Application 1"},
    {183, "Start Application 2"},
    {186, ";"},
    {187, "+"},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "`"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "'"},
    {223, "Used for miscellaneous characters; it can vary by keyboard."},
    {224, "Reserved"},
    {225, "OEM specific"},
    {226, "<>|"},
    {229, "IME PROCESS"},
    {230, "OEM specific"},
    {231, "Used to pass Unicode characters as if they were keystrokes. The VK_PACKET key is the low word of "
          "a 32-bit Virtual Key value used for non-keyboard input methods. For more information, see Remark "
          "in KEYBDINPUT, SendInput, WM_KEYDOWN, and WM_KEYUP"},
    {232, "Unassigned"},
    {246, "Attn"},
    {247, "CrSel"},
    {248, "ExSel"},
    {249, "Erase EOF"},
    {250, "Play"},
    {251, "Zoom"},
    {252, "Reserved"},
    {253, "PA1"},
    {254, "Clear"},
    {269, "(Enter)"},
    {331, "Wake Up"},
    {332, "Sleep"},
    {333, "Power"},
    {364, "Next track"},
    {365, "Previous track"},
    {366, "Stop"},
    {367, "Play/Pause"},
    {368, "Mute"},
    {369, "VolumeUp"},
    {370, "VolumeDn"},
    {371, "Media Select"},
    {372, "E-mail"},
    {373, "Calculator"},
    {374, "My computer"},
    {375, "WWW Search"},
    {376, "WWW Home"},
    {377, "WWW Back"},
    {378, "WWW Forward"},
    {379, "WWW Stop"},
    {380, "WWW Refresh"},
    {381, "WWW Favorities"},
    {382, "Mouse Left"},
    {383, "Mouse Right"},
    {384, "Mouse Up"},
    {385, "Mouse Down"},
    {386, "Mouse Key Left"},
    {387, "Mouse Key Right"},
    {388, "Mouse Key Middle"},
    {389, "Mouse Wheel Up"},
    {390, "Mouse Wheel Dn"},
    {391, "Backlight 100%"},
    {392, "Color change"},
    {393, "Lamp Effect"},
    {394, "Demostrator"},
    {395, "Backlight Macro"},
    {396, "Backlight Record1"},
    {397, "Backlight Record2"},
    {398, "Breathe Frequence-"},
    {399, "Breathe Frequence+"},
    {400, "Backlight Lightness-"},
    {401, "Backlight Lightness+"},
    {402, "Backlight Pause"},
    {403, "Reversed"},
    {404, "BT Device1"},
    {405, "BT Device2"},
    {406, "BT Device3"},
    {407, "Keyboard Lock"},
    {408, "Caps/LeftCtrl Swap"},
    {409, "WinLock"},
    {410, "LeftWin/LeftAlt Swap"},
    {411, "Reversed"},
    {412, "FN"},
    {413, "DPI+"},
    {414, "DPI-"},
    {415, "BT/USB Mode Swap"},
    {416, "<>|"},
    {417, "Program Mode Swap"},
    {418, "Time For BT Sleep"},
    {455, "Left Double Click"},
};

// HWCode <- KeyCode pairs, as runs of consecutive values on both sides.
struct CodeRun {
    // First HWCode of the run, paired with codeFirst; each following HWCode goes with the
    // following KeyCode.
    int32_t hwFirst;
    int32_t codeFirst;
    // Run length: {2, 112, 12} pairs HWCodes 2..13 with KeyCodes 112..123.
    int32_t count;
};

// Sorted by HWCode, not by KeyCode; a KeyCode in no run is left at HWCode 0 by buildKeyTables.
constexpr CodeRun kCodeRuns[] = {
    {1, 27, 1},    {2, 112, 12},   {14, 192, 1},  {15, 49, 9},   {24, 48, 1},   {25, 189, 1},  {26, 187, 1},
    {27, 8, 2},    {29, 81, 1},    {30, 87, 1},   {31, 69, 1},   {32, 82, 1},   {33, 84, 1},   {34, 89, 1},
    {35, 85, 1},   {36, 73, 1},    {37, 79, 2},   {39, 219, 1},  {40, 221, 1},  {41, 220, 1},  {42, 20, 1},
    {43, 65, 1},   {44, 83, 1},    {45, 68, 1},   {46, 70, 3},   {49, 74, 3},   {52, 186, 1},  {53, 222, 1},
    {54, 13, 1},   {55, 160, 1},   {56, 90, 1},   {57, 88, 1},   {58, 67, 1},   {59, 86, 1},   {60, 66, 1},
    {61, 78, 1},   {62, 77, 1},    {63, 188, 1},  {64, 190, 2},  {66, 161, 2},  {68, 91, 1},   {69, 164, 1},
    {70, 32, 1},   {71, 165, 1},   {72, 92, 2},   {74, 163, 1},  {75, 331, 3},  {78, 44, 1},   {79, 145, 1},
    {80, 19, 1},   {81, 45, 1},    {82, 36, 1},   {83, 33, 1},   {84, 46, 1},   {85, 35, 1},   {86, 34, 1},
    {87, 38, 1},   {88, 37, 1},    {89, 40, 1},   {90, 39, 1},   {91, 144, 1},  {92, 111, 1},  {93, 106, 1},
    {94, 103, 3},  {97, 100, 3},   {100, 97, 3},  {103, 96, 1},  {104, 110, 1}, {105, 109, 1}, {106, 107, 1},
    {107, 269, 1}, {108, 364, 52}, {160, 226, 1}, {161, 417, 2}, {199, 455, 1},
};

} // namespace

void AppState::buildKeyTables() {
    // Clearing first makes a second call rebuild the tables rather than add to them.
    keyNames.clear();
    for (const auto& [code, name] : kKeyNames)
        keyNames[code] = name;
    codeByName.clear();
    // emplace keeps an existing key, so a repeated name keeps its lowest code: "Sleep" is both 95
    // and 332, and maps to 95.
    for (const auto& [code, name] : keyNames) // ascending codes: the first one of a name stays
        codeByName.emplace(name, code);

    // Reset to 0 so that KeyCodes in no run read as HWCode 0.
    codeToHw.fill(0);
    for (const auto& run : kCodeRuns)
        for (int32_t i = 0; i < run.count; ++i)
            codeToHw[run.codeFirst + i] = static_cast<uint32_t>(run.hwFirst + i);

    // The inverse; a later KeyCode overwrites an earlier one, so HWCode 0 ends at 1023.
    hwToCode.fill(0);
    // Every KeyCode is walked in ascending order, mapped or not; an HWCode that no run reaches
    // keeps KeyCode 0.
    for (uint32_t code = 0; code < kKeyCodeTableSize; ++code)
        hwToCode[codeToHw[code]] = code;

    // Building the tables also sets the interface language to Chinese.
    language = kChinese;
}

std::string AppState::labelForCode(int32_t keyCode, bool withDirection) const {
    // Only the bits in kKeyCodeMask pick the name, while isReleaseCode on the full code picks the
    // direction; a code with no name gives kNoName, with or without direction.
    const auto it = keyNames.find(keyCode & kKeyCodeMask);
    if (it == keyNames.end()) return std::string(kNoName);
    if (!withDirection) return it->second;
    return keyStepLabel(it->second, isReleaseCode(keyCode) ? StepDirection::Release : StepDirection::Press);
}

int32_t AppState::codeForHw(int32_t hwCode) const {
    // A negative code gives -1 and one beyond the table gives 0; HWCode 2 gives KeyCode 112
    // through the run {2, 112, 12}.
    if (hwCode < 0) return -1;
    if (hwCode >= kKeyCodeTableSize) return 0;
    return static_cast<int32_t>(hwToCode[hwCode]);
}

std::string AppState::labelForHwCode(int32_t hwCode) const {
    // Goes from HWCode to KeyCode to name, so an HWCode no run reaches reads as KeyCode 0, which
    // has no name and gives kNoName.
    if (hwCode >= kKeyCodeTableSize) return std::string(kNoName);
    return labelForCode(codeForHw(hwCode), false);
}

int32_t AppState::valueForLabel(std::string_view label) const {
    // A label that reads as a delay returns sentDelayOf's value at once, with no name lookup.
    if (readsAsDelay(label)) return sentDelayOf(label);
    // The label is a name, or a name with an arrow; when both readings name a key, the lower
    // KeyCode counts.
    int32_t code = -1;
    const auto consider = [&](std::string_view name) {
        const auto it = codeByName.find(name);
        // code stays -1 until a name is found, and a later reading replaces it only with a lower
        // KeyCode.
        if (it != codeByName.end() && (code < 0 || it->second < code)) code = it->second;
    };
    consider(label);
    // keyStepOf strips an arrow; when it finds no direction, only the whole label is tried.
    if (const KeyStep step = keyStepOf(label); step.direction != StepDirection::None) consider(step.label);
    // With no match the result is 0. "Mute" is only KeyCode 368, which the run {108, 364, 52}
    // sends to HWCode 108 + 4 = 112.
    return code < 0
               ? 0
               : static_cast<int32_t>(codeToHw[static_cast<std::size_t>(code) & (kKeyCodeTableSize - 1)]);
}

} // namespace tovik
