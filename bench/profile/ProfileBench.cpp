// Profile export and import through XmlDocument against the same work done with pugixml,
// on generated profiles of about 5, 21.7 and 40 MB. Prints MB/s, the ratio ours / pugixml and
// how the time grows with the size.
//
// It also runs the job a user runs, "tovikctl check IN --normalize OUT", as a process of its
// own for each run, against a process doing the same job with pugixml, and compares their
// wall-clock time, CPU time and peak memory. --jobs-only skips the in-process benchmarks;
// --job-runs=N sets how many runs of each job are taken (the median counts); --keep-files
// keeps the generated profiles and prints where they are, for profiling the job by hand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PugiProfile.h"
#include "cli/Commands.h"
#include "cli/ProfileCheck.h"
#include "model/KeyCodes.h"
#include "model/Profile.h"

namespace {

using namespace tovik;
namespace fs = std::filesystem;

constexpr int kCatalogueEntries = 32;

// A recorded macro of `steps` items: key presses and releases with the delays between them.
ViewList recordedMacro(const AppState& s, const std::vector<int>& keys, std::mt19937& rng, int steps) {
    ViewList l;
    l.SizeOfView = 7;
    std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
    std::uniform_int_distribution<int> delay(0, 900);
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 1) {
            l.append(delayLabel(delay(rng)));
            continue;
        }
        const int code = keys[pick(rng)] + ((i / 2) % 2 ? kReleaseFlag : 0);
        l.append(s.labelForCode(code, true));
    }
    l.Cycles = 1 + static_cast<int>(rng() % 5);
    l.PlayMode = static_cast<int>(rng() % 3);
    return l;
}

std::unique_ptr<AppState> generate(int steps) {
    auto s = std::make_unique<AppState>();
    s->buildKeyTables();
    s->resetToDefaults(1);
    std::vector<int> keys;
    for (const auto& [code, name] : s->keyNames)
        // pugixml leaves ' and > unescaped in attributes: names with them would make the
        // two files differ.
        if (s->codeToHw[code] != 0 && name.find_first_of("'>") == std::string::npos) keys.push_back(code);
    std::mt19937 rng(20240601u);
    const struct {
        ViewList* list;
        const char* name;
    } catalogues[] = {{&s->predefinedMacros, "宏定义"},
                      {&s->predefinedCombos, "New Combo "},
                      {&s->predefinedEmus, "模拟击键"}};
    for (const auto& c : catalogues) {
        for (int i = 0; i < kCatalogueEntries; ++i) {
            c.list->append(c.name + std::to_string(i + 1));
            c.list->setChild(c.list->CursorPos, recordedMacro(*s, keys, rng, steps));
        }
    }
    for (int slot = 2; slot < kSlotCount; ++slot) {
        s->modes[slot] = static_cast<int>(AssignKind::Macro);
        s->comboKeys[slot] = recordedMacro(*s, keys, rng, steps);
    }
    for (int i = 1; i < kAreaCount; ++i)
        s->areas[i] = {i * 3 % 256, i * 7 % 256, i * 11 % 256};
    return s;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Fixture {
    std::string label;
    std::unique_ptr<AppState> state;
    fs::path oursFile, pugiFile;
    double megabytes = 0;
};

std::vector<std::unique_ptr<Fixture>> fixtures;
fs::path workDir;

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_profile: %s\n", why.c_str());
    std::exit(1);
}

std::unique_ptr<Fixture> makeFixture(const std::string& label, double targetMegabytes) {
    // Calibrate the macro length on a small profile, then build the real one.
    const int probeSteps = 40;
    const fs::path probe = workDir / "probe.prf";
    if (!exportProfile(*generate(probeSteps), probe)) die("cannot write " + probe.string());
    const double bytesPerStep = static_cast<double>(fs::file_size(probe)) / probeSteps;
    const int steps = static_cast<int>(targetMegabytes * 1e6 / bytesPerStep);

    auto f = std::make_unique<Fixture>();
    f->label = label;
    f->state = generate(steps);
    f->oursFile = workDir / (label + "-ours.prf");
    f->pugiFile = workDir / (label + "-pugixml.prf");
    if (const auto r = exportProfile(*f->state, f->oursFile); !r) die(r.reason);
    if (!reference::exportProfile(*f->state, f->pugiFile)) die("pugixml export failed");
    const std::string ours = readFile(f->oursFile);
    if (ours != readFile(f->pugiFile)) die("the pugixml reference does not write the same file");
    f->megabytes = static_cast<double>(ours.size()) / 1e6;

    // Both readers must give back what was written.
    AppState a, b;
    if (const auto r = importProfile(a, f->oursFile); !r) die(r.reason);
    if (!reference::importProfile(b, f->pugiFile)) die("pugixml import failed");
    for (int slot = 2; slot < kSlotCount; ++slot)
        if (!(a.comboKeys[slot] == f->state->comboKeys[slot]) ||
            !(b.comboKeys[slot] == f->state->comboKeys[slot]))
            die("import does not give back slot " + std::to_string(slot));
    if (!(a.predefinedMacros == f->state->predefinedMacros) ||
        !(b.predefinedMacros == f->state->predefinedMacros))
        die("import does not give back the macro catalogue");
    return f;
}

void registerAll() {
    for (const auto& fp : fixtures) {
        Fixture* f = fp.get();
        const auto bytes = static_cast<int64_t>(f->megabytes * 1e6);
        const auto setup = [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        };
        setup(benchmark::RegisterBenchmark(("export/" + f->label + "/ours").c_str(),
                                           [f, bytes](benchmark::State& st) {
                                               for (auto _ : st)
                                                   if (!exportProfile(*f->state, f->oursFile))
                                                       st.SkipWithError("export failed");
                                               st.SetBytesProcessed(bytes * st.iterations());
                                           }));
        setup(benchmark::RegisterBenchmark(("export/" + f->label + "/pugixml").c_str(),
                                           [f, bytes](benchmark::State& st) {
                                               for (auto _ : st)
                                                   if (!reference::exportProfile(*f->state, f->pugiFile))
                                                       st.SkipWithError("export failed");
                                               st.SetBytesProcessed(bytes * st.iterations());
                                           }));
        setup(benchmark::RegisterBenchmark(("import/" + f->label + "/ours").c_str(),
                                           [f, bytes](benchmark::State& st) {
                                               AppState target;
                                               for (auto _ : st)
                                                   if (!importProfile(target, f->oursFile))
                                                       st.SkipWithError("import failed");
                                               st.SetBytesProcessed(bytes * st.iterations());
                                           }));
        setup(benchmark::RegisterBenchmark(("import/" + f->label + "/pugixml").c_str(),
                                           [f, bytes](benchmark::State& st) {
                                               AppState target;
                                               for (auto _ : st)
                                                   if (!reference::importProfile(target, f->pugiFile))
                                                       st.SkipWithError("import failed");
                                               st.SetBytesProcessed(bytes * st.iterations());
                                           }));
    }
}

// Keeps the real and CPU seconds per iteration of every run for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0;
    };
    std::map<std::string, Times> times;
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
            const auto n = static_cast<double>(r.iterations);
            // With --benchmark_repetitions the least disturbed repetition counts: the machine
            // may be shared, and other programs only ever add time.
            const Times t{r.real_accumulated_time / n, r.cpu_accumulated_time / n};
            const auto [it, added] = times.emplace(r.run_name.function_name, t);
            if (!added) it->second = {std::min(it->second.real, t.real), std::min(it->second.cpu, t.cpu)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The machine is shared, so wall-clock times carry other programs' load; the CPU time of
// the one thread doing the work is shown beside them. Export waits for the disk (the file
// is flushed before it replaces the old one), which only the wall clock sees.
void summary(const Collector& c) {
    const auto get = [&](const std::string& name) {
        const auto it = c.times.find(name);
        return it == c.times.end() ? Collector::Times{} : it->second;
    };
    for (const bool cpu : {false, true}) {
        std::printf("\n%s time\n%-8s %-6s %8s %12s %12s %14s\n", cpu ? "CPU" : "wall-clock", "", "size", "MB",
                    "ours MB/s", "pugixml MB/s", "ours/pugixml");
        const auto pick = [cpu](Collector::Times t) { return cpu ? t.cpu : t.real; };
        for (const char* op : {"export", "import"}) {
            for (const auto& f : fixtures) {
                const double ours = pick(get(std::string(op) + "/" + f->label + "/ours"));
                const double pugi = pick(get(std::string(op) + "/" + f->label + "/pugixml"));
                std::printf("%-8s %-6s %8.1f %12.1f %12.1f %14.2f\n", op, f->label.c_str(), f->megabytes,
                            f->megabytes / ours, f->megabytes / pugi, ours / pugi);
            }
        }
        if (fixtures.size() < 2) continue;
        const std::string small = fixtures.front()->label, large = fixtures.back()->label;
        std::printf("time %s / %s (size ratio %.2f):", large.c_str(), small.c_str(),
                    fixtures.back()->megabytes / fixtures.front()->megabytes);
        for (const char* op : {"export", "import"})
            for (const char* impl : {"ours", "pugixml"}) {
                const std::string base = std::string(op) + "/";
                std::printf("  %s %s %.2f", op, impl,
                            pick(get(base + large + "/" + impl)) / pick(get(base + small + "/" + impl)));
            }
        std::printf("\n");
    }
}

// ---- The user's job, one process per run ----------------------------------------------

// The child's side: the job exactly as tovikctl runs it, or the same work with pugixml.
int jobBody(const std::string& impl, const std::string& in, const std::string& out) {
    if (impl == "ours") return cli::checkProfile(in, out);
    AppState state;
    state.buildKeyTables();
    if (!reference::importProfile(state, in)) return 2;
    for (const auto& problem : cli::checkConfiguration(state))
        std::printf("%s\n", problem.c_str());
    return reference::exportProfile(state, out) ? 0 : 2;
}

// Runs the job and leaves its exit status and its peak memory in the report file. The peak
// is read here because the kernel's count for a child includes what it had before exec.
int runJob(const std::string& impl, const std::string& in, const std::string& out,
           const std::string& report) {
    const int status = jobBody(impl, in, out);
    std::fflush(stdout);
    long peakKiB = 0;
    std::ifstream proc("/proc/self/status");
    for (std::string line; std::getline(proc, line);)
        if (line.starts_with("VmHWM:")) peakKiB = std::atol(line.c_str() + 6);
    std::ofstream(report) << status << ' ' << peakKiB << '\n';
    return status;
}

struct JobRun {
    double wall = 0, cpu = 0; // seconds
    long peakKiB = 0;
};

JobRun spawnJob(const std::string& impl, const fs::path& in, const fs::path& out) {
    const fs::path report = workDir / "job-report.txt";
    fs::remove(report);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string a = in.string(), b = out.string(), c = report.string();
    const char* args[] = {"bench_profile", "--job", impl.c_str(), a.c_str(), b.c_str(), c.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not copy this process's memory, which is large here.
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(args), environ) != 0)
        die("cannot start the " + impl + " job");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) die("the " + impl + " job did not end");
    JobRun r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    r.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    int jobStatus = -1;
    std::ifstream(report) >> jobStatus >> r.peakKiB;
    // Status 2 is a profile with problems, which the generated ones may have.
    if (jobStatus != 0 && jobStatus != 2) die("the " + impl + " job failed on " + a);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void jobSummary(int runs) {
    std::printf("\njob: check IN --normalize OUT, one process per run, median of %d runs\n", runs);
    std::printf("%-6s %8s %10s %10s %10s %10s %10s %10s %13s %11s\n", "size", "MB", "ours s", "pugi s",
                "wall o/p", "ours cpu", "pugi cpu", "cpu o/p", "min cpu o/p", "memory o/p");
    std::vector<double> oursCpu;
    for (const auto& f : fixtures) {
        std::vector<double> wall[2], cpu[2];
        long peak[2] = {0, 0};
        const char* impls[2] = {"ours", "pugixml"};
        for (int run = 0; run < runs; ++run) {
            // Alternate who goes first, so that neither always finds a warmer cache.
            for (int k = 0; k < 2; ++k) {
                const int i = (run + k) % 2;
                const JobRun r = spawnJob(impls[i], f->oursFile, workDir / (f->label + "-job.prf"));
                wall[i].push_back(r.wall);
                cpu[i].push_back(r.cpu);
                peak[i] = std::max(peak[i], r.peakKiB);
            }
        }
        const double wo = median(wall[0]), wp = median(wall[1]), co = median(cpu[0]), cp = median(cpu[1]);
        const double minRatio =
            *std::min_element(cpu[0].begin(), cpu[0].end()) / *std::min_element(cpu[1].begin(), cpu[1].end());
        oursCpu.push_back(co);
        std::printf("%-6s %8.1f %10.3f %10.3f %10.2f %10.3f %10.3f %10.2f %13.2f %11.2f\n", f->label.c_str(),
                    f->megabytes, wo, wp, wo / wp, co, cp, co / cp, minRatio,
                    static_cast<double>(peak[0]) / static_cast<double>(peak[1]));
    }
    if (fixtures.size() >= 2)
        std::printf("ours cpu time %s / %s: %.2f (size ratio %.2f)\n", fixtures.back()->label.c_str(),
                    fixtures.front()->label.c_str(), oursCpu.back() / oursCpu.front(),
                    fixtures.back()->megabytes / fixtures.front()->megabytes);
    std::printf("targets: job ours/pugixml <= 1.0 in time and memory at every size; time grows with "
                "the size\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--job") == 0) return runJob(argv[2], argv[3], argv[4], argv[5]);
    bool jobsOnly = false, keepFiles = false;
    int jobRuns = 5;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs-only") == 0)
            jobsOnly = true;
        else if (std::strcmp(argv[i], "--keep-files") == 0)
            keepFiles = true;
        else if (std::strncmp(argv[i], "--job-runs=", 11) == 0)
            jobRuns = std::max(1, std::atoi(argv[i] + 11));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    std::string dir = (fs::temp_directory_path() / "tovik-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) die("cannot make a working folder");
    workDir = dir;
    fixtures.push_back(makeFixture("5MB", 5.0));
    fixtures.push_back(makeFixture("21MB", 21.7));
    fixtures.push_back(makeFixture("40MB", 40.0));
    if (!jobsOnly) {
        registerAll();
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        summary(collector);
    }
    benchmark::Shutdown();
    jobSummary(jobRuns);
    fixtures.clear();
    if (keepFiles)
        std::printf("the profiles are kept in %s\n", workDir.c_str());
    else
        fs::remove_all(workDir);
    return 0;
}
