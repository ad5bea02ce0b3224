#include "shell/RecoveryProfile.h"

#include <cstdlib>
#include <system_error>

#include "model/Profile.h"

namespace tovik::recovery {

std::filesystem::path path() {
    std::filesystem::path base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "/tmp") / ".local" / "state";
    }
    return base / "tovik" / "recovery.prf";
}

bool write(const AppState& state) {
    const auto file = path();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
    return exportProfile(state, file).ok();
}

bool exists() {
    std::error_code error;
    return std::filesystem::is_regular_file(path(), error);
}

bool read(AppState& state) {
    return exists() && importProfile(state, path()).ok();
}

void remove() {
    std::error_code error;
    std::filesystem::remove(path(), error);
}

} // namespace tovik::recovery
