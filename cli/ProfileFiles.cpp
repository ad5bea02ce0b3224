/*
 * Wraps profile import and export so each failure is one 'tovikctl:' line on standard error and a
 * command only checks a bool. Warnings also go to standard error, and confirmations go to standard
 * output unless setQuiet(true) was called first. quietRun is shared by every confirm call.
 */
#include "cli/ProfileFiles.h"

#include <cstdio>

#include "model/Profile.h"

namespace tovik::cli {

void fail(const std::string& message) {
    std::fprintf(stderr, "tovikctl: %s\n", message.c_str());
}

namespace {
// Set by setQuiet; false, the start value, means confirm prints.
bool quietRun = false;
} // namespace

void setQuiet(bool quiet) {
    quietRun = quiet;
}

void confirm(const std::string& line) {
    if (!quietRun) std::printf("%s\n", line.c_str());
}

void warn(const std::string& path, const std::vector<std::string>& warnings) {
    for (const auto& warning : warnings)
        fail("warning: " + path + ": " + warning);
}

bool loadProfile(const std::string& path, AppState& state) {
    state.buildKeyTables();
    const ProfileResult result = importProfile(state, path);
    if (!result) fail("cannot read the profile " + path + ": " + result.reason);
    // Warnings are printed even when the read failed, and do not change the result.
    warn(path, result.warnings);
    return result.ok();
}

bool loadProfileToEdit(const std::string& path, AppState& state, ProfileText& text) {
    state.buildKeyTables();
    const ProfileResult result = importProfile(state, path, text);
    // On failure nothing more is printed, so the warnings of a failed read are not shown here.
    if (!result) {
        fail("cannot read the profile " + path + ": " + result.reason);
        return false;
    }
    // Only a file read whole may be edited: any warning at all refuses it.
    if (result.warnings.empty()) return true;
    // Example: three warnings print the first and ' (and 2 more)'; a single warning prints no
    // count.
    const std::string more =
        result.warnings.size() > 1 ? " (and " + std::to_string(result.warnings.size() - 1) + " more)" : "";
    fail("the profile " + path + " is left as it was: " + result.warnings.front() + more +
         "; saving it would drop what could not be read ('tovikctl check " + path +
         " --normalize OUT' shows what would be kept)");
    return false;
}

bool saveChangedKeys(const AppState& state, const ProfileText& text, std::span<const int32_t> slots,
                     const std::string& path) {
    const ProfileResult result = exportChangedKeys(state, text, slots, path);
    // The reason from the export is shown as is, after the path.
    if (!result) fail("cannot save the profile " + path + ": " + result.reason);
    return result.ok();
}

bool saveProfile(const AppState& state, const ProfileText& text, const std::string& path) {
    const ProfileResult result = exportProfile(state, text, path);
    if (!result) fail("cannot save the profile " + path + ": " + result.reason);
    return result.ok();
}

} // namespace tovik::cli
