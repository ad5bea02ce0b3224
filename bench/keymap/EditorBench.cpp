// The key assignment editor against the backlight editor: from the key click to the editor's first
// paint; one full repaint of each of its pages; and decoding 1,000 captured-key messages against the
// time of one frame. Prints the ratios at the end.
// Run under Xvfb (xvfb-run) for a real display, or with QT_QPA_PLATFORM=offscreen.

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

#include "FirstPaint.h"
#include "TovikHWI/Hook.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "keymap/KeyCapture.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "shell/LumarApp.h"

namespace {

// Measures the key assignment editor against the backlight editor from construction to first
// paint, times one repaint of each of the editor's pages 1 to 7, and times 1,000 captured-key
// decodes. main builds the app, loads the picture bundle and sets device type 1, default settings
// and key 48 before any benchmark runs, so every editor opens on the same state. RatioReporter
// keeps each median in milliseconds under the function name plus "/" and its argument, and main
// looks those names up afterwards to print the ratios.
constexpr double kFrameMs = 1000.0 / 60.0;

CLumarApp& app() {
    return *CLumarApp::instance();
}

void BM_BacklightEditorOpen(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh editor each iteration, so the time covers construction, showing until the first
        // paint and destruction.
        CLumarDialogBkLightSettings editor(app().state(), app());
        showUntilPainted(editor);
    }
}
// The repetitions produce the median aggregate that RatioReporter keeps; without them nothing
// would be printed for this benchmark.
BENCHMARK(BM_BacklightEditorOpen)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

void BM_KeyEditorOpen(benchmark::State& state) {
    for (auto _ : state) {
        CLumarDialogKeyMapSettings editor(app().state(), app().device(), app());
        showUntilPainted(editor);
    }
}
BENCHMARK(BM_KeyEditorOpen)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

void BM_PageRepaint(benchmark::State& state) {
    // The editor is built and painted once outside the loop, so only repaint() of the chosen page
    // is timed.
    CLumarDialogKeyMapSettings editor(app().state(), app().device(), app());
    showUntilPainted(editor);
    editor.showPage(static_cast<int>(state.range(0)));
    for (auto _ : state)
        editor.repaint();
}
// DenseRange gives arguments 1 to 7, which yields the names "BM_PageRepaint/1" to
// "BM_PageRepaint/7" that main's loop looks up.
BENCHMARK(BM_PageRepaint)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Decode1000CapturedKeys(benchmark::State& state) {
    tovik::keymap::ShiftStates seen;
    int64_t now = 1'000'000;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Codes cycle through 26 values from 0x41; odd i sets kCapturedRelease, so i = 27
            // gives 0x42 marked as a release.
            const uintptr_t w = static_cast<uintptr_t>(0x41 + i % 26) | (i % 2 ? kCapturedRelease : 0);
            // Every seventh message (i = 0, 7, 14, ...) carries kCapturedExtended, and timestamps
            // are 30,000,000 apart; seen persists across iterations.
            const auto key = tovik::keymap::decodeCapturedKey(w, i % 7 ? 0 : kCapturedExtended,
                                                              now + i * 30'000'000LL, now, {}, seen);
            benchmark::DoNotOptimize(key);
        }
    }
}
BENCHMARK(BM_Decode1000CapturedKeys)->Unit(benchmark::kMillisecond)->Repetitions(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> milliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && median) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
                // Milliseconds stay as they are; any other unit is multiplied by 1e-6, which
                // matches only nanoseconds.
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
    if (auto error = app.prepare(CLumarApp::defaultBundlePath())) {
        std::fprintf(stderr, "bench_keymap: no picture bundle beside the benchmark\n");
        return 1;
    }
    app.state().deviceType = 1;
    app.state().resetToDefaults();
    app.state().currentKeyId = 48;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ms = reporter.milliseconds;
    // Both medians must exist, for example when a filter skips one. With 30 ms against 20 ms the
    // ratio prints as 1.50.
    if (ms.count("BM_KeyEditorOpen") && ms.count("BM_BacklightEditorOpen")) {
        std::printf("click to first paint (median): key editor %.2f ms, backlight editor %.2f ms, ratio %.2f "
                    "(target at most 1.5)\n",
                    ms["BM_KeyEditorOpen"], ms["BM_BacklightEditorOpen"],
                    ms["BM_KeyEditorOpen"] / ms["BM_BacklightEditorOpen"]);
    }
    for (int page = 1; page <= 7; ++page) {
        const std::string name = "BM_PageRepaint/" + std::to_string(page);
        if (ms.count(name))
            std::printf("full repaint of page %d (median): %.3f ms (target under 5 ms)\n", page, ms[name]);
    }
    if (ms.count("BM_Decode1000CapturedKeys")) {
        // Dividing by kFrameMs, about 16.67 ms, means a 0.05 ms median prints as 0.00300 of a
        // frame.
        std::printf("decoding 1,000 captured keys (median): %.4f ms, %.5f of a 60 Hz frame\n",
                    ms["BM_Decode1000CapturedKeys"], ms["BM_Decode1000CapturedKeys"] / kFrameMs);
    }
    benchmark::Shutdown();
    return 0;
}
