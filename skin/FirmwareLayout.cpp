/*
 * Holds the firmware window's control table: the close button and four commands first, then six
 * captions. Four captions lie inside a button's columns a few pixels lower, and two stand alone
 * for the file field and the window title. controls() returns a span over the static array.
 */
#include "skin/FirmwareLayout.h"

#include <array>

namespace tovik::layout::firmware {

namespace {

// The caption rows carry no colour or look of their own; ControlRow's defaults apply. The Get
// Version caption starts 6 pixels below its button's top (76 against 70), and the others start 8
// pixels lower.
const std::array kControls{
    ControlRow{kClose, {332, 9, 355, 45}, nullptr, nullptr, false, 13, kDefaultTextColour, Look::CloseButton},
    ControlRow{kReadVersion,
               {220, 70, 333, 100},
               "获取固件版本",
               "Default",
               false,
               13,
               kDefaultTextColour,
               Look::Button},
    ControlRow{kOpen, {270, 108, 333, 140}, "打开", "Open", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{kUpdate, {47, 201, 129, 235}, "更新", "Update", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{kCancel, {237, 201, 327, 235}, "取消", "Cancel", false, 13, kDefaultTextColour, Look::Button},
    ControlRow{187, {42, 116, 119, 135}, "载入文件：", "File", true},
    ControlRow{188, {100, 13, 266, 45}, "键盘固件升级", "Firmware Update", true},
    ControlRow{190, {220, 76, 333, 100}, "获取固件版本", "Get Version", true},
    ControlRow{191, {270, 116, 333, 138}, "打开", "Open", true},
    ControlRow{192, {47, 209, 129, 235}, "更新", "Update", true},
    ControlRow{193, {237, 209, 327, 235}, "取消", "Cancel", true},
};

} // namespace

std::span<const ControlRow> controls() {
    // The span refers to the static array and stays valid for the whole run.
    return kControls;
}

} // namespace tovik::layout::firmware
