#include "cli/ProfileFiles.h"

#include <cstdio>

#include "model/Profile.h"

namespace tovik::cli {

void fail(const std::string& message) {
    std::fprintf(stderr, "tovikctl: %s\n", message.c_str());
}

bool loadProfile(const std::string& path, AppState& state) {
    state.buildKeyTables();
    const ProfileResult result = importProfile(state, path);
    if (!result) fail("cannot read the profile " + path + ": " + result.reason);
    return result.ok();
}

bool loadProfile(const std::string& path, AppState& state, ProfileText& text) {
    state.buildKeyTables();
    const ProfileResult result = importProfile(state, path, text);
    if (!result) fail("cannot read the profile " + path + ": " + result.reason);
    return result.ok();
}

bool saveChangedKeys(const AppState& state, const ProfileText& text, std::span<const int32_t> slots,
                     const std::string& path) {
    const ProfileResult result = exportChangedKeys(state, text, slots, path);
    if (!result) fail("cannot save the profile " + path + ": " + result.reason);
    return result.ok();
}

bool saveProfile(const AppState& state, const std::string& path) {
    const ProfileResult result = exportProfile(state, path);
    if (!result) fail("cannot save the profile " + path + ": " + result.reason);
    return result.ok();
}

} // namespace tovik::cli
