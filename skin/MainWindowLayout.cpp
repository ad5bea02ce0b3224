/*
 * Fills the main window's three layout tables: the command controls, the keys with their
 * rectangles and captions, and the labels drawn over the buttons. Each table is a static array in
 * an unnamed namespace, and the three accessors hand out spans over it, so callers read fixed
 * storage that lasts the whole program. The key table is built at compile time by pairing
 * kKeyCaptions and kKeyRects index by index, which ties the order of the two together. Most labels
 * sit inset inside a command's area, so their text lands on the face that command draws.
 */
#include "skin/MainWindowLayout.h"

#include <array>

#include "facts/KeyCaptions.h"

namespace tovik::layout::main_window {

namespace {

// Colour of the web address label, which lies inside the web link command's area.
constexpr Rgb kLinkColour = rgb(200, 255, 50);
constexpr Rgb kVersionColour = rgb(0, 0, 0);

// The array's size is deduced from its entries, and their order is the table order commands()
// reports. The language button puts "English" in the first caption slot and "简体中文" in the second,
// the reverse of every other captioned row here. Help, Minimise and Exit leave both caption slots
// empty and carry only the trailing pair of strings.
const std::array kCommands{
    ControlRow{kHelp,
               {1205, 40, 1225, 65},
               nullptr,
               nullptr,
               false,
               13,
               kDefaultTextColour,
               Look::HelpButton,
               -1,
               "帮助",
               "Help"},
    ControlRow{kMinimise,
               {1170, 40, 1190, 65},
               nullptr,
               nullptr,
               false,
               13,
               kDefaultTextColour,
               Look::MinimiseButton,
               -1,
               "最小化",
               "Minimise"},
    ControlRow{kExit,
               {1240, 40, 1260, 65},
               nullptr,
               nullptr,
               false,
               13,
               kDefaultTextColour,
               Look::CloseButton,
               -1,
               "退出",
               "Exit"},
    ControlRow{kLanguage,
               {880, 35, 987, 75},
               "English",
               "简体中文",
               false,
               13,
               kDefaultTextColour,
               Look::LanguageButton},
    ControlRow{
        kExport, {332, 35, 442, 75}, "导出配置", "Export", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{
        kImport, {442, 35, 552, 75}, "导入配置", "Import", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{
        kDefault, {552, 35, 662, 75}, "默认配置", "Default", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{kWriteKeys,
               {662, 35, 770, 75},
               "写入按键",
               "Write key settings",
               false,
               13,
               kDefaultTextColour,
               Look::Button},
    ControlRow{kBacklight,
               {770, 35, 880, 75},
               "设置背光",
               "Write back light",
               false,
               13,
               kDefaultTextColour,
               Look::Button},
    ControlRow{
        kLayer, {607, 525, 717, 565}, "FN层键", "FN Layer", false, 13, kDefaultTextColour, Look::LayerButton},
    ControlRow{
        kWebLink, {50, 68, 250, 88}, "网址连接", "web link", false, 13, kDefaultTextColour, Look::Link},
};

// Where each key lies, KeyId 1 first; its caption is the same entry of kKeyCaptions.
constexpr std::array<Rect, kKeyCount> kKeyRects{{
    {260, 152, 310, 204},   // Esc
    {310, 152, 360, 204},   // F1
    {360, 152, 410, 204},   // F2
    {410, 152, 460, 204},   // F3
    {460, 152, 510, 204},   // F4
    {510, 152, 560, 204},   // F5
    {560, 152, 611, 204},   // F6
    {611, 152, 661, 204},   // F7
    {661, 152, 711, 204},   // F8
    {711, 152, 761, 204},   // F9
    {762, 152, 812, 204},   // F10
    {812, 152, 862, 204},   // F11
    {862, 152, 912, 204},   // F12
    {912, 152, 962, 204},   // Print
    {963, 152, 1013, 204},  // Pause
    {1013, 152, 1063, 204}, // Delete
    {260, 205, 310, 257},   // ~
    {310, 205, 360, 257},   // 1
    {360, 205, 410, 257},   // 2
    {410, 205, 460, 257},   // 3
    {460, 205, 510, 257},   // 4
    {511, 205, 561, 257},   // 5
    {561, 205, 611, 257},   // 6
    {611, 205, 661, 257},   // 7
    {661, 205, 712, 257},   // 8
    {712, 205, 761, 257},   // 9
    {762, 205, 812, 257},   // 0
    {812, 205, 863, 257},   // -
    {863, 205, 913, 257},   // +
    {914, 205, 1013, 257},  // BackSpace
    {1013, 205, 1063, 257}, // Home
    {260, 258, 335, 309},   // Tab
    {336, 258, 386, 309},   // Q
    {386, 258, 436, 309},   // W
    {436, 258, 486, 309},   // E
    {486, 258, 537, 309},   // R
    {537, 258, 587, 309},   // T
    {587, 258, 637, 309},   // Y
    {637, 258, 687, 309},   // U
    {687, 258, 738, 309},   // I
    {738, 258, 788, 309},   // O
    {788, 258, 838, 309},   // P
    {839, 258, 889, 309},   // [
    {889, 258, 939, 309},   // ]
    {939, 258, 1013, 309},  // Backslash
    {1013, 258, 1063, 309}, // Page Up
    {260, 310, 354, 360},   // Caps Lock
    {354, 310, 404, 360},   // A
    {404, 310, 455, 360},   // S
    {455, 310, 505, 360},   // D
    {505, 310, 555, 360},   // F
    {555, 310, 606, 360},   // G
    {606, 310, 656, 360},   // H
    {656, 310, 706, 360},   // J
    {706, 310, 757, 360},   // K
    {757, 310, 807, 360},   // L
    {807, 310, 857, 360},   // ;
    {857, 310, 908, 360},   // '
    {908, 310, 1013, 360},  // Enter
    {1013, 310, 1063, 360}, // Page Down
    {260, 361, 381, 412},   // Shift
    {381, 361, 432, 412},   // Z
    {432, 361, 482, 412},   // X
    {482, 361, 532, 412},   // C
    {532, 361, 583, 412},   // V
    {583, 361, 633, 412},   // B
    {633, 361, 683, 412},   // N
    {683, 361, 734, 412},   // M
    {734, 361, 784, 412},   // <
    {784, 361, 834, 412},   // >
    {834, 361, 884, 412},   // ?
    {885, 361, 965, 412},   // Shift
    {966, 361, 1013, 412},  // Up
    {1013, 361, 1063, 412}, // End
    {260, 413, 321, 465},   // Ctrl
    {321, 413, 383, 465},   // Win
    {383, 413, 445, 465},   // Alt
    {445, 413, 763, 465},   // Space
    {763, 413, 813, 465},   // Alt
    {813, 413, 863, 465},   // Fn
    {863, 413, 913, 465},   // Ctrl
    {913, 413, 963, 465},   // Left
    {963, 413, 1013, 465},  // Down
    {1013, 413, 1063, 465}, // Right
}};

// Built at compile time by index: entry 0 joins the Esc caption with {260, 152, 310, 204}, and
// with ids of 99 plus the key index it becomes control 100. Moving a rectangle in kKeyRects
// without moving its caption in kKeyCaptions gives keys the wrong names.
constexpr std::array<KeyRow, kKeyCount> kKeys = [] {
    std::array<KeyRow, kKeyCount> rows{};
    // Both arrays hold kKeyCount entries, so every i here is in range for each of them.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = KeyRow{kKeyCaptions[i].caption.data(), kKeyRects[i]};
    return rows;
}();

// Labels 65 and 70 to 74 are inset inside the command buttons: Export's button spans x 332 to 442
// and its label 357 to 422. The two layer captions share one rectangle inside the layer button at
// {607, 525, 717, 565}, so only one of them should show at a time. The web address reads the same
// in both languages and is drawn in kLinkColour.
const std::array kLabels{
    ControlRow{65, {887, 45, 982, 75}, "English", "简体中文", true, 15},
    ControlRow{70, {357, 45, 422, 75}, "导出配置", "Export", true, 15},
    ControlRow{71, {457, 45, 537, 75}, "导入配置", "Import", true, 15},
    ControlRow{72, {567, 45, 647, 75}, "默认配置", "Default", true, 15},
    ControlRow{73, {682, 45, 752, 75}, "更新键盘", "Update", true, 15},
    ControlRow{74, {787, 45, 857, 75}, "背光设置", "Backlight", true, 15},
    ControlRow{kTopLayerCaption, {622, 535, 702, 565}, "Fn层", "FnLayer", true, 15},
    ControlRow{kFnLayerCaption, {622, 535, 702, 565}, "顶层", "TopLayer", true, 15},
    ControlRow{79, {65, 68, 235, 88}, kWebAddress, kWebAddress, true, 13, kLinkColour},
    ControlRow{
        kVersionText, {10, 540, 200, 560}, "软件版本：1.0", "Software Version:1.0", true, 13, kVersionColour},
};

} // namespace

// The spans point at static arrays and stay valid for the life of the program.
std::span<const ControlRow> commands() {
    return kCommands;
}
std::span<const KeyRow> keys() {
    return kKeys;
}
std::span<const ControlRow> labels() {
    return kLabels;
}

} // namespace tovik::layout::main_window
