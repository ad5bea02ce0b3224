// A key write of the default configuration to the virtual keyboard, three ways: without copies (the
// reference), to a keyboard whose copy is kept already (the copy after the write is the only extra), and
// as the first write (the keyboard is read and kept first). The pauses the keyboard is given are left
// out and printed apart: the read waits as long as a read of the keys and backlight does before its
// backlight read. Prints the time per write and the ratios to the reference.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/TransferCopies.h"
#include "device_ops/TransferWorker.h"

using namespace tovik;
namespace fs = std::filesystem;

namespace {

class Quiet : public TovikWindow {
public:
    void post(uint32_t, uintptr_t, intptr_t) override {}
};

enum class Kind { NoCopies, CopyKept, FirstWrite };

fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tovik-bench-copies-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

void BM_KeyWrite(benchmark::State& run) {
    const auto kind = static_cast<Kind>(run.range(0));
    std::string error;
    if (!SelectVirtualKeyboard("", error)) {
        run.SkipWithError(("virtual keyboard: " + error).c_str());
        return;
    }
    CLumarHWI device;
    if (!device.__createDev()) {
        run.SkipWithError("the virtual keyboard did not open");
        return;
    }
    auto state = std::make_unique<AppState>();
    state->buildKeyTables();
    state->deviceType = 1;
    state->resetToDefaults();
    state->device = &device;
    const fs::path folder = scratchFolder();
    TransferWaits waits;
    waits.pause = [](std::chrono::milliseconds) {};
    Quiet window;
    for (auto _ : run) {
        run.PauseTiming();
        std::error_code ignored;
        if (kind == Kind::FirstWrite) fs::remove_all(folder, ignored);
        TransferCopies copies;
        copies.folder = folder;
        // Every write differs from the last, so each one keeps a copy.
        state->areas[1].Red = (state->areas[1].Red + 1) % 256;
        run.ResumeTiming();
        const TransferStep step = runTransfer(TransferMode::WriteKeys, *state, window, waits, nullptr,
                                              kind == Kind::NoCopies ? nullptr : &copies);
        if (step != TransferStep::None || copies.problem != CopyProblem::None) {
            run.SkipWithError("the write failed");
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    device.__closeDev();
}
BENCHMARK(BM_KeyWrite)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                perIteration[run.benchmark_name().substr(0, run.benchmark_name().find("/real_time"))] =
                    run.GetAdjustedRealTime();
    }
    std::map<std::string, double> perIteration;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](int kind) {
        const auto it = reporter.perIteration.find("BM_KeyWrite/kind:" + std::to_string(kind));
        return it == reporter.perIteration.end() ? 0.0 : it->second;
    };
    if (time(0) > 0) {
        std::printf("ratio write with a copy kept / write without copies: %.2f\n", time(1) / time(0));
        std::printf("ratio first write (read and kept first) / write without copies: %.2f\n",
                    time(2) / time(0));
        std::printf(
            "the first-write read adds %.2f ms of reports and files, plus the %lld ms pause before its "
            "backlight read\n",
            time(2) - time(1), static_cast<long long>(TransferWaits{}.beforeLightRead.count()));
    }
    benchmark::Shutdown();
    return 0;
}
