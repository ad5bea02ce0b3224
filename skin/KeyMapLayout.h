#pragma once

#include <span>

#include "skin/SkinLayout.h"

// The key assignment editor: seven pages over one frame. Every control of every page, the list panes,
// the child windows and the page pictures; the editor builds its table from it and the skin painter
// draws the 21 page pictures from it.
namespace tovik::layout::keymap {

inline constexpr int kPageCount = 7;
inline constexpr int kFirstPicture = 107; // page p: normal 107 + 3(p - 1), hover + 1, pressed + 2
inline constexpr Size kSize{610, 380};
inline constexpr int kTableSize = 220;

constexpr int normalPicture(int page) {
    return kFirstPicture + 3 * (page - 1);
}
constexpr int hoverPicture(int page) {
    return normalPicture(page) + 1;
}
constexpr int pressedPicture(int page) {
    return normalPicture(page) + 2;
}
// The page a control belongs to (0: the frame, active on every page).
constexpr int pageOf(int id) {
    return id < 100 ? 0 : id / 100;
}

// Frame.
inline constexpr int kDefault = 87;
inline constexpr int kConfirm = 88;
inline constexpr int kCancel = 89;
inline constexpr int kFirstTab = 90; // 90 + p - 1 shows page p; 92 and 96 are carried by no control
inline constexpr int kLastTab = kFirstTab + kPageCount - 1;
inline constexpr int kClose = 97;
inline constexpr int kTitle = 36;

// Page 1: single keys and combinations.
inline constexpr int kSingleRadio = 101;
inline constexpr int kComboRadio = 102;
inline constexpr int kRecordSingle = 104;
inline constexpr int kNewCombo = 105;
inline constexpr int kDeleteCombo = 106;
inline constexpr int kRecordCombo = 107;
inline constexpr int kSingleCaption = 151;
inline constexpr int kComboCaption = 152;
inline constexpr int kRecordSingleLabel = 154;
inline constexpr int kStopSingleLabel = 155;
inline constexpr int kChosenKeyLabel = 158;
inline constexpr int kRecordComboLabel = 159;
inline constexpr int kStopComboLabel = 160;

// Page 2: macros.
inline constexpr int kPlayTimes = 201;
inline constexpr int kAutoDelay = 203;
inline constexpr int kNewMacro = 205;
inline constexpr int kRemoveMacro = 206;
inline constexpr int kRecordMacro = 207;
inline constexpr int kPlayHeld = 208;
inline constexpr int kPlayToggle = 209;
inline constexpr int kRecordDelay = 210;
inline constexpr int kRecordMacroLabel = 267;
inline constexpr int kStopMacroLabel = 268;

// Page 3: emulations.
inline constexpr int kRecordEmu = 302;
inline constexpr int kNewEmu = 305;
inline constexpr int kDeleteEmu = 306;
inline constexpr int kRecordEmuLabel = 352;
inline constexpr int kStopEmuLabel = 353;

// Child windows.
inline constexpr int kCountEdit = 1001;
inline constexpr int kIntervalEdit = 1002;
inline constexpr int kRenameEdit = 1003;
inline constexpr int kKeysBox = 1005;
inline constexpr int kCatalogueBar = 1006;
inline constexpr int kContentBar = 1007;

// How the skin painter draws a control in the page pictures.
enum class Look {
    None,   // captions and invisible areas
    Button, // command button face
    Tab,
    Close,
    Radio,
    Row,   // list row
    Icon,  // a media or browser icon (glyph)
    Item,  // a row of the mouse or other page
    Power, // a power button (glyph)
    Frame, // a caption frame
};

// Symbols of the media, browser and power icons.
enum class Glyph {
    None,
    MediaSelect,
    PlayPause,
    Stop,
    Next,
    Previous,
    VolumeDown,
    VolumeUp,
    Mute,
    Back,
    Forward,
    BrowserStop,
    Refresh,
    Favourites,
    Search,
    Mail,
    Home,
    Computer,
    Calculator,
    Wake,
    Sleep,
    Power,
};

inline constexpr Rgb kGreen = rgb(0, 255, 0);

struct EditorControlRow {
    int id = -1;
    Rect rect;
    const char* zh = nullptr;
    const char* en = nullptr;
    bool isLabel = false;
    bool showsText = false;
    bool textVisible = true;
    unsigned textFormat = 1; // 1 centred, 0 left-aligned
    int fontIndex = 13;
    Rgb textColor = kDefaultTextColour;
    Rgb selectedTextColor = kDefaultTextColour;
    int value = -1;
    const char* tipZh = nullptr;
    const char* tipEn = nullptr;
    Look look = Look::None;
    Glyph glyph = Glyph::None;
};

// The 205 controls the editor fills, in table order: the frame, then pages 1 to 7.
std::span<const EditorControlRow> controls();

// A list pane: rows of consecutive ids over one list.
struct PaneRow {
    int page;
    int firstRow;
    int rows;
    Rect firstRect;
    int step;
    bool catalogue;
    int bar; // scroll bar id, 0 for none
};
// Catalogue and content panes of pages 1 to 3 (page 1's content rows lie under the keys box).
std::span<const PaneRow> panes();
Rect rowRect(const PaneRow& pane, int row);
// The pane of a page's catalogue or content list; nullptr where the page has none.
const PaneRow* paneOf(int page, bool catalogue);
// The pane a row belongs to; nullptr for any other control.
const PaneRow* paneOfRow(int id);

// The child windows of one page: shown or hidden, enabled, and where the scroll bars lie.
struct ChildState {
    bool shown;
    bool enabled;
};
struct BarPlacement {
    bool shown;
    Rect rect; // left, top, right, bottom as placed; the bar's thickness comes from its skin
    int rows;  // page of the bar; 0 leaves the range empty
};
struct PageChildren {
    ChildState count, interval, rename, keysBox;
    BarPlacement catalogueBar, contentBar;
};
const PageChildren& pageChildren(int page);

// Edit boxes at opening.
inline constexpr Rect kCountEditRect{495, 107, 539, 125};
inline constexpr Rect kIntervalEditRect{495, 196, 539, 214};
inline constexpr Rect kKeysBoxRect{406, 177, 542, 255};
inline constexpr int kEditFont = 13;

// The rename box and the keys box colours.
inline constexpr Rgb kEditText = rgb(255, 111, 0);
inline constexpr Rgb kEditTextBackground = rgb(40, 40, 40);

} // namespace tovik::layout::keymap
