#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/AppState.h"

// Profile files: the whole configuration (catalogues, backlight colours, every key
// slot with the view state of its list) as UTF-8 XML with the root element "Tovik".
namespace tovik {

enum class ProfileStatus {
    Ok,
    CannotOpen,  // import: the file does not exist or cannot be read
    NotXml,      // import: the file is not well-formed XML
    NotProfile,  // import: the root element is not "Tovik"
    CannotWrite, // export: the file or its temporary could not be written
};

struct ProfileResult {
    ProfileStatus status = ProfileStatus::Ok;
    std::string reason; // English, one line, empty on success: "Cannot read the profile: " + reason
    // Import: what was read past or skipped in a file that was still read, one English line
    // each ("line 12: ..."), in file order.
    std::vector<std::string> warnings;

    bool ok() const { return status == ProfileStatus::Ok; }
    explicit operator bool() const { return ok(); }
};

// Writes the configuration of the state to the file. The text goes to a temporary file
// in the same folder that then replaces the target, so an existing profile is either
// kept whole or replaced whole. The state is not changed.
ProfileResult exportProfile(const AppState& state, const std::filesystem::path& path);

// Replaces the catalogues, the areas 0..84 and all 170 slots (Mode, HWCode, list) by the
// file's content. Slots and areas the file does not mention become 0 with an empty list
// (SizeOfView 0). Entries outside the tables are skipped. A file that cannot be opened,
// is not well-formed XML or has no "Tovik" root leaves the state unchanged.
ProfileResult importProfile(AppState& state, const std::filesystem::path& path);

} // namespace tovik
