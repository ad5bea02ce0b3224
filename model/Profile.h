#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/AppState.h"

// Profile files: the whole configuration (catalogues, backlight colours, every key
// slot with the view state of its list) as UTF-8 XML with the root element "Tovik".
namespace tovik {

enum class ProfileStatus {
    Ok,
    CannotOpen,  // import: the file does not exist, cannot be read, is no regular file or is too large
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

// A profile file's text as it was imported, with where the element of every key slot lies in
// it, so that a change of a few keys can be saved by replacing just their elements: the rest
// of the file then stays byte for byte as it was.
struct ProfileText {
    std::string bytes;
    // {offset, length} of the KEY element each slot was read from; length 0 when none.
    std::array<std::pair<std::size_t, std::size_t>, kSlotCount> keys{};
    // False when elements cannot be replaced one by one: the file is not plain UTF-8 without
    // a byte-order mark, or one list's items limited what later lists could read.
    bool replaceable = false;
};

// Profiles in memory. The file functions below are these with a file's reading and writing
// around them, so the bytes and the warnings are the same either way.

// The profile text of the state's configuration: UTF-8, lines ended by CR LF.
[[nodiscard]] std::string exportProfileBytes(const AppState& state);
// The same with the line ends of the text `like` was imported from.
[[nodiscard]] std::string exportProfileBytes(const AppState& state, const ProfileText& like);
// The text `like` was imported from with only the KEY elements of `changedSlots` replaced by
// what exportProfileBytes writes for them; the whole profile when that cannot be done (see
// ProfileText).
[[nodiscard]] std::string exportChangedKeysBytes(const AppState& state, const ProfileText& like,
                                                 std::span<const int32_t> changedSlots);

// Imports a profile's bytes as importProfile imports a file's (byte-order marks, declared
// encodings, the same refusals and warnings). `shownAs` names the profile in the reason.
[[nodiscard]] ProfileResult importProfileBytes(AppState& state, std::string bytes,
                                               std::string_view shownAs = "the profile");
// The same, keeping the text in `text`.
[[nodiscard]] ProfileResult importProfileBytes(AppState& state, std::string bytes, ProfileText& text,
                                               std::string_view shownAs = "the profile");

// Writes profile text to a file. The text goes to a temporary file in the same folder that then
// replaces the target, so an existing profile is either kept whole or replaced whole. A symbolic
// link is written through to its target; a file that is replaced keeps its mode, owner and group,
// and one with other hard links is rewritten in place once the new text is safely beside it. A
// file that is read-only, or that the user may not write, is refused and left as it was.
[[nodiscard]] ProfileResult writeProfileBytes(std::string_view bytes, const std::filesystem::path& path);

// A profile file's bytes, read only when it is a regular file within the input limit; CannotOpen
// with the reason otherwise.
[[nodiscard]] ProfileResult readProfileFile(const std::filesystem::path& path, std::string& bytes);

// Writes the configuration of the state to the file as writeProfileBytes does. The state is not
// changed.
[[nodiscard]] ProfileResult exportProfile(const AppState& state, const std::filesystem::path& path);

// Replaces the catalogues, the areas 0..84 and all 170 slots (Mode, HWCode, list) by the
// file's content. Slots and areas the file does not mention become 0 with an empty list
// (SizeOfView 0). Entries outside the tables are skipped. A file that cannot be opened (not a
// regular file, larger than the input limit), is not well-formed XML or has no "Tovik" root
// leaves the state unchanged.
[[nodiscard]] ProfileResult importProfile(AppState& state, const std::filesystem::path& path);

// importProfile that also keeps the file's text in `text`.
[[nodiscard]] ProfileResult importProfile(AppState& state, const std::filesystem::path& path,
                                          ProfileText& text);

// exportProfile with the line ends of the file `like` was imported from.
[[nodiscard]] ProfileResult exportProfile(const AppState& state, const ProfileText& like,
                                          const std::filesystem::path& path);

// Saves a state that differs from the one `text` was imported into only in `changedSlots`:
// their KEY elements are replaced by what exportProfile writes for them and all other bytes
// are kept. When that cannot be done (see ProfileText), the whole profile is exported. Written
// through a temporary file and a rename, as exportProfile is.
[[nodiscard]] ProfileResult exportChangedKeys(const AppState& state, const ProfileText& text,
                                              std::span<const int32_t> changedSlots,
                                              const std::filesystem::path& path);

} // namespace tovik
