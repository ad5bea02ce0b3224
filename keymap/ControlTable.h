#pragma once

#include <span>

#include "skin/SkinControl.h"

namespace tovik::keymap {

// Fills the window's control table from the layout table, in its order, with both languages' texts.
void fillControlTable(std::span<CSkinControl> table);

} // namespace tovik::keymap
