#include "skin/FirmwareLayout.h"

#include <array>

namespace tovik::layout::firmware {

namespace {

const std::array kControls{
    ControlSpec{
        kClose, {332, 9, 355, 45}, nullptr, nullptr, false, 13, kDefaultTextColour, Look::CloseButton},
    ControlSpec{kReadVersion,
                {220, 70, 333, 100},
                "获取固件版本",
                "Default",
                false,
                13,
                kDefaultTextColour,
                Look::Button},
    ControlSpec{kOpen, {270, 108, 333, 140}, "打开", "Open", false, 13, kDefaultTextColour, Look::Button},
    ControlSpec{kUpdate, {47, 201, 129, 235}, "更新", "Update", false, 13, kDefaultTextColour, Look::Button},
    ControlSpec{kCancel, {237, 201, 327, 235}, "取消", "Cancel", false, 13, kDefaultTextColour, Look::Button},
    ControlSpec{187, {42, 116, 119, 135}, "载入文件：", "File", true},
    ControlSpec{188, {100, 13, 266, 45}, "键盘固件升级", "Firmware Update", true},
    ControlSpec{190, {220, 76, 333, 100}, "获取固件版本", "Get Version", true},
    ControlSpec{191, {270, 116, 333, 138}, "打开", "Open", true},
    ControlSpec{192, {47, 209, 129, 235}, "更新", "Update", true},
    ControlSpec{193, {237, 209, 327, 235}, "取消", "Cancel", true},
};

} // namespace

std::span<const ControlSpec> controls() {
    return kControls;
}

} // namespace tovik::layout::firmware
