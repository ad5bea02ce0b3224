#pragma once

#include <span>

#include "skin/SkinLayout.h"

// The progress window shown while a transfer runs.
namespace tovik::layout::progress_window {

inline constexpr int kBackgroundPicture = 139;
inline constexpr int kHoverPicture = 140;
inline constexpr int kSelectedPicture = 141; // also holds the filled bar
inline constexpr Size kSize{380, 236};
inline constexpr int kTableSize = 107;

inline constexpr int kClose = 89;
inline constexpr int kCancel = 93;

// The bar is copied from the selected picture: full width at a value of 100.
inline constexpr Rect kBar{30, 153, 280, 173};

// Controls in table order; captions in both languages.
std::span<const ControlRow> controls();

} // namespace tovik::layout::progress_window
