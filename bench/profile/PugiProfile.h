#pragma once

#include <filesystem>

#include "model/AppState.h"

// The profile written and read with pugixml instead of XmlDocument, into the same model
// and in the same file layout, as the yardstick for the profile benchmark.
namespace tovik::reference {

bool exportProfile(const AppState& state, const std::filesystem::path& path);
bool importProfile(AppState& state, const std::filesystem::path& path);

} // namespace tovik::reference
