#include "skin/ProgressWindowLayout.h"

#include <array>

namespace tovik::layout::progress_window {

namespace {

const std::array kControls{
    ControlRow{kClose, {332, 9, 355, 45}, nullptr, nullptr, false, 13, kDefaultTextColour, Look::CloseButton},
    ControlRow{kCancel, {282, 199, 352, 217}, "取消", "Cancel", false, 13, kDefaultTextColour, Look::Button},
    // Across the window: the English text is wider than the bar under it.
    ControlRow{187,
               {12, 96, 368, 116},
               "数据更新中，请保持键盘连接！",
               "Data updating, keep the keyboard connected!",
               true,
               15},
    ControlRow{188, {100, 13, 266, 45}, "更新进度", "Update Progress", true, 15},
    ControlRow{193, {282, 199, 352, 217}, "取消", "Cancel", true, 15},
};

} // namespace

std::span<const ControlRow> controls() {
    return kControls;
}

} // namespace tovik::layout::progress_window
