#pragma once

#include <string>

#include "model/AppState.h"
#include "model/Profile.h"

// Profiles as the editing commands read and save them; failures are printed as one line.
namespace tovik::cli {

// "tovikctl: " and the message on standard error.
void fail(const std::string& message);

// Imports the profile into a state with the key tables built.
bool loadProfile(const std::string& path, AppState& state);
// The same, keeping the file's text for saveChangedKeys.
bool loadProfile(const std::string& path, AppState& state, ProfileText& text);
// Exports through a temporary file and a rename, so the file is replaced whole or not at all.
bool saveProfile(const AppState& state, const std::string& path);
// Saves a state in which only some keys changed since it was loaded: only their elements of
// the file are rewritten, so the rest of the file stays as the user had it.
bool saveChangedKeys(const AppState& state, const ProfileText& text, std::span<const int32_t> slots,
                     const std::string& path);

} // namespace tovik::cli
