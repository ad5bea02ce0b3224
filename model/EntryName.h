#pragma once

#include <optional>
#include <string>
#include <string_view>

// Names of catalogue entries. A name is stored as an XML attribute, where a control character
// makes the file invalid for other XML tools and a line end comes back as a space; such names are
// refused when they are given, while old files that hold them are still read.
namespace tovik {

// Why the name cannot be stored (English, to follow the quoted name), or nothing when it can.
std::optional<std::string> entryNameProblem(std::string_view name);

// The name with every control character written as \xNN, for a message on one line.
std::string printable(std::string_view name);

} // namespace tovik
