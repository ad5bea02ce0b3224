#pragma once

#include <array>

#include "skin/BacklightLayout.h"
#include "skin/FirmwareLayout.h"
#include "skin/KeyMapLayout.h"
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
    // The key assignment editor: normal, hover and pressed picture of each of its seven pages.
    PictureSpec{107, keymap::kSize},
    PictureSpec{108, keymap::kSize},
    PictureSpec{109, keymap::kSize},
    PictureSpec{110, keymap::kSize},
    PictureSpec{111, keymap::kSize},
    PictureSpec{112, keymap::kSize},
    PictureSpec{113, keymap::kSize},
    PictureSpec{114, keymap::kSize},
    PictureSpec{115, keymap::kSize},
    PictureSpec{116, keymap::kSize},
    PictureSpec{117, keymap::kSize},
    PictureSpec{118, keymap::kSize},
    PictureSpec{119, keymap::kSize},
    PictureSpec{120, keymap::kSize},
    PictureSpec{121, keymap::kSize},
    PictureSpec{122, keymap::kSize},
    PictureSpec{123, keymap::kSize},
    PictureSpec{124, keymap::kSize},
    PictureSpec{125, keymap::kSize},
    PictureSpec{126, keymap::kSize},
    PictureSpec{127, keymap::kSize},
};

} // namespace tovik::layout
