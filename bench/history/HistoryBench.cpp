// What the main window does after each change of the largest configuration the keyboard can hold
// (every slot a macro of 1600 steps): the snapshot before the editor opens, the undo step and the
// comparison with the saved configuration, and the recovery profile: what the window pays to hand a
// change to the writer, and the whole write the writer's thread does. Each is printed as a
// ratio to a 16 ms frame and to a plain copy of the key slots measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "model/ConfigurationHistory.h"
#include "model/Profile.h"
#include "shell/RecoveryProfile.h"

namespace {

using namespace tovik;

constexpr int kMaxSteps = 1600;
constexpr double kFrameMs = 16.0;

std::unique_ptr<AppState> largest() {
    auto s = std::make_unique<AppState>();
    s->buildKeyTables();
    s->resetToDefaults(1);
    for (int slot = 2; slot < kSlotCount; ++slot) {
        s->modes[slot] = static_cast<int32_t>(AssignKind::Macro);
        ViewList& l = s->comboKeys[slot];
        l.SizeOfView = 7;
        for (int i = 0; i < kMaxSteps; ++i)
            l.append(i % 2 ? "A  ↑↑" : "A  ↓↓");
        l.IsAutoInterval = true;
    }
    return s;
}

AppState& state() {
    static auto s = largest();
    return *s;
}

void Reference_CopySlots(benchmark::State& st) {
    AppState& s = state();
    for (auto _ : st) {
        auto copy = s.comboKeys;
        benchmark::DoNotOptimize(copy);
    }
}

// One key edit: snapshot, change one slot, record the step, compare with the saved configuration.
void ChangeTrackingPerEdit(benchmark::State& st) {
    AppState& s = state();
    ConfigurationHistory history;
    const Configuration saved = Configuration::of(s);
    int n = 0;
    for (auto _ : st) {
        const Configuration before = Configuration::of(s, 100);
        s.comboKeys[100].setItem(0, (++n % 2) ? "B  ↓↓" : "A  ↓↓");
        history.record(before, s, "宏", "macro");
        benchmark::DoNotOptimize(sameContent(s, saved));
    }
}

// The whole write, done by the writer's thread.
void RecoveryWrite(benchmark::State& st) {
    AppState& s = state();
    const auto path = std::filesystem::temp_directory_path() / "tovik-bench-recovery.prf";
    for (auto _ : st)
        benchmark::DoNotOptimize(exportProfile(s, path).ok());
    st.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}

// What the window pays for the recovery profile after an edit: handing the change to the writer.
void RecoveryFollowPerEdit(benchmark::State& st) {
    AppState& s = state();
    ConfigurationHistory history;
    RecoveryWriter writer(s);
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const Configuration before = Configuration::of(s, 102);
        s.comboKeys[102].setItem(0, (++n % 2) ? "B  ↓↓" : "A  ↓↓");
        history.record(before, s, "宏", "macro");
        st.ResumeTiming();
        writer.follow(history.nextUndo(), 1, true);
        st.PauseTiming();
        writer.wait();
        st.ResumeTiming();
    }
    writer.follow(nullptr, 1, false);
}

void Undo(benchmark::State& st) {
    AppState& s = state();
    ConfigurationHistory history;
    for (auto _ : st) {
        st.PauseTiming();
        const Configuration before = Configuration::of(s, 101);
        s.comboKeys[101].setItem(0, "C  ↓↓");
        history.record(before, s, "宏", "macro");
        st.ResumeTiming();
        history.undo(s);
    }
}

BENCHMARK(Reference_CopySlots)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeTrackingPerEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(RecoveryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(RecoveryFollowPerEdit)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Undo)->Unit(benchmark::kMillisecond);

// Prints each benchmark's time as a share of a frame and against the reference.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const double ms = run.GetAdjustedRealTime(); // in the benchmark's unit, milliseconds
            if (run.benchmark_name() == "Reference_CopySlots") reference_ = ms;
            const std::string versus = reference_ > 0
                                           ? "  = " + std::to_string(ms / reference_) + " x copy of the slots"
                                           : std::string();
            std::printf("  %-24s %8.2f ms  = %.2f frame(s)%s\n", run.benchmark_name().c_str(), ms,
                        ms / kFrameMs, versus.c_str());
        }
    }

private:
    double reference_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
