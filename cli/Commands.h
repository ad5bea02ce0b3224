#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_ops/TransferWorker.h"

namespace tovik::cli {

// Options that come before the command.
struct GlobalOptions {
    std::optional<std::string> virtualKeyboard; // option string; empty for the defaults
    std::optional<std::string> traceFile;       // none: no trace
    bool noBackup = false;                      // no read of the keyboard before the first write
    TransferWaits waits;                        // the program's pauses; tests record them instead
};

// Each command returns the process's exit status (ExitCode.h) and prints its failures as
// one line on standard error.
// Refuses a trace file that is also one of the command's files, which the trace would replace.
bool traceSparesFiles(const GlobalOptions& global, const std::vector<std::string>& files);
// Closes the trace; false, told in one line, when not all of it could be written.
bool closeTrace(const GlobalOptions& global);

int listKeyboards(const GlobalOptions& global);
int showVersion(const GlobalOptions& global);
int exportDefaults(int type, const std::string& out);
int checkProfile(const std::string& in, const std::string& normalizeTo);
// With verify, the keys are read back afterwards and compared (Verify.h).
int writeKeys(const GlobalOptions& global, const std::string& in, bool verify = false);
int readKeys(const GlobalOptions& global, const std::string& out);
int writeLight(const GlobalOptions& global, const std::string& in);
int readLight(const GlobalOptions& global, const std::string& out);
// With restore, the newest copy of what the keyboard held is written back after the download.
int flashFirmware(const GlobalOptions& global, const std::string& firmware, bool restore = false);
int listKeys();
int doctor(const GlobalOptions& global);

// Chooses the backend and the trace; false (with the exit status) for a bad option string.
bool selectDevice(const GlobalOptions& global, int& exitCode);
// Opens the keyboard and runs `work` on the model with its key tables, the keyboard type and the device.
int withKeyboard(const GlobalOptions& global, const std::function<int(AppState&)>& work);
// Runs a transfer plan on `job` with the terminal as its progress window, keeping the copies of what the
// keyboard holds; failures and copies that could not be kept are told on standard error.
int runPlan(TransferMode mode, AppState& job, const GlobalOptions& global);

} // namespace tovik::cli
