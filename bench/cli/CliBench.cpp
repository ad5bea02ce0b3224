// tovikctl show and assign against tovikctl check on the largest profile the editor can make:
// every key of both layers a macro at the 799-step limit, and full catalogues. Each benchmark
// is one whole run of the program (start, import, work, exit), so the ratios say what a user
// waits for. Prints wall-clock and child CPU time, and the ratio of each command to check.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/KeyCodes.h"
#include "model/Profile.h"

// posix_spawn is handed this environment, so each tovikctl run inherits the benchmark's
// environment.
extern char** environ;

namespace {

using namespace tovik;
namespace fs = std::filesystem;

// fullMacro appends exactly this many entries: 400 key steps at the even indexes and 399 delays at
// the odd ones.
constexpr int kRecordedMacroLimit = 799;
// Each of the three catalogues (macros, combos, emulations) gets this many entries.
constexpr int kCatalogueEntries = 32;

// Set once in main and removed at the end unless TOVIK_BENCH_KEEP is set.
fs::path workDir;

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_cli: %s\n", why.c_str());
    std::exit(1);
}

// A macro at the editor's limit: key presses and releases with a delay between every two.
ViewList fullMacro(const AppState& s, int variant) {
    // The key index (i / 4 + variant) mod 8 stays the same for i and i + 2, and ((i / 2) % 2)
    // picks press then release. With variant 0: i = 0 presses "A", i = 2 releases it, and i = 4
    // presses "S".
    static const char* keys[] = {"A", "S", "D", "F", "Left CONTROL", "SPACEBAR", "ENTER", "F5"};
    ViewList m;
    m.SizeOfView = 7;
    for (int i = 0; i < kRecordedMacroLimit; ++i) {
        if (i % 2 == 1) {
            // Delays range from 0 to 899. For example, i = 1 with variant 3 gives (37 + 3) % 900 =
            // 40.
            m.append(delayLabel((i * 37 + variant) % 900));
            continue;
        }
        const std::string key = keys[(i / 4 + variant) % std::size(keys)];
        m.append(key + std::string((i / 2) % 2 ? kReleaseSuffix : kPressSuffix));
    }
    // The cycle count runs from 1 to 5 as the variant grows.
    m.Cycles = 1 + variant % 5;
    (void)s;
    return m;
}

void writeLargestProfile(const fs::path& path) {
    AppState s;
    s.buildKeyTables();
    s.resetToDefaults(1);
    for (int i = 0; i < kCatalogueEntries; ++i) {
        s.predefinedMacros.append("macro " + std::to_string(i + 1));
        s.predefinedMacros.setChild(s.predefinedMacros.CursorPos, fullMacro(s, i));
        ViewList combo;
        for (const char* key : {"Left CONTROL", "Left SHIFT", "Left Alt", "A", "B", "C"})
            combo.append(key);
        s.predefinedCombos.append("combo " + std::to_string(i + 1));
        s.predefinedCombos.setChild(s.predefinedCombos.CursorPos, combo);
        ViewList emulation = combo;
        // An emulation is the same six keys as the combo, with a delay of 40 added.
        emulation.Delay = 40;
        s.predefinedEmus.append("emulation " + std::to_string(i + 1));
        s.predefinedEmus.setChild(s.predefinedEmus.CursorPos, emulation);
    }
    // Every key on every layer becomes a Macro, each with its own variant taken from its slot
    // index.
    for (int32_t key = 1; key <= kKeyCount; ++key)
        for (int32_t level = 0; level < kLayerCount; ++level) {
            const int32_t slot = AppState::slotIndex(key, level);
            s.modes[slot] = static_cast<int32_t>(AssignKind::Macro);
            s.comboKeys[slot] = fullMacro(s, slot);
        }
    if (const auto r = exportProfile(s, path); !r) die(r.reason);
}

// Runs tovikctl with the arguments, output thrown away; false when it does not exit with `expected`.
bool run(const std::vector<std::string>& args, int expected) {
    std::vector<std::string> all{TOVIKCTL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn needs mutable char pointers. They point into `all`, which outlives the spawn.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Both outputs go to /dev/null, so the time spent writing to a terminal is not measured.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns an error number instead of -1; any nonzero value means the child never
    // started.
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A child killed by a signal, or one that exits with another status, counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

// RUSAGE_CHILDREN covers only children that have been waited for, which run() does, so the
// difference across one run is that run's user plus system CPU time. The seconds and microseconds
// are summed separately: 0.4 s + 0.1 s with 300000 µs + 800000 µs gives 0.5 + 1.1 = 1.6 s.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Command {
    std::string name;
    std::vector<std::string> args;
};

std::map<std::string, std::pair<double, double>> results; // name -> wall, child CPU seconds per run

void registerCommand(const Command& c) {
    benchmark::RegisterBenchmark(
        c.name.c_str(),
        [c](benchmark::State& st) {
            double cpu = 0;
            for (auto _ : st) {
                const double before = childCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                if (!run(c.args, 0)) st.SkipWithError("tovikctl failed");
                // Manual time counts wall time from spawning the child until it has exited.
                st.SetIterationTime(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                cpu += childCpuSeconds() - before;
            }
            // kAvgIterations divides the summed CPU time by the iteration count, so the counter
            // shows CPU time per run.
            st.counters["child_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
}

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // Aggregate rows and runs without iterations are skipped; the second check also keeps
            // the division below from dividing by zero.
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
            const auto cpu = r.counters.find("child_cpu_s");
            // The accumulated real time divided by iterations gives seconds per run, keyed by the
            // name the command was registered under.
            results[r.run_name.function_name] = {r.real_accumulated_time / static_cast<double>(r.iterations),
                                                 cpu == r.counters.end() ? 0.0 : cpu->second.value};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string dir = (fs::temp_directory_path() / "tovik-bench-cli-XXXXXX").string();
    if (!mkdtemp(dir.data())) die("cannot make a working folder");
    workDir = dir;
    const std::string profile = (workDir / "largest.prf").string();
    const std::string edited = (workDir / "edited.prf").string();
    writeLargestProfile(profile);
    std::printf("largest profile: %.1f MB\n", static_cast<double>(fs::file_size(profile)) / 1e6);
    // check reports no problem on it, so every command below ends with status 0.
    if (!run({"check", profile}, 0)) die("tovikctl check finds problems in the generated profile");

    const std::vector<Command> commands = {
        {"check", {"check", profile}},
        {"show", {"show", profile}},
        {"show --json", {"show", profile, "--json"}},
        {"assign", {"assign", profile, "Caps Lock", "media:mute", "-o", edited}},
    };
    for (const auto& c : commands)
        registerCommand(c);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Every ratio divides by check's per-run figures. The CPU ratio prints 0 when check recorded
    // no CPU time.
    const auto reference = results["check"];
    std::printf("\n%-12s %10s %10s %12s %12s\n", "command", "wall ms", "cpu ms", "wall/check", "cpu/check");
    for (const auto& c : commands) {
        const auto [wall, cpu] = results[c.name];
        std::printf("%-12s %10.1f %10.1f %12.2f %12.2f\n", c.name.c_str(), wall * 1e3, cpu * 1e3,
                    wall / reference.first, reference.second > 0 ? cpu / reference.second : 0.0);
    }
    std::printf("goal: show and assign no slower than check (ratio <= 1.00)\n");
    // Setting TOVIK_BENCH_KEEP keeps the generated profiles in the working folder.
    if (!std::getenv("TOVIK_BENCH_KEEP")) fs::remove_all(workDir);
    return 0;
}
