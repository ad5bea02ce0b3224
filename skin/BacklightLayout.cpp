/*
 * Holds the backlight editor's fixed tables: the command buttons with their captions, and one
 * rectangle per key in window pixels, ordered by key index. controls() and keys() return spans
 * over these static arrays. keyName turns a one-based key index into the caption the shared key
 * caption table gives the main window.
 */
#include "skin/BacklightLayout.h"

#include <array>

#include "facts/KeyCaptions.h"

namespace tovik::layout::backlight {

namespace {

// A command button: font 13, the default text colour and the Button look, with the label flag
// clear.
constexpr ControlRow button(int id, Rect rect, const char* zh, const char* en) {
    return ControlRow{id, rect, zh, en, false, 13, kDefaultTextColour, Look::Button};
}
// A caption: every field after the font keeps ControlRow's default. The font is 15 unless one is
// given, as with 17 for the title.
constexpr ControlRow label(int id, Rect rect, const char* zh, const char* en, int font = 15) {
    return ControlRow{id, rect, zh, en, true, font};
}

// The close button alone has no caption and takes the CloseButton look. Every other button has a
// caption row 8 pixels lower at the top (508 against 500) with the same bottom edge and columns,
// so the text sits in the lower part of its face.
const std::array kControls{
    ControlRow{
        kClose, {1233, 30, 1263, 53}, nullptr, nullptr, false, 13, kDefaultTextColour, Look::CloseButton},
    button(kRead, {465, 500, 575, 538}, "读取背光", "Read"),
    button(kSetAll, {216, 500, 325, 538}, "全域设置", "Set All"),
    button(kWrite, {575, 500, 683, 538}, "写入背光", "Write"),
    button(kCancel, {793, 500, 902, 538}, "取消", "Cancel"),
    button(kConfirm, {683, 500, 793, 538}, "确定", "Confirm"),
    button(kDefault, {108, 500, 216, 538}, "恢复默认", "Default"),
    button(kColorSet, {325, 500, 435, 538}, "颜色设置", "ColorSet"),
    label(kClose, {590, 30, 730, 50}, "背光窗口", "Backlight Dialog", 17),
    label(kRead, {465, 508, 575, 538}, "读取背光", "Read"),
    label(kSetAll, {216, 508, 325, 538}, "全盘设置", "Set All"),
    label(kWrite, {575, 508, 683, 538}, "更新背光", "Write"),
    label(kCancel, {793, 508, 902, 538}, "取消", "Cancel"),
    // The Confirm caption bears Default's id and the Default caption an id without a command; each lies
    // wholly inside its button, which comes first in the table and takes every click.
    label(kDefault, {683, 508, 793, 538}, "确定", "Confirm"),
    label(96, {108, 508, 216, 538}, "恢复默认", "Default"),
    label(kColorSet, {325, 508, 435, 538}, "颜色设置", "ColorSet"),
};

// The keys fall into six rows by top edge: 122, 175, 228, 279, 330 and 382. A plain key is 46 or
// 47 pixels wide with a 4-pixel gap. Wider keys take longer rects, such as {909, 175, 1005, 224}
// in the second row or {441, 382, 755, 430} in the bottom one. Every row ends at the column 1009
// to 1055.
const std::array<Rect, kKeyCount> kKeys{{
    {255, 122, 301, 171},  {305, 122, 351, 171},   {355, 122, 401, 171},   {405, 122, 452, 171},
    {456, 122, 502, 171},  {506, 122, 553, 171},   {557, 122, 603, 171},   {607, 122, 653, 171},
    {657, 122, 703, 171},  {707, 122, 753, 171},   {757, 122, 804, 171},   {808, 122, 855, 171},
    {859, 122, 905, 171},  {909, 122, 955, 171},   {959, 122, 1005, 171},  {1009, 122, 1055, 171},
    {255, 175, 301, 224},  {305, 175, 351, 224},   {355, 175, 401, 224},   {405, 175, 452, 224},
    {456, 175, 502, 224},  {506, 175, 553, 224},   {557, 175, 603, 224},   {607, 175, 653, 224},
    {657, 175, 703, 224},  {707, 175, 753, 224},   {757, 175, 804, 224},   {808, 175, 855, 224},
    {859, 175, 905, 224},  {909, 175, 1005, 224},  {1009, 175, 1055, 224}, {255, 228, 327, 275},
    {331, 228, 377, 275},  {381, 228, 428, 275},   {432, 228, 478, 275},   {482, 228, 528, 275},
    {532, 228, 579, 275},  {583, 228, 629, 275},   {633, 228, 679, 275},   {683, 228, 729, 275},
    {733, 228, 779, 275},  {783, 228, 830, 275},   {834, 228, 880, 275},   {884, 228, 930, 275},
    {934, 228, 1005, 275}, {1009, 228, 1055, 275}, {255, 279, 346, 326},   {350, 279, 396, 326},
    {400, 279, 446, 326},  {450, 279, 496, 326},   {500, 279, 547, 326},   {551, 279, 598, 326},
    {602, 279, 649, 326},  {653, 279, 699, 326},   {703, 279, 749, 326},   {753, 279, 799, 326},
    {803, 279, 849, 326},  {853, 279, 899, 326},   {903, 279, 1005, 326},  {1009, 279, 1055, 326},
    {255, 330, 374, 378},  {378, 330, 424, 378},   {428, 330, 474, 378},   {478, 330, 524, 378},
    {528, 330, 574, 378},  {578, 330, 624, 378},   {628, 330, 674, 378},   {678, 330, 725, 378},
    {729, 330, 776, 378},  {780, 330, 827, 378},   {831, 330, 878, 378},   {882, 330, 957, 378},
    {961, 330, 1005, 378}, {1009, 330, 1055, 378}, {255, 382, 313, 430},   {317, 382, 375, 430},
    {379, 382, 437, 430},  {441, 382, 755, 430},   {759, 382, 805, 430},   {809, 382, 855, 430},
    {859, 382, 905, 430},  {909, 382, 955, 430},   {959, 382, 1005, 430},  {1009, 382, 1055, 430},
}};

} // namespace

// Both spans refer to the static arrays and stay valid for the whole run.
std::span<const ControlRow> controls() {
    return kControls;
}
std::span<const Rect> keys() {
    return kKeys;
}
const char* keyName(int keyIndex) {
    // Key 1 reads entry 0 of kKeyCaptions. The index is not checked here, so callers pass a value
    // from 1 to kKeyCount.
    return kKeyCaptions[static_cast<std::size_t>(keyIndex - 1)].caption.data();
}

} // namespace tovik::layout::backlight
