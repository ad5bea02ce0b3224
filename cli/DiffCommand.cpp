/*
 * Loads two profiles, prints each line configurationDifferences reports about them, and turns the
 * result into the exit status; a profile that cannot be loaded gives kBadInput.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/ProfileFiles.h"
#include "model/ConfigurationDiff.h"

namespace tovik::cli {

namespace {

// Exit status when at least one difference was printed.
constexpr int kProfilesDiffer = 1;

} // namespace

int diffProfiles(const std::string& first, const std::string& second) {
    AppState a;
    AppState b;
    if (!loadProfile(first, a) || !loadProfile(second, b)) return kBadInput;
    const std::vector<std::string> lines = configurationDifferences(a, b, first, second);
    for (const auto& line : lines)
        std::printf("%s\n", line.c_str());
    return lines.empty() ? int(kSuccess) : kProfilesDiffer;
}

} // namespace tovik::cli
