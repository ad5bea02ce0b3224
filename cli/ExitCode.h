#pragma once

namespace tovik::cli {

// What scripts can rely on.
enum ExitCode : int {
    kSuccess = 0,
    kTransferFailed = 1, // also: the keyboard was found but cannot be opened
    kBadInput = 2,       // bad usage, or an input file that cannot be used
    kNoKeyboard = 3,
};

} // namespace tovik::cli
