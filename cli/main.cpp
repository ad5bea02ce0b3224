// tovikctl: the keyboard's transfers and profiles from the command line.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "cli/BackupsCommand.h"
#include "cli/Commands.h"
#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/ParseErrors.h"
#include "cli/ProfileCommands.h"
#include "cli/ProfileFiles.h"

using namespace tovik::cli;

// Each subcommand's callback only stores a closure in run. That closure is called after parsing,
// once the global options have been copied into global.
int main(int argc, char** argv) {
    CLI::App app{"tovikctl: configure the keyboard and its profiles from the command line", "tovikctl"};
    // Exactly one subcommand must be named; none, or a second one, is a parse error and ends with
    // kBadInput.
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every command");
    app.set_version_flag("--version", std::string("tovikctl ") + TOVIK_VERSION);

    GlobalOptions global;
    std::string virtualOptions;
    // Takes zero or one value. After parsing it is the option's presence, tested with count(),
    // that counts, so a bare --virtual-keyboard still sets global.virtualKeyboard, then to an
    // empty string.
    auto* virtualOption =
        app.add_option("--virtual-keyboard", virtualOptions,
                       "Use the software keyboard instead of the real one; OPTIONS is a comma-separated "
                       "list of key=value pairs such as pid=4011,state=FILE")
            ->expected(0, 1)
            ->type_name("OPTIONS");
    std::string traceFile;
    auto* traceOption =
        app.add_option("--trace", traceFile, "Write every report of this run to FILE (replaced)")
            ->type_name("FILE");
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "Say nothing on success: no line about what was changed");
    app.add_flag("--no-backup", global.noBackup,
                 "Write to a keyboard without reading it first when no copy of what it holds is kept yet");

    // Stays empty when no callback ran; main then exits with kBadInput instead of calling it.
    std::function<int()> run;
    auto command = [&](const char* name, const char* help) {
        auto* sub = app.add_subcommand(name, help);
        return sub;
    };

    // Callbacks fire during parse, before global is filled in. Capturing global by reference and
    // calling the closure later is what lets a command see --virtual-keyboard and --trace.
    command("list", "List the keyboards found: path, product id, keyboard type")->callback([&] {
        run = [&] { return listKeyboards(global); };
    });
    command("version", "Show the keyboard's firmware version")->callback([&] {
        run = [&] { return showVersion(global); };
    });

    // Several subcommands share type, file and normalizeTo; only one subcommand runs, so its
    // closure reads the values its own options filled.
    int type = 0;
    std::string file;
    std::string normalizeTo;
    auto* defaults = command("defaults", "Export the default configuration of a keyboard type");
    // A type outside 1 to 5 is refused while parsing, with exit kBadInput.
    defaults->add_option("--type", type, "Keyboard type")->required()->check(CLI::Range(1, 5));
    defaults->add_option("OUT", file, "Profile to write")->required();
    defaults->callback([&] { run = [&] { return exportDefaults(type, file); }; });

    auto* check = command("check", "Import a profile and list what would go wrong on the keyboard");
    check->add_option("IN", file, "Profile to check")->required();
    check->add_option("--normalize", normalizeTo, "Export what was imported to this file")->type_name("OUT");
    check->callback([&] { run = [&] { return checkProfile(file, normalizeTo); }; });

    bool verify = false;
    auto* write = command("write", "Write a profile's key settings to the keyboard");
    write->add_option("IN", file, "Profile to write")->required();
    write->add_flag(
        "--verify", verify,
        "Read the keys back and compare them with what the keyboard can hold of the profile; exit 1 "
        "naming the first key that differs");
    write->callback([&] { run = [&] { return writeKeys(global, file, verify); }; });

    auto* read = command("read", "Read the key settings and the backlight from the keyboard into a profile");
    read->add_option("OUT", file, "Profile to write")->required();
    read->callback([&] { run = [&] { return readKeys(global, file); }; });

    auto* lightWrite = command("light-write", "Write a profile's backlight colours to the keyboard");
    lightWrite->add_option("IN", file, "Profile to write")->required();
    lightWrite->callback([&] { run = [&] { return writeLight(global, file); }; });

    auto* lightRead = command("light-read", "Read the backlight from the keyboard into a profile");
    lightRead->add_option("OUT", file, "Profile to write")->required();
    lightRead->callback([&] { run = [&] { return readLight(global, file); }; });

    bool restore = false;
    auto* flash = command("flash", "Download a firmware file (Intel HEX) to the keyboard");
    flash->add_option("FIRMWARE", file, "Firmware file")->required();
    flash->add_flag("--restore", restore,
                    "Then write back the newest copy of what the keyboard held before the download");
    flash->callback([&] { run = [&] { return flashFirmware(global, file, restore); }; });

    command("keys", "List the key names with their KeyCode and HWCode")->callback([&] {
        run = [&] { return listKeys(); };
    });
    command("doctor", "Tell why the keyboard cannot be used, or that all is well")->callback([&] {
        run = [&] { return doctor(global); };
    });
    // These add further subcommands that set run the same way.
    addEditCommands(app, run);
    addLightCommand(app, run);
    addCatalogueCommand(app, run);
    addBackupsCommand(app, run, global);
    addCompletionCommand(app, run);
    addManualFlag(app);

    try {
        // CLI11 takes the arguments last first.
        auto args = protectSteps(argc, argv);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::Success&) {
        return kSuccess;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "tovikctl: %s\n", parseErrorText(app, e).c_str());
        return kBadInput;
    }
    // The values are copied only when given, so otherwise the fields keep their defaults.
    if (virtualOption->count() > 0) global.virtualKeyboard = virtualOptions;
    if (traceOption->count() > 0) global.traceFile = traceFile;
    setQuiet(quiet);
    // When the trace check against the command's files fails, the command never runs.
    if (!traceSparesFiles(global, commandFiles(app))) return kBadInput;
    int status = run ? run() : kBadInput;
    // A trace that cannot be closed turns a success into kTransferFailed, while an earlier failure
    // keeps its own code.
    if (!closeTrace(global) && status == kSuccess) status = kTransferFailed;
    // What was printed must have arrived: a full disk behind standard output is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tovikctl: cannot write to standard output\n");
        // Same rule: only a success is replaced, so the command's own failure code survives.
        if (status == kSuccess) status = kTransferFailed;
    }
    return status;
}
