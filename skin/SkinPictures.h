#pragma once

#include <array>

#include "skin/BacklightLayout.h"
#include "skin/FirmwareLayout.h"
#include "skin/MainWindowLayout.h"
#include "skin/ProgressWindowLayout.h"
#include "skin/ScrollBarSkinLayout.h"

namespace tovik::layout {

// Every picture that start-up loads from the bundle, with the size the windows are laid out for.
// A window that adds pictures adds them here and to the skin painter.
struct PictureRow {
    int id;
    Size size;
};

inline constexpr std::array kPictures{
    PictureRow{main_window::kBackgroundPicture, main_window::kSize},
    PictureRow{main_window::kHoverPicture, main_window::kSize},
    PictureRow{main_window::kSelectedPicture, main_window::kSize},
    PictureRow{scroll_bar_skin::kPicture, scroll_bar_skin::kSize},
    PictureRow{progress_window::kBackgroundPicture, progress_window::kSize},
    PictureRow{progress_window::kHoverPicture, progress_window::kSize},
    PictureRow{progress_window::kSelectedPicture, progress_window::kSize},
    PictureRow{backlight::kBackgroundPicture, backlight::kSize},
    PictureRow{backlight::kSelectedPicture, backlight::kSize},
    PictureRow{firmware::kBackgroundPicture, firmware::kSize},
    PictureRow{firmware::kHoverPicture, firmware::kSize},
    PictureRow{firmware::kSelectedPicture, firmware::kSize},
};

} // namespace tovik::layout
