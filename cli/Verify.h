#pragma once

#include "model/AppState.h"

namespace tovik::cli {

// After a key write: reads the keys back through written.device and compares every slot with
// what the keyboard can hold of the written profile (the profile passed through the key
// arrays and the read rules: a read loses the press and release arrows of macro steps, a
// one-key combination reads as a key). Prints the first key that differs and returns 1, or
// returns 0 when the keyboard holds all of it; a failed read is a failed transfer (1).
int verifyKeys(const AppState& written);

} // namespace tovik::cli
