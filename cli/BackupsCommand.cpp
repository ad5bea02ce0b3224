/*
 * Adds the `backups` subcommands, which list, show, export and restore the copies KeyboardCopies
 * keeps, numbered from 1 for the newest. Each subcommand first settles on a keyboard type through
 * chosenType, or the open keyboard's own type for restore, and then picks one copy with
 * copyNumber. The CLI11 callbacks only store a closure into `run`. One BackupsOptions is shared
 * through a shared_ptr, so the parsed values outlive parsing. restoreNewestCopy runs after a
 * firmware download: it waits for the restarted keyboard to answer, then writes the newest copy
 * through the same writeCopy path that restore uses.
 */
#include "cli/BackupsCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "TovikHWI/KeyboardList.h"
#include "TovikHWI/LumarHWI.h"
#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/ProfileFiles.h"
#include "device_ops/KeyboardCopies.h"
#include "facts/KeyboardFacts.h"
#include "model/Profile.h"

namespace tovik::cli {

namespace {

using namespace std::chrono_literals;

// A keyboard that has just taken new firmware restarts; the copy goes back once it answers again.
constexpr auto kRestartLimit = 60s;
// The interval between version requests; with the 60 s limit that allows roughly 120 polls before
// giving up.
constexpr auto kRestartPoll = 500ms;

// Options shared by every backups subcommand. Only one subcommand runs, so `number` and `out`
// belong to whichever one was given.
struct BackupsOptions {
    int type = 0; // 0: the attached keyboard's
    // The positional N. CLI11 only checks that it is positive; copyNumber checks it against the
    // number of kept copies.
    int number = 0;
    std::string out;
};

// Formats a time point in the local time zone as "YYYY-MM-DD HH:MM:SS", using the POSIX
// localtime_r. The 64-byte buffer is far larger than the 19 characters produced.
std::string localTime(std::chrono::system_clock::time_point time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Joins the types with ", ": {1, 3} gives "1, 3".
std::string typesText(const std::vector<int32_t>& types) {
    std::string text;
    for (const int32_t type : types)
        text += (text.empty() ? "" : ", ") + std::to_string(type);
    return text;
}

// The keyboard type whose copies are meant: --type, else the attached keyboard's, else the only type
// that has copies.
std::optional<int32_t> chosenType(const BackupsOptions& o, const GlobalOptions& global, int& exitCode) {
    // An explicit --type wins before any device is selected, so listing works with no keyboard
    // attached.
    if (o.type != 0) return o.type;
    if (!selectDevice(global, exitCode)) return std::nullopt;
    // The first listed keyboard with a positive type decides; entries of type 0 or less are
    // skipped.
    for (const auto& keyboard : ListKeyboards())
        if (keyboard.type > 0) return keyboard.type;
    // With no usable keyboard, the kept copies decide, but only when exactly one type has copies.
    const auto types = KeyboardCopies().types();
    if (types.size() == 1) return types.front();
    exitCode = kBadInput;
    if (types.empty())
        fail("no copies of a keyboard's configuration are kept yet in " + KeyboardCopies().folder().string());
    else
        fail("no keyboard found, and copies are kept for keyboard types " + typesText(types) +
             ": give --type");
    return std::nullopt;
}

// Copy N (1 the newest) of the type; nothing, after telling why, when there is no such copy.
std::optional<KeyboardCopy> copyNumber(int32_t type, int number, int& exitCode) {
    const auto copies = KeyboardCopies().list(type);
    // Guards the index: with 3 copies, N=3 gives copies[2] and N=4 falls through to the error. The
    // message says "1 copy" or "N copies" and points to `list` only when some exist.
    if (number >= 1 && static_cast<std::size_t>(number) <= copies.size())
        return copies[static_cast<std::size_t>(number) - 1];
    exitCode = kBadInput;
    fail("there is no copy " + std::to_string(number) + ": keyboard type " + std::to_string(type) + " has " +
         std::to_string(copies.size()) + (copies.size() == 1 ? " copy" : " copies") +
         (copies.empty() ? "" : " (see 'tovikctl backups list')"));
    return std::nullopt;
}

std::string describeCopy(const KeyboardCopy& copy) {
    return localTime(copy.time) + ", " + std::string(copyReasonText(copy.reason, tovik::kEnglish));
}

// Prints one line per copy: the number right-aligned in 2 columns, the local time, the reason
// padded to 24 characters, then the file path. No copies is a success with a message, not an
// error.
int listCopies(const BackupsOptions& o, const GlobalOptions& global) {
    int exitCode = kSuccess;
    const auto type = chosenType(o, global, exitCode);
    if (!type) return exitCode;
    const auto copies = KeyboardCopies().list(*type);
    if (copies.empty()) {
        std::printf("No copies of keyboard type %d are kept yet.\n", *type);
        return kSuccess;
    }
    int number = 1;
    for (const auto& copy : copies)
        std::printf("%2d  %s  %-24s %s\n", number++, localTime(copy.time).c_str(),
                    std::string(copyReasonText(copy.reason, tovik::kEnglish)).c_str(), copy.file.c_str());
    return kSuccess;
}

int showCopy(const BackupsOptions& o, const GlobalOptions& global) {
    int exitCode = kSuccess;
    const auto type = chosenType(o, global, exitCode);
    if (!type) return exitCode;
    const auto copy = copyNumber(*type, o.number, exitCode);
    if (!copy) return exitCode;
    std::printf("Copy %d of keyboard type %d: %s\n%s\n\n", o.number, *type, describeCopy(*copy).c_str(),
                copy->file.c_str());
    // The heading is printed first; then the copy file itself is shown like any profile.
    return showProfile(copy->file.string(), "both", false);
}

int exportCopy(const BackupsOptions& o, const GlobalOptions& global) {
    int exitCode = kSuccess;
    const auto type = chosenType(o, global, exitCode);
    if (!type) return exitCode;
    const auto copy = copyNumber(*type, o.number, exitCode);
    if (!copy) return exitCode;
    AppState state;
    ProfileText text;
    // The copy is read as an editable profile and saved under OUT. Either step failing returns
    // kBadInput with no further message here.
    if (!loadProfileToEdit(copy->file.string(), state, text) || !saveProfile(state, text, o.out))
        return kBadInput;
    confirm("exported copy " + std::to_string(o.number) + " to " + o.out);
    return kSuccess;
}

// Writes a copy's keys and backlight to the open keyboard.
int writeCopy(const AppState& session, const KeyboardCopy& copy, const GlobalOptions& global) {
    // The job starts as a copy of the open session, so fields the load does not replace, such as
    // the device pointer, carry over.
    auto job = std::make_unique<AppState>(session);
    const ProfileResult loaded = KeyboardCopies().load(copy, *job);
    if (!loaded) {
        fail("cannot read the copy " + copy.file.string() + ": " + loaded.reason);
        return kBadInput;
    }
    // Keys first, then backlight, with runPlan's usual progress bar and failure messages.
    const int status = runPlan(TransferMode::WriteKeysAndLight, *job, global);
    if (status == kSuccess) std::printf("Restored the copy from %s.\n", describeCopy(copy).c_str());
    return status;
}

int restoreCopy(const BackupsOptions& o, const GlobalOptions& global) {
    return withKeyboard(global, [&](AppState& session) {
        // A --type that differs from the open keyboard is refused before any copy is chosen; 0
        // means --type was not given.
        if (o.type != 0 && o.type != session.deviceType) {
            fail("the keyboard is of type " + std::to_string(session.deviceType) + ": copies of type " +
                 std::to_string(o.type) + " are not written to it");
            return int(kBadInput);
        }
        int exitCode = kSuccess;
        const auto copy = copyNumber(session.deviceType, o.number, exitCode);
        return copy ? writeCopy(session, *copy, global) : exitCode;
    });
}

// A keyboard restarting with its new firmware does not answer; its version request tells when it is back.
bool waitForRestart(CLumarHWI& device) {
    std::string version;
    const auto until = std::chrono::steady_clock::now() + kRestartLimit;
    bool told = false;
    // Loops until the version request answers or kRestartLimit passes; the waiting notice goes to
    // stderr only once.
    while (!device.ReadKeyboardVersion(version)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (!told) {
            std::fprintf(stderr, "Waiting for the keyboard to start its new firmware...\n");
            told = true;
        }
        std::this_thread::sleep_for(kRestartPoll);
        // Unplugged and plugged in again, it is a new device to open.
        if (!device.DetectDevice()) continue;
        // The old handle is closed and a fresh one opened on each poll that detects the device, so
        // the next version request goes to the device as it is now.
        device.__closeDev();
        (void)device.__createDev(); // a failed open shows in the next version request, which is retried
    }
    return true;
}

} // namespace

// copies.front() is copy 1, the newest. Having no copies, or no answer within kRestartLimit, gives
// kTransferFailed, and the message names the restore command to run later.
int restoreNewestCopy(const AppState& session, const GlobalOptions& global) {
    const auto copies = KeyboardCopies().list(session.deviceType);
    if (copies.empty()) {
        fail(
            "the firmware was downloaded, but no copy of what the keyboard held is kept: nothing to restore");
        return kTransferFailed;
    }
    // A null session.device means no keyboard is open, so there is nothing to wait for.
    if (!session.device || !waitForRestart(*session.device)) {
        fail("the firmware was downloaded, but the keyboard did not answer afterwards; once it is back, run "
             "'tovikctl backups restore 1'");
        return kTransferFailed;
    }
    return writeCopy(session, copies.front(), global);
}

// require_subcommand(1) makes exactly one subcommand be given, so `run` is set once. The callbacks
// capture `run` and `global` by reference, so both must outlive parsing and the later call of
// `run`.
void addBackupsCommand(CLI::App& app, std::function<int()>& run, const GlobalOptions& global) {
    auto o = std::make_shared<BackupsOptions>();
    auto* backups = app.add_subcommand(
        "backups", "The copies of what the keyboard held, kept after every transfer (newest first)");
    backups->require_subcommand(1);
    // A value of 0 is kept as the default and means "not given"; any value passed must be 1 to 5.
    backups->add_option("--type", o->type, "Keyboard type whose copies are meant (default: the attached one)")
        ->check(CLI::Range(1, 5));

    backups->add_subcommand("list", "List the copies: number, time, why it was made, file")
        ->callback([&run, o, &global] { run = [o, &global] { return listCopies(*o, global); }; });
    auto* show = backups->add_subcommand("show", "Show every key's function in copy N, then its catalogues");
    show->add_option("N", o->number, "Copy number, 1 for the newest")->required()->check(CLI::PositiveNumber);
    show->callback([&run, o, &global] { run = [o, &global] { return showCopy(*o, global); }; });
    auto* restore = backups->add_subcommand("restore", "Write copy N's keys and backlight to the keyboard");
    restore->add_option("N", o->number, "Copy number, 1 for the newest")
        ->required()
        ->check(CLI::PositiveNumber);
    restore->callback([&run, o, &global] { run = [o, &global] { return restoreCopy(*o, global); }; });
    auto* exportCommand = backups->add_subcommand("export", "Export copy N as a profile");
    exportCommand->add_option("N", o->number, "Copy number, 1 for the newest")
        ->required()
        ->check(CLI::PositiveNumber);
    exportCommand->add_option("OUT", o->out, "Profile to write")->required();
    exportCommand->callback([&run, o, &global] { run = [o, &global] { return exportCopy(*o, global); }; });
}

} // namespace tovik::cli
