/*
 * Keeps a recovery profile on disk in step with the configuration. The free functions locate the
 * file under XDG_STATE_HOME or HOME, write it after making its folder, read it and remove it.
 * RecoveryWriter runs a background thread with its own mirror_, initialised from the state. follow
 * queues changes under the mutex and wakes the thread. The thread applies each batch to the mirror
 * outside the lock, then writes the profile if the last job is unsaved or removes it otherwise.
 * wait blocks until the queue is empty and no batch is in progress. The destructor stops the
 * thread and joins it once pending jobs are done.
 */
#include "shell/RecoveryProfile.h"

#include <cstdlib>
#include <system_error>
#include <utility>

namespace tovik::recovery {

std::filesystem::path path() {
    std::filesystem::path base;
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute XDG_STATE_HOME is used. Otherwise HOME=/home/u gives
    // /home/u/.local/state/tovik/recovery.prf, and with no HOME the base is /tmp/.local/state.
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "/tmp") / ".local" / "state";
    }
    return base / "tovik" / "recovery.prf";
}

ProfileResult write(const AppState& state, const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload reports a failure here instead of throwing.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        ProfileResult result;
        result.status = ProfileStatus::CannotWrite;
        result.reason =
            "cannot create the folder \"" + file.parent_path().string() + "\": " + error.message();
        return result;
    }
    return writeProfileBytes(exportProfileBytes(state), file);
}

bool exists() {
    std::error_code error;
    // A missing file or an unreadable path yields false rather than an exception.
    return std::filesystem::is_regular_file(path(), error);
}

ProfileResult read(std::string& bytes) {
    return readProfileFile(path(), bytes);
}

std::optional<std::string> remove(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(file, error);
    // A file that is not there is not an error, so removing twice reports nothing.
    if (!error) return std::nullopt;
    return "cannot remove \"" + file.string() + "\": " + error.message();
}

} // namespace tovik::recovery

namespace tovik {

RecoveryWriter::RecoveryWriter(const AppState& state, FailureReport failed, std::filesystem::path file)
    : mirror_(state), failed_(std::move(failed)), file_(std::move(file)), thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        // stop_ is set under the lock so the thread's wait predicate cannot miss it.
        stop_ = true;
    }
    wake_.notify_all();
    // The join waits for run to finish every job queued before stop_.
    thread_.join();
}

void RecoveryWriter::follow(const ConfigurationChange* change, int side, bool unsaved) {
    Job job;
    // A null change queues a job that applies nothing and only carries the saved flag.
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
    // Also waits while busy_, so a batch taken off the queue but not yet written still counts.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Stopping ends the thread only once the queue is empty, so late jobs are still written.
        if (jobs_.empty()) return; // stopping with nothing left
        std::deque<Job> jobs;
        // The whole queue is taken at once, so follow can keep queueing while this batch is
        // written.
        jobs.swap(jobs_);
        busy_ = true;
        lock.unlock();
        // Changes that came together are written once.
        for (const Job& job : jobs) {
            if (job.change) ConfigurationHistory::apply(*job.change, mirror_, job.side);
        }
        std::optional<Failure> failure;
        // Only the last job's flag decides. Jobs flagged unsaved, unsaved, saved remove the file.
        if (jobs.back().unsaved) {
            if (const ProfileResult written = recovery::write(mirror_, file_); !written)
                failure = Failure{true, written.reason};
        } else if (std::optional<std::string> left = recovery::remove(file_)) {
            failure = Failure{false, std::move(*left)};
        }
        // Told before the writer counts as idle, so that whoever waits for it sees the report.
        if (failure && failed_ && (!lastFailure_ || lastFailure_->keeping != failure->keeping))
            failed_(*failure);
        lastFailure_ = std::move(failure);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace tovik
