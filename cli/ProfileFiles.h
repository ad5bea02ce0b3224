#pragma once

#include <string>

#include "model/AppState.h"

// Profiles as the editing commands read and save them; failures are printed as one line.
namespace tovik::cli {

// "tovikctl: " and the message on standard error.
void fail(const std::string& message);

// Imports the profile into a state with the key tables built.
bool loadProfile(const std::string& path, AppState& state);
// Exports through a temporary file and a rename, so the file is replaced whole or not at all.
bool saveProfile(const AppState& state, const std::string& path);

} // namespace tovik::cli
