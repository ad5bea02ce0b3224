#pragma once

#include <optional>
#include <string>

// What `Tovik --help` and `Tovik --version` print, without starting the windows (the manual
// page is made from it at build time, where no display may exist).
namespace tovik::app {

// The text to print when the command line asks for help or the version; nothing otherwise.
std::optional<std::string> usageRequested(int argc, char** argv);

} // namespace tovik::app
