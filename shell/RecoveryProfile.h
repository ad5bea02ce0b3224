#pragma once

#include <filesystem>

#include "model/AppState.h"

// The configuration with changes not yet saved, kept on disk so that a program that is killed or
// ends with the session loses nothing: $XDG_STATE_HOME/tovik/recovery.prf (~/.local/state without it).
namespace tovik::recovery {

std::filesystem::path path();
// Writes the configuration through a temporary file and a rename; false when it cannot be written.
bool write(const AppState& state);
bool exists();
// Reads the recovery profile into the state; false (state unchanged) when it cannot be read.
bool read(AppState& state);
void remove();

} // namespace tovik::recovery
