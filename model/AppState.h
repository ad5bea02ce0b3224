#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "facts/KeyboardFacts.h"
#include "model/BacklightArea.h"
#include "model/ViewList.h"

class CLumarHWI;
class TovikWindow;

namespace tovik {

inline constexpr int32_t kAreaCount = 85;      // area 0 carries no key
inline constexpr int32_t kDeviceTypeCount = 5; // keyboard types 1..5
inline constexpr int32_t kKeyCodeTableSize = 1024;

// What a key slot does (the slot's Mode).
enum class AssignKind : int32_t {
    NotSet = 0,
    Single = 1,
    Combo = 2,
    Macro = 3,
    Emulation = 4,
    Multimedia = 5,
    Mouse = 6,
    Function = 7,
    Power = 8,
};

// Hash of names that also takes a string_view, so that looking a label up copies nothing.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The one application-wide object: the configuration of both layers of every key,
// the catalogues, the backlight colours, and the run-time state several windows share.
// Text is UTF-8.
struct AppState {
    std::string language;   // "zh-CN" or "en-US"
    int32_t deviceType = 0; // keyboard type 1..5, 0 when none was recognised

    // Key codes (filled by buildKeyTables).
    std::map<int32_t, std::string> keyNames; // KeyCode -> English name
    // English name -> the lowest KeyCode with that name, so that labels are looked up, not searched.
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> codeByName;
    std::array<uint32_t, kKeyCodeTableSize> codeToHw{}; // KeyCode -> HWCode, 0 for none
    std::array<uint32_t, kKeyCodeTableSize> hwToCode{}; // HWCode -> KeyCode

    int32_t currentKeyId = 0; // key being edited; the editor works on slot 2 * currentKeyId + currentLayer
    int32_t currentLayer = 0; // 0 or 1

    // Catalogues: items are entry names, children the entries' content.
    ViewList predefinedMacros;
    ViewList predefinedCombos;
    ViewList predefinedEmus;

    std::array<BacklightArea, kAreaCount> areas{};

    // Key slots, indexed by slotIndex(KeyId, Level).
    std::array<int32_t, kSlotCount> modes{};   // AssignKind values
    std::array<int32_t, kSlotCount> hwCodes{}; // keyboard-side codes
    std::array<ViewList, kSlotCount> comboKeys;

    std::array<bool, kAreaCount> areaSelected{}; // selection in the backlight editor

    // The keyboard connection and the window that background transfers report to. The
    // program and the command-line tool own both; the model only carries them, so it does
    // not depend on the device library.
    CLumarHWI* device = nullptr;
    TovikWindow* progressWindow = nullptr;

    std::string firmwarePath; // firmware file chosen for download
    // Set by the window whose transfer ended because the keyboard went; the main window then tells
    // the user once and the program ends.
    bool transferCutByRemoval = false;

    static constexpr int32_t slotIndex(int32_t keyId, int32_t level) { return 2 * keyId + level; }

    // Default HWCode of a key on a layer for deviceType; 0 when deviceType is not 1..5
    // or the key is outside 0..84 or the layer outside 0..1.
    int32_t defaultHwCode(int32_t keyId, int32_t level) const;
    // The same for a given keyboard type.
    static int32_t defaultHwCode(int32_t type, int32_t keyId, int32_t level);

    // Kind of a slot holding only an HWCode (199, left double click, counts as Function).
    static AssignKind kindForHwCode(int32_t hwCode);

    // The Default command: empties the catalogues (SizeOfView 7, 5, 7) and every slot's list,
    // and gives every slot the default HWCode of the keyboard type with its kind. With a type
    // outside 1..5 each slot keeps its HWCode. Areas, selection, language, current key and
    // layer are not touched.
    void resetToDefaults() { resetToDefaults(deviceType); }
    void resetToDefaults(int32_t type);

    // ---- Key codes and labels (KeyCodes.cpp) --------------------------------
    // Builds keyNames, codeToHw and hwToCode and sets language to "zh-CN"; once at start.
    void buildKeyTables();
    // Name of KeyCode & 511, or "-- --". With direction, a name is followed by "  ↑↑" when
    // the release bit (512 and above) is set and by "  ↓↓" otherwise.
    std::string labelForCode(int32_t keyCode, bool withDirection) const;
    // Name of the key with that HWCode, or "-- --" (also for codes outside 0..1023).
    std::string labelForHwCode(int32_t hwCode) const;
    // KeyCode of an HWCode; -1 for a negative one, 0 for one above 1023.
    int32_t codeForHw(int32_t hwCode) const;
    // HWCode of a key label, press step or release step; milliseconds of a delay item
    // "[%d ms]"; 0 for any other text.
    int32_t valueForLabel(std::string_view label) const;
};

} // namespace tovik
