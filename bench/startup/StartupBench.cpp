// Start-up to the first painted main window, against a minimal Qt program that shows one window of the
// same size and picture, both as whole processes (each program's runs in a row, and both programs in
// turn) and inside a running application; and one full repaint of the main window. Prints the ratios
// at the end.
// Run under Xvfb (xvfb-run) for a real display, or with QT_QPA_PLATFORM=offscreen.

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

#include "FirstPaint.h"
#include "TovikHWI/DeviceSelection.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"

namespace mw = tovik::layout::main_window;

namespace {

void waitForPaint(QWidget& window) {
    showUntilPainted(window);
}

// The environment with the screen's scale set to `scale` (QT_SCALE_FACTOR), as posix_spawn takes it.
class ScaledEnvironment {
public:
    explicit ScaledEnvironment(int scale) {
        for (char** e = environ; *e; ++e) {
            if (std::string_view(*e).starts_with("QT_SCALE_FACTOR=")) continue;
            entries_.emplace_back(*e);
        }
        entries_.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
        for (auto& e : entries_)
            pointers_.push_back(e.data());
        pointers_.push_back(nullptr);
    }
    char** envp() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

// One start of a program, from spawning it to its exit right after its first paint: its time in
// milliseconds, or a negative value when it did not start or did not reach its first paint.
double timeProgram(std::string path, char** envp) {
    const auto start = std::chrono::steady_clock::now();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string programPath(const char* name) {
    return QCoreApplication::applicationDirPath().toStdString() + "/" + name;
}

// Starts of one program on a screen of the scale given by the benchmark's argument.
void runProgram(benchmark::State& state, const char* name) {
    ScaledEnvironment environment(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (timeProgram(programPath(name), environment.envp()) < 0) {
            state.SkipWithError("the program did not reach its first paint");
            return;
        }
    }
}

// Pairs of starts per scale.
constexpr int kPairs = 21;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both programs started in turn, each pair within a moment of each other and the first of a pair
// alternating, so that a shared machine whose load changes during the run weighs on both alike. The
// ratio is the median of the pairs' ratios.
void BM_ProgramStartupPairs(benchmark::State& state) {
    ScaledEnvironment environment(static_cast<int>(state.range(0)));
    const std::string programs[] = {programPath("bench_first_paint_minimal"),
                                    programPath("bench_first_paint_tovik")};
    std::vector<double> times[2];
    std::vector<double> ratios;
    bool minimalFirst = true;
    for (auto _ : state) {
        double pair[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = minimalFirst ? turn : 1 - turn;
            pair[which] = timeProgram(programs[which], environment.envp());
            if (pair[which] < 0) {
                state.SkipWithError("a program did not reach its first paint");
                return;
            }
        }
        minimalFirst = !minimalFirst;
        times[0].push_back(pair[0]);
        times[1].push_back(pair[1]);
        ratios.push_back(pair[1] / pair[0]);
    }
    state.counters["minimal_ms"] = median(times[0]);
    state.counters["tovik_ms"] = median(times[1]);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_ProgramStartupPairs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(kPairs);

void BM_MinimalProgramStartup(benchmark::State& state) {
    runProgram(state, "bench_first_paint_minimal");
}
BENCHMARK(BM_MinimalProgramStartup)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);

void BM_TovikProgramStartup(benchmark::State& state) {
    runProgram(state, "bench_first_paint_tovik");
}
BENCHMARK(BM_TovikProgramStartup)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);

// The same inside one running application: the window part of start-up alone.
void BM_MinimalStartup(benchmark::State& state) {
    const QString bundle = CLumarApp::defaultBundlePath();
    for (auto _ : state) {
        QPixmapCache::clear();
        QResource::registerResource(bundle);
        {
            MinimalWindow window;
            window.picture = QPixmap(QStringLiteral(":/pictures/%1.png").arg(mw::kBackgroundPicture));
            window.setFixedSize(window.picture.size());
            waitForPaint(window);
        }
        QResource::unregisterResource(bundle);
    }
}
BENCHMARK(BM_MinimalStartup)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

void BM_TovikStartup(benchmark::State& state) {
    CLumarApp& app = *CLumarApp::instance();
    for (auto _ : state) {
        QPixmapCache::clear();
        // The program's own start-up sequence.
        if (app.prepare(CLumarApp::defaultBundlePath())) {
            state.SkipWithError("no picture bundle beside the benchmark");
            return;
        }
        {
            CLumarDlg window(app.state(), app.device(), app);
            if (!window.initialise()) {
                state.SkipWithError("the virtual keyboard did not open");
                return;
            }
            waitForPaint(window);
        }
        app.device().__closeDev();
        app.releaseResources();
    }
}
BENCHMARK(BM_TovikStartup)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

void BM_MinimalRepaint(benchmark::State& state) {
    QResource::registerResource(CLumarApp::defaultBundlePath());
    MinimalWindow window;
    window.picture = QPixmap(QStringLiteral(":/pictures/%1.png").arg(mw::kBackgroundPicture));
    window.setFixedSize(window.picture.size());
    waitForPaint(window);
    for (auto _ : state)
        window.repaint();
    QResource::unregisterResource(CLumarApp::defaultBundlePath());
}
BENCHMARK(BM_MinimalRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_MainWindowRepaint(benchmark::State& state) {
    CLumarApp& app = *CLumarApp::instance();
    if (app.loadResources(CLumarApp::defaultBundlePath())) {
        state.SkipWithError("no picture bundle beside the benchmark");
        return;
    }
    app.state().buildKeyTables();
    {
        CLumarDlg window(app.state(), app.device(), app);
        if (!window.initialise()) {
            state.SkipWithError("the virtual keyboard did not open");
            return;
        }
        waitForPaint(window);
        // A key under the pointer and the Fn layer, so every kind of copy and caption is drawn.
        window.dispatchCommand(mw::kLayer);
        const auto& key = mw::keys()[50].rect;
        window.hoverHitTest(window.mapToGlobal(QPoint(key.left + 5, key.top + 5)));
        for (auto _ : state)
            window.repaint();
    }
    app.device().__closeDev();
    app.releaseResources();
}
BENCHMARK(BM_MainWindowRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps each benchmark's median time per iteration for the ratios: the machine may be shared, and the
// median of several repetitions is the figure least moved by a busy moment.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> milliseconds;

    std::map<std::string, std::map<std::string, double>> pairs;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_name.function_name == "BM_ProgramStartupPairs") {
                for (const auto& [name, counter] : run.counters)
                    pairs[run.run_name.args][name] = counter.value;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && median) {
                const std::string name =
                    run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                milliseconds[name] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    CLumarApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::string error;
    if (!SelectVirtualKeyboard("", error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ms = reporter.milliseconds;
    for (const char* scale : {"1", "2"}) {
        const std::string tovik = std::string("BM_TovikProgramStartup/") + scale;
        const std::string minimal = std::string("BM_MinimalProgramStartup/") + scale;
        if (!ms.count(tovik) || !ms.count(minimal)) continue;
        std::printf(
            "program start-up to first paint at scale %s (median): Tovik %.2f ms, minimal program %.2f "
            "ms, ratio %.2f (target at most 1.2)\n",
            scale, ms[tovik], ms[minimal], ms[tovik] / ms[minimal]);
    }
    for (const auto& [scale, pair] : reporter.pairs) {
        std::printf(
            "program start-up to first paint at scale %s, started in turn (median of %d pairs): Tovik %.2f "
            "ms, minimal program %.2f ms, ratio %.2f (target at most 1.2)\n",
            scale.c_str(), kPairs, pair.at("tovik_ms"), pair.at("minimal_ms"), pair.at("ratio"));
    }
    if (ms.count("BM_MinimalStartup") && ms.count("BM_TovikStartup")) {
        std::printf(
            "window start-up in a running application (median): Tovik %.2f ms, minimal %.2f ms, ratio %.2f\n",
            ms["BM_TovikStartup"], ms["BM_MinimalStartup"], ms["BM_TovikStartup"] / ms["BM_MinimalStartup"]);
    }
    if (ms.count("BM_MainWindowRepaint") && ms.count("BM_MinimalRepaint")) {
        std::printf("full repaint (median): %.3f ms (target under 5 ms), %.2f times one picture copy\n",
                    ms["BM_MainWindowRepaint"], ms["BM_MainWindowRepaint"] / ms["BM_MinimalRepaint"]);
    }
    benchmark::Shutdown();
    return 0;
}
