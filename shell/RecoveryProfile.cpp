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

namespace tovik {

RecoveryWriter::RecoveryWriter(const AppState& state) : mirror_(state), thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecoveryWriter::follow(const ConfigurationChange* change, int side, bool unsaved) {
    Job job;
    if (change) job.change = *change;
    job.side = side;
    job.unsaved = unsaved;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void RecoveryWriter::wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping with nothing left
        std::deque<Job> jobs;
        jobs.swap(jobs_);
        busy_ = true;
        lock.unlock();
        // Changes that came together are written once.
        for (const Job& job : jobs) {
            if (job.change) ConfigurationHistory::apply(*job.change, mirror_, job.side);
        }
        if (jobs.back().unsaved) {
            recovery::write(mirror_);
        } else {
            recovery::remove();
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace tovik
