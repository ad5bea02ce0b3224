#pragma once

#include <string>
#include <vector>

#include "device_ops/KeyRefusal.h"
#include "model/AppState.h"

namespace tovik::cli {

// What would go wrong if the configuration were written to the keyboard: one line each,
// naming the layer and key (or the backlight's key); the keys first, then the colours.
std::vector<std::string> checkConfiguration(const AppState& state);
// The warnings about the key slots alone: what a key write sends although it is not what it
// reads. The keys the keyboard refuses are not among them: the write refuses them itself.
std::vector<std::string> checkKeys(const AppState& state);
// The colours outside a byte, which the backlight write sends cut to a byte.
std::vector<std::string> checkColours(const AppState& state);

} // namespace tovik::cli
