#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/AppState.h"
#include "model/ConfigurationHistory.h"
#include "model/Document.h"
#include "model/Profile.h"

// The configuration with changes not yet saved, kept on disk so that a program that is killed or
// ends with the session loses nothing: $XDG_STATE_HOME/tovik/recovery.prf (~/.local/state without it).
namespace tovik::recovery {

std::filesystem::path path();
// Writes the configuration's profile through a temporary file and a rename, creating the folder.
[[nodiscard]] ProfileResult write(const AppState& state, const std::filesystem::path& file = path());
bool exists();
// Reads the recovery profile's bytes.
[[nodiscard]] ProfileResult read(std::string& bytes);
// Removes the recovery profile; the reason when one is left, nothing when none is.
[[nodiscard]] std::optional<std::string> remove(const std::filesystem::path& file = path());

} // namespace tovik::recovery

namespace tovik {

// Keeps the recovery profile in step with the configuration without holding up the window: a
// large configuration takes longer than a frame to write. It works on a copy of the configuration
// that follows the state change by change, so the window hands over only what changed.
class RecoveryWriter : public RecoveryKeeper {
public:
    // A write or a removal of the recovery profile that failed, with the reason in English.
    struct Failure {
        bool keeping = true; // false: an outdated recovery profile could not be removed
        std::string reason;
    };
    // Called on the writer's thread, once for each run of failures of one kind: a failure is told
    // again after a success or after a failure of the other kind.
    using FailureReport = std::function<void(const Failure&)>;

    explicit RecoveryWriter(const AppState& state, FailureReport failed = {},
                            std::filesystem::path file = recovery::path());
    ~RecoveryWriter(); // what is queued is written first
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The state went through `change` (to its side 0 or 1; none when only the saved state moved);
    // the profile is then written while the configuration is unsaved and removed once it is not.
    void follow(const ConfigurationChange* change, int side, bool unsaved) override;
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
    const FailureReport failed_;
    const std::filesystem::path file_;
    std::optional<Failure> lastFailure_; // the writer's thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace tovik
