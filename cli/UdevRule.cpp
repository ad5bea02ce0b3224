/*
 * Finds whether the udev rule is in effect and tells the user what to do if it is not.
 * installedUdevRule derives the installation's rule path from the running program's location.
 * findUdevRule checks the read folders in order, and that path. udevRuleAdvice turns the result
 * into instructions, or nothing when a rule is active.
 */
#include "cli/UdevRule.h"

#include <array>
#include <system_error>

namespace tovik::cli {

namespace fs = std::filesystem;

std::span<const fs::path> udevRuleFolders() {
    // Static, so the span returned stays valid after the call; /etc comes first in the search.
    static const std::array<fs::path, 3> folders = {"/etc/udev/rules.d", "/usr/lib/udev/rules.d",
                                                    "/lib/udev/rules.d"};
    return folders;
}

fs::path installedUdevRule() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running program; when it cannot be read the result is
    // an empty path, which findUdevRule skips.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // The program is PREFIX/BINDIR/tovikctl: one step up per part of BINDIR reaches PREFIX.
    fs::path prefix = program.parent_path();
    // Example: with BINDIR 'bin' and the program at /usr/bin/tovikctl, one step up from /usr/bin
    // reaches /usr.
    for ([[maybe_unused]] const auto& part : fs::path(TOVIK_INSTALL_BINDIR))
        prefix = prefix.parent_path();
    return prefix / TOVIK_UDEV_RULES_SUBDIR / kUdevRuleName;
}

UdevRuleState findUdevRule(const fs::path& installedRule, std::span<const fs::path> readFolders) {
    UdevRuleState state;
    std::error_code ec;
    for (const fs::path& folder : readFolders) {
        // The first folder holding the file wins; with the error code, an unreadable folder counts
        // as holding no file instead of throwing.
        if (fs::is_regular_file(folder / kUdevRuleName, ec)) {
            state.active = folder / kUdevRuleName;
            break;
        }
    }
    // installed is set apart from active, so both may hold at once.
    if (!installedRule.empty() && fs::is_regular_file(installedRule, ec)) state.installed = installedRule;
    return state;
}

std::string udevRuleAdvice(const UdevRuleState& state) {
    // An active rule in any of the folders needs no advice.
    if (state.active) return {};
    if (state.installed) {
        const std::string rule = state.installed->string();
        return "The udev rule is installed at " + rule +
               ", where udev does not read it. To let the logged-in user reach the keyboard, run:\n"
               "  sudo cp " +
               rule +
               " /etc/udev/rules.d/\n"
               "  sudo udevadm control --reload\n"
               "  sudo udevadm trigger\n"
               "then plug the keyboard in again.\n";
    }
    return "The udev rule is not installed. Install with 'sudo cmake --install build --prefix /usr', or copy "
           "packaging/70-tovik.rules to /etc/udev/rules.d and run 'sudo udevadm control --reload' and "
           "'sudo udevadm trigger'; then plug the keyboard in again.\n";
}

} // namespace tovik::cli
