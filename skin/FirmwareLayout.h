#pragma once

#include <span>

#include "skin/SkinLayout.h"

// The firmware update window: reads the keyboard's version and downloads a firmware file.
namespace tovik::layout::firmware {

inline constexpr int kBackgroundPicture = 128;
inline constexpr int kHoverPicture = 129;
inline constexpr int kSelectedPicture = 130; // also holds the filled bar
inline constexpr Size kSize{380, 250};
inline constexpr int kTableSize = 107;
// This window keys out pure red, not the shared colour key.
inline constexpr Rgb kColourKey = rgb(255, 0, 0);
// Captions take fixed colours here instead of the records' own.
inline constexpr Rgb kSelectedCaptionColour = rgb(0, 0, 190);

// Command ids.
inline constexpr int kClose = 89;
inline constexpr int kReadVersion = 90;
inline constexpr int kOpen = 91;
inline constexpr int kUpdate = 92;
inline constexpr int kCancel = 93;

// The bar is copied from the selected picture; its full width stands for a progress of 100.
inline constexpr Rect kBar{40, 150, 330, 172};

// The two read-only text fields, placed over the pictures.
inline constexpr Rect kVersionField{44, 78, 206, 96};
inline constexpr Rect kPathField{112, 116, 255, 135};
inline constexpr int kFieldFont = 13;
inline constexpr int kFieldPadding = 4; // pixels between a field's edges and its text
inline constexpr Rgb kFieldText = rgb(255, 111, 0);
inline constexpr Rgb kFieldTextBackground = rgb(20, 20, 20);
inline constexpr Rgb kFieldBackground = rgb(45, 45, 45);

// Controls in table order; captions in both languages.
std::span<const ControlRow> controls();

} // namespace tovik::layout::firmware
