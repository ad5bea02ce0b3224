#pragma once

#include "skin/SkinLayout.h"

// The skin of the skin scroll bars: a grid of square cells, 9 columns by 3 rows.
namespace tovik::layout::scroll_bar_skin {

inline constexpr int kPicture = 138;
inline constexpr int kCell = 16; // the bar's thickness
inline constexpr int kColumns = 9;
inline constexpr int kRows = 3;
inline constexpr Size kSize{kCell * kColumns, kCell* kRows};

// Columns: vertical bar 0..3, horizontal bar 4..7, in this order; column 8 is unused.
enum Column {
    UpArrow = 0,
    DownArrow = 1,
    VerticalThumb = 2,
    VerticalTrack = 3,
    LeftArrow = 4,
    RightArrow = 5,
    HorizontalThumb = 6,
    HorizontalTrack = 7
};
enum Row { Normal = 0, Hot = 1, Pressed = 2 };

} // namespace tovik::layout::scroll_bar_skin
