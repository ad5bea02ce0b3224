#pragma once

#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/Profile.h"

// Profiles as the commands read and save them; failures are printed as one line.
namespace tovik::cli {

// "tovikctl: " and the message on standard error.
void fail(const std::string& message);
// What a command changed, one line on standard output, unless --quiet was given.
void confirm(const std::string& line);
void setQuiet(bool quiet);
// One "warning: FILE: line N: ..." line per thing the import read past or skipped.
void warn(const std::string& path, const std::vector<std::string>& warnings);

// Imports the profile into a state with the key tables built, and prints what it read past.
bool loadProfile(const std::string& path, AppState& state);
// Imports a profile that is to be saved again, keeping the file's text. A file that was not read
// whole is refused, naming its first fault: saving it would drop what could not be read.
bool loadProfileToEdit(const std::string& path, AppState& state, ProfileText& text);
// Exports through a temporary file and a rename, so the file is replaced whole or not at all, with
// the line ends of the file `text` holds.
bool saveProfile(const AppState& state, const ProfileText& text, const std::string& path);
// Saves a state in which only some keys changed since it was loaded: only their elements of
// the file are rewritten, so the rest of the file stays as the user had it.
bool saveChangedKeys(const AppState& state, const ProfileText& text, std::span<const int32_t> slots,
                     const std::string& path);

} // namespace tovik::cli
