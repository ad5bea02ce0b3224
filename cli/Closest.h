#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovik::cli {

// Lower case of the ASCII letters; other bytes unchanged.
std::string folded(std::string_view text);
bool equalFolded(std::string_view a, std::string_view b);

// The candidate a mistyped name most likely meant: the nearest by edit distance (case
// ignored) when it is near enough, else the first that starts with the text; nothing when
// none fits.
std::optional<std::string> closestName(std::span<const std::string> candidates, std::string_view text);

// ` (did you mean "X"?)` for a suggestion, or nothing.
std::string didYouMean(const std::optional<std::string>& suggestion);

} // namespace tovik::cli
