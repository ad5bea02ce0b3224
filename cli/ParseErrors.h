#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
} // namespace CLI

// What the command line parser found wrong, said as one clear line.
namespace tovik::cli {

// The line for a parse error: an unknown or missing command, a number out of range, ...
std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error);

// Every value given to the chosen command's arguments and options: the files it reads and writes
// are among them.
std::vector<std::string> commandFiles(const CLI::App& app);

} // namespace tovik::cli
