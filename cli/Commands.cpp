/*
 * Implements the device commands: list, version, reading and writing keys and backlight, firmware
 * download, key listing and doctor. selectDevice picks the virtual keyboard or hidapi and an
 * optional report trace before anything is opened. Session opens the keyboard and closes it when
 * destroyed; withKeyboard, withProfileOnKeyboard and fromKeyboardDefaults wrap it around a
 * command. Every key or backlight transfer goes through runPlan, which turns a failed step into a
 * message telling how many keys got through. Tables map OpenError and FirmwareError to text, and
 * open errors also to exit codes.
 */
#include "cli/Commands.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/KeyboardList.h"
#include "TovikHWI/LumarHWI.h"
#include "cli/BackupsCommand.h"
#include "cli/ExitCode.h"
#include "cli/ProfileCheck.h"
#include "cli/ProfileFiles.h"
#include "cli/TerminalProgress.h"
#include "cli/UdevRule.h"
#include "cli/Verify.h"
#include "device_ops/DeviceWorkflows.h"
#include "device_ops/FirmwareUpdate.h"
#include "device_ops/TransferWorker.h"
#include "model/Profile.h"

namespace tovik::cli {
namespace {

using namespace std::chrono_literals;
using tovik::hwi::FirmwareError;
using tovik::hwi::OpenError;

// Progress runs over slots 0 to 167, so a full transfer is kLastKeyProgress + 1 = 168 keys.
constexpr int kLastKeyProgress = 167; // progress value of the last key slot

struct OpenErrorText {
    OpenError error;
    int exitCode;
    const char* text;
};
// openErrorText falls back to index 3, the Other entry, so that entry must stay fourth. Only
// NotFound maps to kNoKeyboard.
constexpr OpenErrorText kOpenErrors[] = {
    {OpenError::NotFound, kNoKeyboard, "keyboard not found"},
    {OpenError::PermissionDenied, kTransferFailed,
     "the keyboard was found but cannot be opened: permission denied"},
    {OpenError::Busy, kTransferFailed, "the keyboard is busy: another program holds it"},
    {OpenError::Other, kTransferFailed, "the keyboard was found but cannot be opened"},
};

const OpenErrorText& openErrorText(OpenError error) {
    for (const auto& entry : kOpenErrors)
        if (entry.error == error) return entry;
    return kOpenErrors[3];
}

// An active rule needs only a replug; a rule installed where udev does not read it, or no rule at
// all, sends the user to doctor.
std::string permissionAdvice() {
    const UdevRuleState rule = findUdevRule();
    if (rule.active) return "the udev rule is installed: plug the keyboard in again";
    return rule.installed ? "the udev rule is installed where udev does not read it: run 'tovikctl doctor'"
                          : "the udev rule is not installed: run 'tovikctl doctor'";
}

} // namespace

// A bad option string is bad usage.
bool selectDevice(const GlobalOptions& global, int& exitCode) {
    // The backend is chosen before anything is opened. Any failure here is reported and sets
    // exitCode to kBadInput.
    std::string error;
    if (global.virtualKeyboard) {
        if (!SelectVirtualKeyboard(*global.virtualKeyboard, error)) {
            fail("--virtual-keyboard: " + error);
            exitCode = kBadInput;
            return false;
        }
    } else {
        SelectHidapi();
    }
    if (global.traceFile && !SetReportTrace(*global.traceFile, error)) {
        fail("--trace: " + error);
        exitCode = kBadInput;
        return false;
    }
    return true;
}

namespace {

// The model with its key tables, on an open keyboard.
struct Session {
    CLumarHWI device;
    AppState state;
    // Stays kSuccess unless an open step fails; ok() reads it.
    int exitCode = kSuccess;

    // The key tables are built first. On a failure the constructor returns early with exitCode set
    // and state.device left unset.
    explicit Session(const GlobalOptions& global) {
        state.buildKeyTables();
        if (!selectDevice(global, exitCode)) return;
        if (!device.__createDev()) {
            const auto& e = openErrorText(device.lastOpenError());
            std::string message = e.text;
            // Only a permission error gets advice about the udev rule.
            if (device.lastOpenError() == OpenError::PermissionDenied) message += "; " + permissionAdvice();
            fail(message);
            exitCode = e.exitCode;
            return;
        }
        state.device = &device;
        state.deviceType = device.DetectDeviceType();
    }
    // The device is closed in every case, whatever point the constructor reached.
    ~Session() { device.__closeDev(); }
    bool ok() const { return exitCode == kSuccess; }
};

bool importInto(AppState& state, const std::string& in) {
    return loadProfile(in, state);
}

int exportFrom(const AppState& state, const std::string& out, const std::string& done) {
    // The result converts to true on success; on failure its reason goes into the message.
    const ProfileResult result = exportProfile(state, out);
    if (result) {
        confirm(done);
        return kSuccess;
    }
    fail("cannot save the profile " + out + ": " + result.reason);
    return kBadInput;
}

// Why the virtual keyboard refused a report, when it was its state file and not the transfer.
std::string stateFileError() {
    // Empty when no virtual keyboard is current, or when it reports no state error.
    const auto keyboard = CurrentVirtualKeyboard();
    return keyboard ? keyboard->stateError() : std::string();
}

int transferFailed(const std::string& what, const TerminalProgress* progress = nullptr, int total = 0) {
    // A state-file error of the virtual keyboard takes precedence over any transfer explanation.
    if (const std::string state = stateFileError(); !state.empty()) {
        fail(what + " failed: the virtual keyboard could not save its state file: " + state);
        return kTransferFailed;
    }
    std::string message = what + " failed";
    // With total 168: 168 steps reports all keys sent but no acknowledgement of the end report, 0
    // steps gives "before the first key", and 40 steps gives "after 40 of 168 keys".
    if (progress && progress->steps() >= total)
        message += ": all " + std::to_string(total) +
                   " keys went out, but the keyboard did not acknowledge the end report, so it may not keep "
                   "them";
    else if (progress)
        message += progress->steps() == 0 ? " before the first key"
                                          : " after " + std::to_string(progress->steps()) + " of " +
                                                std::to_string(total) + " keys";
    fail(message + "; check the keyboard connection");
    return kTransferFailed;
}

// Imports the profile first (a bad file is bad input whether or not a keyboard is there), tells
// what `check` would find in the part that is sent, then opens the keyboard and runs the transfer.
int withProfileOnKeyboard(const GlobalOptions& global, const std::string& in,
                          std::vector<std::string> (*check)(const AppState&),
                          const std::function<int(AppState&)>& transfer) {
    AppState profile;
    profile.buildKeyTables();
    if (!importInto(profile, in)) return kBadInput;
    // Findings are printed as warnings and never stop the transfer.
    warn(in, check(profile));
    Session session(global);
    if (!session.ok()) return session.exitCode;
    // The profile's own model is sent; the session supplies only the open device and its type. The
    // session must outlive the transfer, since profile.device points into it.
    profile.device = &session.device;
    profile.deviceType = session.state.deviceType;
    return transfer(profile);
}

// Starts from the defaults of the attached keyboard's type, runs the read and exports the
// result; nothing is written to `out` when the read failed.
int fromKeyboardDefaults(const GlobalOptions& global, const std::string& out,
                         const std::function<int(AppState&)>& read) {
    Session session(global);
    if (!session.ok()) return session.exitCode;
    // Starting from defaults means anything the read does not cover keeps the type's default
    // values.
    session.state.resetToDefaults(session.state.deviceType);
    const int status = read(session.state);
    return status == kSuccess
               ? exportFrom(session.state, out, "saved what was read from the keyboard to " + out)
               : status;
}

struct FirmwareErrorText {
    FirmwareError error;
    const char* text;
};
constexpr FirmwareErrorText kFirmwareErrors[] = {
    {FirmwareError::NoDevice, "no keyboard is open"},
    {FirmwareError::EmptyText, "the file is empty"},
    {FirmwareError::NotARecord, "not an Intel HEX record (a line must start with ':')"},
    {FirmwareError::LineTooLong, "the line is longer than 999 characters"},
    {FirmwareError::BadHexDigit, "a character that is not a hexadecimal digit"},
    {FirmwareError::OddDigitCount, "the digits do not form whole bytes"},
    {FirmwareError::RecordTooLong, "the record is longer than the 62 bytes a report carries"},
    {FirmwareError::ByteCountMismatch, "the byte count does not match the record"},
    {FirmwareError::BadChecksum, "wrong checksum"},
    {FirmwareError::EmptyLine, "an empty line with more text after it: the file is incomplete"},
    {FirmwareError::NoEndRecord,
     "the records end here without an end-of-file record: the file is incomplete"},
    {FirmwareError::AfterEndRecord, "a record after the end-of-file record"},
    {FirmwareError::WriteFailed, "the keyboard did not take the record"},
};

// Errors missing from the table read "unknown error".
const char* firmwareErrorText(FirmwareError error) {
    for (const auto& entry : kFirmwareErrors)
        if (entry.error == error) return entry.text;
    return "unknown error";
}

// A copy that could not be kept never fails the transfer; the user is told.
void tellCopyProblem(const TransferCopies& copies) {
    if (copies.problem == CopyProblem::FirstReadFailed)
        fail("warning: the keyboard could not be read before the first write: no copy of what it held was "
             "kept");
    if (copies.problem == CopyProblem::CannotSave)
        fail("warning: no copy of the keyboard's configuration was kept: " + copies.detail);
}

// True when both names lead to one file, or would once the later one is created.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent needs both paths to exist. weakly_canonical also normalises a path whose last
    // parts do not exist yet, and any error counts as "different files".
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto left = std::filesystem::weakly_canonical(a, ec);
    if (ec) return false;
    const auto right = std::filesystem::weakly_canonical(b, ec);
    return !ec && left == right;
}

// What tovikctl says when a download did not happen or did not finish.
int firmwareFailure(const FirmwareUpdate& update, const std::string& firmware) {
    const hwi::FirmwareResult& result = update.result;
    // Checked in order: an unreadable file, then any status other than Failed (the memory
    // message), then a write failure, and last a refused record.
    if (update.status == FirmwareStatus::CannotOpen) {
        fail("cannot read the firmware file: " + update.readError);
        return kBadInput;
    }
    if (update.status != FirmwareStatus::Failed) {
        fail("the firmware file " + firmware + " does not fit in memory");
        return kBadInput;
    }
    // Only WriteFailed means records actually went out; every other error means the file was
    // refused before anything was sent.
    if (result.error == FirmwareError::WriteFailed) {
        if (const std::string state = stateFileError(); !state.empty()) {
            fail("firmware download failed: the virtual keyboard could not save its state file: " + state);
            return kTransferFailed;
        }
        fail("firmware download failed at line " + std::to_string(result.line) + " after " +
             std::to_string(result.recordsSent) + " records; check the keyboard connection");
        return kTransferFailed;
    }
    // A positive line number adds ":N", giving for example "fw.hex:12".
    const std::string at = result.line > 0 ? ":" + std::to_string(result.line) : "";
    fail("firmware file refused, nothing was sent: " + firmware + at + ": " +
         firmwareErrorText(result.error));
    return kBadInput;
}

} // namespace

bool traceSparesFiles(const GlobalOptions& global, const std::vector<std::string>& files) {
    // Without --trace there is nothing to clash. Empty names in `files` are skipped, and the first
    // clash is reported and stops the check.
    if (!global.traceFile) return true;
    if (global.traceFile->empty()) {
        fail("--trace needs a file name");
        return false;
    }
    for (const std::string& file : files)
        if (!file.empty() && sameFile(file, *global.traceFile)) {
            fail("--trace " + *global.traceFile + " is also a file of the command (" + file +
                 "), which the trace would replace; choose another trace file");
            return false;
        }
    return true;
}

bool closeTrace(const GlobalOptions& global) {
    // Without --trace there is nothing to close, which counts as success.
    if (!global.traceFile) return true;
    std::string error;
    if (CloseReportTrace(error)) return true;
    fail("--trace: " + error);
    return false;
}

int listKeyboards(const GlobalOptions& global) {
    int exitCode = kSuccess;
    if (!selectDevice(global, exitCode)) return exitCode;
    const auto keyboards = ListKeyboards();
    if (keyboards.empty()) {
        fail("keyboard not found");
        return kNoKeyboard;
    }
    for (const auto& k : keyboards)
        std::printf("%s\t%04x\ttype %d\n", k.path.c_str(), k.productId, k.type);
    return kSuccess;
}

int showVersion(const GlobalOptions& global) {
    Session session(global);
    if (!session.ok()) return session.exitCode;
    std::string version;
    if (!session.device.ReadKeyboardVersion(version)) return transferFailed("reading the firmware version");
    std::printf("%s\n", version.c_str());
    return kSuccess;
}

// No keyboard is opened; the defaults come from the given type alone.
int exportDefaults(int type, const std::string& out) {
    AppState state;
    state.buildKeyTables();
    state.deviceType = type;
    state.resetToDefaults(type);
    return exportFrom(state, out,
                      "saved the defaults of keyboard type " + std::to_string(type) + " to " + out);
}

int checkProfile(const std::string& in, const std::string& normalizeTo) {
    AppState state;
    state.buildKeyTables();
    if (!importInto(state, in)) return kBadInput;
    // The same findings and words as a write: what it refuses, then what it sends with a warning.
    std::size_t refused = 0;
    std::size_t warnings = 0;
    // Refusals print as they are and count in `refused`; everything else gets "warning: " and
    // counts in `warnings`.
    const auto tell = [&](bool refusal, const std::string& line) {
        std::printf("%s%s\n", refusal ? "" : "warning: ", line.c_str());
        ++(refusal ? refused : warnings);
    };
    for (const auto& finding : checkKeySlots(state))
        tell(finding.refused, finding.line);
    for (const auto& colour : checkColours(state))
        tell(false, colour);
    // The normalised copy is saved before the verdict, so it is written even when findings exist.
    if (!normalizeTo.empty()) {
        if (const int status =
                exportFrom(state, normalizeTo, "saved what was read of " + in + " to " + normalizeTo);
            status != kSuccess)
            return status;
    }
    // Warnings alone still succeed, with a summary on stderr; any refusal gives kBadInput.
    if (refused == 0) {
        if (warnings > 0)
            fail("warning: " + std::to_string(warnings) + " warning(s) in " + in + "; a write sends it");
        return kSuccess;
    }
    fail(std::to_string(refused) + " key(s) in " + in +
         " the keyboard cannot hold; a write would send nothing");
    return kBadInput;
}

// One line naming the key, its layer and why the keyboard cannot take it.
std::string refusalLine(const KeyRefusal& refusal) {
    return keyPlaceText(refusal.layer, refusal.key) + refusalText(refusal) + "; nothing was sent";
}

int withKeyboard(const GlobalOptions& global, const std::function<int(AppState&)>& work) {
    Session session(global);
    if (!session.ok()) return session.exitCode;
    return work(session.state);
}

// The program's transfer plan with the terminal as its progress window. Key transfers draw a bar; a
// failed step is told with how far the keys got.
int runPlan(TransferMode mode, AppState& job, const GlobalOptions& global) {
    struct Texts {
        TransferMode mode;
        const char* bar;   // nullptr: no bar
        const char* first; // what failed in the first step
    };
    static constexpr Texts kTexts[] = {
        {TransferMode::WriteKeys, "Writing keys", "writing the keys"},
        {TransferMode::ReadKeysAndLight, "Reading keys", "reading the keys"},
        {TransferMode::WriteLight, nullptr, "writing the backlight"},
        {TransferMode::ReadLight, nullptr, "reading the backlight"},
        {TransferMode::WriteKeysAndLight, "Writing keys", "writing the keys"},
    };
    // A mode missing from kTexts falls back to the first row.
    const Texts* texts = &kTexts[0];
    for (const auto& t : kTexts)
        if (t.mode == mode) texts = &t;
    // Modes without a bar get a null stream, so no bar is drawn.
    TerminalProgress progress(texts->bar ? texts->bar : "", kLastKeyProgress, texts->bar ? stderr : nullptr);
    KeyRefusal refusal;
    TransferCopies copies;
    // --no-backup skips the read that keeps a copy before the first write.
    copies.readBeforeFirstWrite = !global.noBackup;
    const TransferStep failed = runTransfer(mode, job, progress, global.waits, &refusal, &copies);
    // The bar is finished before any message, so the two do not mix on stderr.
    progress.finish();
    tellCopyProblem(copies);
    if (failed == TransferStep::Refused) {
        fail(refusalLine(refusal));
        return kBadInput;
    }
    if (failed == TransferStep::First)
        return texts->bar ? transferFailed(texts->first, &progress, kLastKeyProgress + 1)
                          : transferFailed(texts->first);
    if (failed == TransferStep::Second)
        return transferFailed(mode == TransferMode::WriteKeysAndLight ? "writing the backlight"
                                                                      : "reading the backlight");
    return kSuccess;
}

int writeKeys(const GlobalOptions& global, const std::string& in, bool verify) {
    return withProfileOnKeyboard(global, in, checkKeys, [&](AppState& profile) {
        int status = runPlan(TransferMode::WriteKeys, profile, global);
        // Verification runs only after a successful write.
        if (status == kSuccess && verify) status = verifyKeys(profile);
        if (status == kSuccess) confirm("wrote the keys of " + in + " to the keyboard");
        return status;
    });
}

int readKeys(const GlobalOptions& global, const std::string& out) {
    return fromKeyboardDefaults(global, out, [&global](AppState& state) {
        return runPlan(TransferMode::ReadKeysAndLight, state, global);
    });
}

int writeLight(const GlobalOptions& global, const std::string& in) {
    return withProfileOnKeyboard(global, in, checkColours, [&](AppState& profile) {
        const int status = runPlan(TransferMode::WriteLight, profile, global);
        if (status == kSuccess) confirm("wrote the backlight of " + in + " to the keyboard");
        return status;
    });
}

int readLight(const GlobalOptions& global, const std::string& out) {
    return fromKeyboardDefaults(
        global, out, [&global](AppState& state) { return runPlan(TransferMode::ReadLight, state, global); });
}

int flashFirmware(const GlobalOptions& global, const std::string& firmware, bool restore) {
    // A file that cannot be read or is refused is bad input, whether or not a keyboard is there, and
    // nothing, not even the read that keeps a copy, goes to the keyboard for it.
    if (const auto refusal = firmwareFileRefusal(firmware)) return firmwareFailure(*refusal, firmware);
    Session session(global);
    if (!session.ok()) return session.exitCode;
    {
        // A download may leave the keyboard empty: what it holds is kept first.
        TransferCopies copies;
        copies.readBeforeFirstWrite = !global.noBackup;
        // The read that keeps a copy uses a progress object with an empty label.
        TerminalProgress reading("", kLastKeyProgress);
        keepFirstCopy(session.state, reading, global.waits, copies);
        reading.finish();
        tellCopyProblem(copies);
    }
    TerminalProgress progress("Updating firmware", static_cast<int>(kProgressFullScale));
    const FirmwareUpdate update = updateFirmware(session.device, firmware, &progress);
    progress.finish();
    if (update.status == FirmwareStatus::Downloaded) {
        confirm("downloaded " + firmware + " to the keyboard: " + std::to_string(update.result.recordsSent) +
                " records");
        // The restore runs only after a completed download, and only when asked for.
        return restore ? restoreNewestCopy(session.state, global) : int(kSuccess);
    }
    return firmwareFailure(update, firmware);
}

int listKeys() {
    AppState state;
    state.buildKeyTables();
    std::printf("%-28s %7s %6s\n", "Key", "KeyCode", "HWCode");
    // A code outside the code table prints 0 as its hardware code.
    for (const auto& [code, name] : state.keyNames)
        std::printf("%-28s %7d %6u\n", name.c_str(), code,
                    code >= 0 && code < kKeyCodeTableSize ? state.codeToHw[static_cast<std::size_t>(code)]
                                                          : 0u);
    return kSuccess;
}

int doctor(const GlobalOptions& global) {
    int exitCode = kSuccess;
    if (!selectDevice(global, exitCode)) return exitCode;
    // The virtual keyboard needs no rule; what is said about the rule is then for a real keyboard.
    const bool ruleMissing = !findUdevRule().active;
    if (global.virtualKeyboard)
        std::printf("The virtual keyboard is used: it needs no udev rule.%s\n",
                    ruleMissing ? " For a real keyboard:" : "");
    std::printf("%s", udevRuleAdvice(findUdevRule()).c_str());
    const auto keyboards = ListKeyboards();
    if (keyboards.empty()) {
        std::printf("No keyboard found: no configuration interface of a known keyboard is present.\n"
                    "Check the cable, or try another USB port.\n");
        return kNoKeyboard;
    }
    CLumarHWI device;
    if (!device.__createDev()) {
        const OpenError error = device.lastOpenError();
        std::printf("Keyboard found at %s (product %04x, type %d), but it cannot be opened: %s.\n",
                    keyboards.front().path.c_str(), keyboards.front().productId, keyboards.front().type,
                    openErrorText(error).text);
        // Without an active rule, what to do about it was said first.
        if (error == OpenError::PermissionDenied && findUdevRule().active)
            std::printf("The udev rule is installed: plug the keyboard in again.\n");
        if (error == OpenError::Busy) std::printf("Close the other program that uses the keyboard.\n");
        return openErrorText(error).exitCode;
    }
    std::string version;
    const bool versionRead = device.ReadKeyboardVersion(version);
    // Without the rule, a real keyboard answers only users who could open it anyway (root).
    const char* verdict = !ruleMissing ? "All well:"
                          : global.virtualKeyboard
                              ? "The virtual keyboard answers:"
                              : "Opened as this user, but without the udev rule other users cannot:";
    std::printf("%s keyboard at %s, product %04x, type %d, firmware %s.\n", verdict,
                keyboards.front().path.c_str(), keyboards.front().productId, keyboards.front().type,
                versionRead ? version.c_str() : "(no answer to the version request)");
    device.__closeDev();
    // Success needs an answer to the version request and either an active rule or the virtual
    // keyboard.
    return versionRead && (!ruleMissing || global.virtualKeyboard) ? kSuccess : kTransferFailed;
}

} // namespace tovik::cli
