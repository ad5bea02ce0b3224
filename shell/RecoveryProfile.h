#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "model/ConfigurationHistory.h"

#include "model/AppState.h"

// The configuration with changes not yet saved, kept on disk so that a program that is killed or
// ends with the session loses nothing: $XDG_STATE_HOME/tovik/recovery.prf (~/.local/state without it).
namespace tovik::recovery {

std::filesystem::path path();
// Writes the configuration through a temporary file and a rename; false when it cannot be written.
bool write(const AppState& state);
bool exists();
// Reads the recovery profile into the state; false (state unchanged) when it cannot be read.
bool read(AppState& state);
void remove();

} // namespace tovik::recovery

namespace tovik {

// Keeps the recovery profile in step with the configuration without holding up the window: a
// large configuration takes longer than a frame to write. It works on a copy of the configuration
// that follows the state change by change, so the window hands over only what changed.
class RecoveryWriter {
public:
    explicit RecoveryWriter(const AppState& state);
    ~RecoveryWriter(); // what is queued is written first
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The state went through `change` (to its side 0 or 1; none when only the saved state moved);
    // the profile is then written while the configuration is unsaved and removed once it is not.
    void follow(const ConfigurationChange* change, int side, bool unsaved);
    // Returns once everything queued is on disk.
    void wait();

private:
    struct Job {
        std::optional<ConfigurationChange> change;
        int side = 1;
        bool unsaved = false;
    };
    void run();

    AppState mirror_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace tovik
