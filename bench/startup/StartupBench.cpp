// Start-up to the first painted main window, against a minimal Qt program that shows one window of the
// same size and picture, both as whole processes and inside a running application; and one full repaint
// of the main window. Prints the ratios at the end.
// Run under Xvfb (xvfb-run) for a real display, or with QT_QPA_PLATFORM=offscreen.

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QWidget>
#include <benchmark/benchmark.h>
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

// The environment with the screen's scale set to `scale` (QT_SCALE_FACTOR).
std::vector<std::string> scaledEnvironment(int scale) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).starts_with("QT_SCALE_FACTOR=")) continue;
        out.emplace_back(*e);
    }
    out.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
    return out;
}

// One start of a program, from spawning it to its exit right after its first paint, on a screen of
// the scale given by the benchmark's argument.
void runProgram(benchmark::State& state, const char* name) {
    std::string path = QCoreApplication::applicationDirPath().toStdString() + "/" + name;
    std::vector<std::string> environment = scaledEnvironment(static_cast<int>(state.range(0)));
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto _ : state) {
        char* argv[] = {path.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not reach its first paint");
            return;
        }
    }
}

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

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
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
