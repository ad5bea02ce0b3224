/*
 * Registers the show, assign, macro, emulation and diff subcommands on a CLI11 app. The options of
 * every subcommand are parsed into one shared EditOptions. Each subcommand's callback, which CLI11
 * runs once that subcommand is parsed, only stores into `run` a lambda that later calls the
 * command function with the parsed values, so no profile is read or written until the caller
 * invokes `run`. Facts that only the parser knows, such as whether an option was typed at all
 * (count()), are taken in the callback and copied into the lambda by value.
 */
#include "cli/EditCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/ExitCode.h"
#include "cli/ProfileCommands.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/EditorLimits.h"

namespace tovik::cli {

namespace {

// What the edit commands were given; lives as long as the callbacks that read it.
struct EditOptions {
    // PROFILE of show, macro and emulation, and A of diff; assign keeps its own in `assign`.
    std::string profile;
    // B of diff.
    std::string second;
    // KEY of show, or NAME of macro and emulation; for show, empty means the whole profile.
    std::string name;
    std::vector<std::string> words; // macro steps or emulation keys
    // --layer of show; CLI11 admits only top, fn or both.
    std::string layer;
    bool json = false;
    // assign --list: print the FUNCTION list instead of assigning.
    bool list = false;
    // Filled directly by assign's positionals and options and handed whole to assignFunction.
    AssignRequest assign;
    // --play of macro; turned into a play mode number by playModeOf only when the command runs.
    std::string play = "times";
    // --repeat of macro; copied into MacroOptions only after the play mode has been checked.
    int32_t repeat = 1;
    // Milliseconds. Emulation always passes it (default 30); macro passes it only when --interval
    // was typed.
    int32_t interval = 30;
};

// Turns a limit into text for the help strings.
std::string number(std::size_t n) {
    return std::to_string(n);
}

// Built when the commands are registered, so the limits it prints come from the constants in use
// (kStepDelay, kMaxMacroStepsRecorded, kMaxMacroStepsTimed).
std::string macroFooter() {
    return "STEP:\n\n"
           "  +KEY                        press KEY\n"
           "  -KEY                        release KEY\n"
           "  KEY                         press and release KEY\n"
           "  30ms                        wait 30 ms (" +
           kStepDelay.text() +
           ")\n"
           "  ~KEY                        a step without a direction, as the editor stores mouse-button "
           "steps\n"
           "\n"
           "KEY is named as 'tovikctl keys' lists it, case ignored, or Ctrl, Shift, Alt, Win, Esc, Space,\n"
           "Delete, Insert, Up, Down, Left, Right; macro steps may also be mouse buttons and the wheel\n"
           "(\"Mouse Key Left\", \"Mouse Wheel Up\").\n"
           "Without --interval, 30 ms pass between two key steps written without a delay between them,\n"
           "and a macro holds at most " +
           number(kMaxMacroStepsRecorded) +
           " steps, delays included. With --interval the steps are that far\n"
           "apart, take no delays, and a macro holds at most " +
           number(kMaxMacroStepsTimed) +
           ".\n"
           "A key that holds the macro keeps its copy until the macro is assigned to it again.\n"
           "\n"
           "Example:\n"
           "\n"
           "  tovikctl macro my.prf hello +Shift H -Shift E L L O";
}

// Help footer of assign; the key count and the combo limit come from the constants, as in
// macroFooter.
std::string assignFooter() {
    return "KEY: the key's name on the main window, case ignored (Esc, F1, Caps Lock, Left Shift, Right "
           "Ctrl,\n"
           "Space, ...), or its number 10 to " +
           number(kKeyCount) + ", or #1 to #" + number(kKeyCount) +
           " (the digit keys are named by their digit).\n"
           "\n"
           "FUNCTION:\n"
           "\n"
           "  key:NAME                    a key, named as 'tovikctl keys' lists it (key:ESC)\n"
           "  combo:NAME+NAME...          up to " +
           number(kMaxComboKeys) +
           " keys pressed together (combo:Ctrl+C)\n"
           "  macro:NAME                  a macro of the profile's catalogue ('tovikctl macro' makes one)\n"
           "  emulation:NAME              an emulation of the catalogue ('tovikctl emulation' makes one)\n"
           "  media:... mouse:... function:... power:...\n"
           "                              the items of the editor's pages (media:mute); --list shows them\n"
           "  none                        nothing\n"
           "  default                     the key's default on keyboard type --type\n"
           "\n"
           "function:fn makes the key Fn on both layers, as the editor does.\n"
           "\n"
           "Examples:\n"
           "\n"
           "  tovikctl assign my.prf \"Caps Lock\" key:ESC\n"
           "\n"
           "  tovikctl assign my.prf F5 media:mute --layer fn";
}

} // namespace

// `run` is captured by reference, so the caller's function must outlive parsing. `o` is held by
// shared_ptr in every callback and every stored lambda, which keeps the options alive after this
// function returns.
void addEditCommands(CLI::App& app, std::function<int()>& run) {
    // One object for all five subcommands. Fields such as profile and name are reused, and each
    // run lambda reads only the fields that its own subcommand fills.
    auto o = std::make_shared<EditOptions>();

    auto* show =
        app.add_subcommand("show", "Show every key's function per layer, then the catalogues, in words");
    show->add_option("PROFILE", o->profile, "Profile to show")->required();
    show->add_option("KEY", o->name, "Only this key: both layers with the whole content, and its colour");
    show->add_option("--layer", o->layer, "Layer to show")
        ->check(CLI::IsMember({"top", "fn", "both"}))
        ->default_val("both");
    show->add_flag("--json", o->json, "Print the same as one JSON document, for other programs");
    // Parsing only picks the command; the profile is shown when the caller calls run.
    show->callback([&run, o] {
        run = [o] {
            // With no KEY, the whole profile is shown on --layer. With a KEY, that key is shown on
            // both layers, and --layer is not passed.
            return o->name.empty() ? showProfile(o->profile, o->layer, o->json)
                                   : showKey(o->profile, o->name, o->json);
        };
    });

    auto* assign =
        app.add_subcommand("assign", "Give a key a function in a profile (saved in place, or to -o OUT)");
    // Not required, unlike the other commands, because assign --list takes none of the
    // positionals; one left out reaches assignFunction as an empty string.
    assign->add_option("PROFILE", o->assign.profile, "Profile to edit");
    assign->add_option("KEY", o->assign.key,
                       "Key, as on the main window (\"Caps Lock\") or #1 to #" + number(kKeyCount));
    assign->add_option("FUNCTION", o->assign.function, "What the key does: key:ESC, media:mute, ...");
    assign->add_option("--layer", o->assign.layer, "Layer of the key")
        ->check(CLI::IsMember({"top", "fn"}))
        ->default_val("top");
    // Kept as a pointer so that the callback can tell -o given with an empty name from no -o at
    // all.
    auto* output = assign->add_option("-o,--output", o->assign.output, "Save to this file instead of PROFILE")
                       ->type_name("OUT");
    // --type chooses which keyboard type's defaults 'default' takes; 1 when not given.
    assign
        ->add_option("--type", o->assign.keyboardType,
                     "Keyboard type whose defaults 'default' takes (1 to 5)")
        ->default_val(1);
    assign->add_flag("--list", o->list, "List every FUNCTION, with the short names of the editor's pages");
    assign->footer(assignFooter());
    assign->callback([&run, o, output] {
        // count() counts only what was typed, so `-o ""` is caught here. With no -o, output stays
        // empty and the profile is saved in place.
        const bool emptyOutput = output->count() > 0 && o->assign.output.empty();
        run = [o, emptyOutput] {
            // Positionals fill PROFILE first, so a KEY or FUNCTION typed with --list also leaves
            // PROFILE non-empty, and one test covers all three.
            if (o->list && !o->assign.profile.empty()) {
                fail("assign --list takes no PROFILE, KEY or FUNCTION: it lists the functions");
                return int(kBadInput);
            }
            if (emptyOutput) {
                fail("-o needs a file name; without -o the profile itself is saved");
                return int(kBadInput);
            }
            // --list ignores the rest of the request and only prints.
            return o->list ? listFunctions() : assignFunction(o->assign);
        };
    });

    auto* macro =
        app.add_subcommand("macro", "Create or replace a macro of the profile's catalogue from text steps");
    macro->add_option("PROFILE", o->profile, "Profile to edit")->required();
    macro->add_option("NAME", o->name, "Name of the macro in the catalogue")->required();
    macro->add_option("STEP", o->words, "Steps: +KEY, -KEY, KEY, ~KEY, 30ms")->required();
    macro
        ->add_option("--play", o->play,
                     "Play mode: times (--repeat times), hold (while held), toggle (each press "
                     "starts or stops)")
        ->check(CLI::IsMember({"times", "hold", "toggle"}))
        ->default_val("times");
    // Pointer kept so the callback can see whether --repeat was typed or only defaulted to 1.
    auto* repeat = macro
                       ->add_option("--repeat", o->repeat,
                                    "How many times it plays with --play times (" + kMacroCycles.text() + ")")
                       ->default_val(1);
    // No default_val: without --interval, options.interval is left as MacroOptions sets it, and
    // the steps keep their own delays.
    auto* interval =
        macro
            ->add_option("--interval", o->interval,
                         "Fixed interval between the steps in ms (" + kMacroInterval.text() + ")")
            ->type_name("MS");
    macro->footer(macroFooter());
    macro->callback([&run, o, repeat, interval] {
        const bool repeatGiven = repeat->count() > 0;
        const bool intervalGiven = interval->count() > 0;
        run = [o, repeatGiven, intervalGiven] {
            MacroOptions options;
            // The IsMember check admits only times, hold and toggle; 0 is the mode of times, as
            // the --repeat check below treats it.
            options.playMode = playModeOf(o->play).value_or(0);
            // Only a typed --repeat is refused. For example, --play hold --repeat 3 exits with 2,
            // while the default 1 passes silently for hold and toggle.
            if (repeatGiven && options.playMode != 0) {
                fail("--repeat counts only with --play times; a macro played with --play " + o->play +
                     " plays as long as the key says");
                return int(kBadInput);
            }
            options.repeat = o->repeat;
            // Set only when typed, so the macro switches to fixed spacing only on request.
            if (intervalGiven) options.interval = o->interval;
            return defineMacro(o->profile, o->name, o->words, options);
        };
    });

    auto* emulation = app.add_subcommand(
        "emulation", "Create or replace an emulation of the profile's catalogue: keys typed in turn");
    emulation->add_option("PROFILE", o->profile, "Profile to edit")->required();
    emulation->add_option("NAME", o->name, "Name of the emulation in the catalogue")->required();
    emulation
        ->add_option("KEY", o->words, "1 to " + number(kMaxEmulationKeys) + " keys, named as for macro steps")
        ->required();
    // Unlike macro, the interval always applies here; 30 ms when not given.
    emulation
        ->add_option("--interval", o->interval,
                     "Interval between the keys in ms (" + kEmulationInterval.text() + ")")
        ->type_name("MS")
        ->default_val(30);
    emulation->footer("KEY is named as for macro steps; the keys are typed one after another.\n"
                      "\n"
                      "Example:\n"
                      "\n"
                      "  tovikctl emulation my.prf greet H I --interval 50");
    emulation->callback(
        [&run, o] { run = [o] { return defineEmulation(o->profile, o->name, o->words, o->interval); }; });

    // The exit statuses named in the description are the ones diffProfiles returns.
    auto* diff =
        app.add_subcommand("diff", "Tell key by key and catalogue by catalogue what differs between two "
                                   "profiles (exit 0 equal, 1 different, 2 bad input)");
    // A shares the profile field, and B uses `second`.
    diff->add_option("A", o->profile, "First profile")->required();
    diff->add_option("B", o->second, "Second profile")->required();
    diff->callback([&run, o] { run = [o] { return diffProfiles(o->profile, o->second); }; });
}

} // namespace tovik::cli
