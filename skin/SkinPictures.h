#pragma once

#include <array>
#include <string>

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

// The device pixel ratios the bundle holds every picture at. A window on a screen of another ratio
// draws the nearest larger one (the largest above it), scaled to its density.
inline constexpr std::array kPictureScales{1, 2};

// Where the bundle keeps a picture at one scale, relative to its root: "pictures/N.png" at scale 1,
// "pictures/N@2x.png" at scale 2.
inline std::string picturePath(int id, int scale) {
    return "pictures/" + std::to_string(id) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
}

// The scale of the bundle's pictures to draw on a screen of `devicePixelRatio`.
constexpr int pictureScaleFor(double devicePixelRatio) {
    for (const int scale : kPictureScales) {
        if (scale >= devicePixelRatio - 0.01) return scale;
    }
    return kPictureScales.back();
}

} // namespace tovik::layout
