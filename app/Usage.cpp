/*
 * Answers --help and --version before any window exists. usageRequested scans the arguments from
 * left to right and returns the text for the first help or version request it meets, or nothing;
 * main prints that text and exits with status 0.
 */
#include "app/Usage.h"

#include <string_view>

namespace tovik::app {

namespace {

// Returned verbatim for -h and --help. The statuses it lists are the ones main returns: 2 when
// selectKeyboard rejects an option, 1 when prepare fails.
constexpr std::string_view kHelp =
    "Usage: Tovik [OPTIONS]\n"
    "Configures the keyboard's keys on both layers, its macros, emulations and backlight, exports\n"
    "and imports profiles, and updates its firmware. The windows start in Simplified Chinese; the\n"
    "language control switches to English.\n"
    "\n"
    "Options:\n"
    "  --virtual-keyboard[=OPTIONS]  use the software keyboard instead of the real one; OPTIONS is a\n"
    "                                comma-separated list of key=value pairs such as\n"
    "                                pid=4011,state=FILE (the same as for tovikctl)\n"
    "  --trace FILE                  write every report of this run to FILE (replaced)\n"
    "  -h, --help                    print this help and exit\n"
    "  --version                     print the version and exit\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when the window pictures cannot be loaded, 2 for\n"
    "options that cannot be used.\n"
    "\n"
    "The command-line tool tovikctl does the same transfers and edits profiles without windows.\n";

} // namespace

std::optional<std::string> usageRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // The first request wins, so `Tovik -h --version` prints the help.
        if (arg == "--help" || arg == "-h") return std::string(kHelp);
        if (arg == "--version") return "Tovik " TOVIK_VERSION "\n";
        // The file name is stepped over so that `Tovik --trace --help` takes "--help" as the trace
        // file rather than as a request. `--trace=FILE` is a single argument and needs no skip. If
        // --trace is the last argument, the loop simply ends.
        if (arg == "--trace") ++i; // its file name could be anything
    }
    return std::nullopt;
}

} // namespace tovik::app
