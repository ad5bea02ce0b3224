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
struct PictureSpec {
    int id;
    Size size;
};

inline constexpr std::array kPictures{
    PictureSpec{main_window::kBackgroundPicture, main_window::kSize},
    PictureSpec{main_window::kHoverPicture, main_window::kSize},
    PictureSpec{main_window::kSelectedPicture, main_window::kSize},
    PictureSpec{scroll_bar_skin::kPicture, scroll_bar_skin::kSize},
    PictureSpec{progress_window::kBackgroundPicture, progress_window::kSize},
    PictureSpec{progress_window::kHoverPicture, progress_window::kSize},
    PictureSpec{progress_window::kSelectedPicture, progress_window::kSize},
    PictureSpec{backlight::kBackgroundPicture, backlight::kSize},
    PictureSpec{backlight::kSelectedPicture, backlight::kSize},
    PictureSpec{firmware::kBackgroundPicture, firmware::kSize},
    PictureSpec{firmware::kHoverPicture, firmware::kSize},
    PictureSpec{firmware::kSelectedPicture, firmware::kSize},
};

} // namespace tovik::layout
