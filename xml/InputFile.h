#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// Reading a file the user named: only a regular file, and only up to a size far above any real
// profile or firmware file, so that a device, a pipe or a folder is refused in one line instead of
// hanging or filling the memory.
namespace tovik {

constexpr std::size_t kInputFileLimit = std::size_t{256} << 20;

// The whole file, or nothing with `error` set to one English line naming the file
// ("\"x\" is a folder", "cannot open \"x\": No such file or directory", ...).
[[nodiscard]] std::optional<std::string> readInputFile(const std::filesystem::path& path, std::string& error,
                                                       std::size_t limit = kInputFileLimit);

} // namespace tovik
