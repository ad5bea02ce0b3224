#pragma once

#include <string>
#include <vector>

#include "model/AppState.h"

namespace tovik::cli {

// What would go wrong if the configuration were written to the keyboard: one line each,
// naming the layer and key.
std::vector<std::string> checkConfiguration(const AppState& state);
// The same for the key slots alone, and for the backlight colours alone.
std::vector<std::string> checkKeys(const AppState& state);
std::vector<std::string> checkColours(const AppState& state);

} // namespace tovik::cli
