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
    // The key assignment editor: normal, hover and pressed picture of each of its seven pages.
    PictureRow{107, keymap::kSize},
    PictureRow{108, keymap::kSize},
    PictureRow{109, keymap::kSize},
    PictureRow{110, keymap::kSize},
    PictureRow{111, keymap::kSize},
    PictureRow{112, keymap::kSize},
    PictureRow{113, keymap::kSize},
    PictureRow{114, keymap::kSize},
    PictureRow{115, keymap::kSize},
    PictureRow{116, keymap::kSize},
    PictureRow{117, keymap::kSize},
    PictureRow{118, keymap::kSize},
    PictureRow{119, keymap::kSize},
    PictureRow{120, keymap::kSize},
    PictureRow{121, keymap::kSize},
    PictureRow{122, keymap::kSize},
    PictureRow{123, keymap::kSize},
    PictureRow{124, keymap::kSize},
    PictureRow{125, keymap::kSize},
    PictureRow{126, keymap::kSize},
    PictureRow{127, keymap::kSize},
};

} // namespace tovik::layout
