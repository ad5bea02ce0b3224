// Full key writes: the largest configuration (168 macros of 799 steps with recorded delays)
// and the empty one, to the virtual keyboard in process without trace, and the same writes
// to a transport that drops every report as the reference. Prints reports per second,
// microseconds per report, and the ratio of each virtual keyboard run to its reference.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Lumar.h"
#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"

using namespace tovik::hwi;

namespace {

constexpr int kLargestSteps = 799;

// The program's array for a macro of `steps` steps with a recorded delay after each but the last.
std::vector<int32_t> largestMacro(int key) {
    std::vector<int32_t> array = {2, 0, 1, 1, 0, kLargestSteps};
    for (int step = 0; step < kLargestSteps; ++step) {
        array.push_back(4 + (key + step) % 100);
        if (step + 1 < kLargestSteps) array.push_back(10 + step % 500);
    }
    return array;
}

class NullTransport : public HidTransport {
public:
    bool write(std::span<const uint8_t> report) override {
        benchmark::DoNotOptimize(report.data());
        return true;
    }
    int read(std::span<uint8_t>, int) override { return 0; }
};

// Counts the reports that one write sends: begin, every key's packets, end.
std::size_t reportsPerWrite(bool largest) {
    const std::size_t perKey =
        largest ? CMacroKeyDefine::packetCount(CMacroKeyDefine::streamLength(kLargestSteps, true)) : 1;
    return 2 + kKeySlotCount * perKey;
}

void setCounters(benchmark::State& state, std::size_t reports, std::chrono::steady_clock::duration elapsed) {
    const double total = static_cast<double>(reports) * static_cast<double>(state.iterations());
    state.counters["reports"] = static_cast<double>(reports);
    state.counters["reports_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    if (total > 0)
        state.counters["us_per_report"] = std::chrono::duration<double, std::micro>(elapsed).count() / total;
}

// False when the library refuses the table: the run would measure another write.
bool fill(CLumarHWI& hwi, bool largest) {
    bool filled = hwi.prepare();
    if (!largest) return filled;
    for (int layer = 0; layer < kLayerCount; ++layer)
        for (int key = 1; key <= kKeysPerLayer; ++key)
            filled = hwi.setKeyConfiguration(layer, key, largestMacro(key)) && filled;
    return filled;
}

void BM_VirtualKeyboard(benchmark::State& state) {
    const bool largest = state.range(0) != 0;
    std::string error;
    if (!SelectVirtualKeyboard("", error)) {
        state.SkipWithError(("virtual keyboard: " + error).c_str());
        return;
    }
    CLumarHWI hwi;
    if (!hwi.__createDev()) {
        state.SkipWithError("the virtual keyboard did not open");
        return;
    }
    if (!fill(hwi, largest)) {
        state.SkipWithError("the key table was refused");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!hwi.writeKeyConfigurationToDev(nullptr)) {
            state.SkipWithError("key write failed");
            break;
        }
    }
    setCounters(state, reportsPerWrite(largest), std::chrono::steady_clock::now() - start);
    hwi.__closeDev();
    SelectHidapi();
}

// The same write through the protocol layer, into a transport that drops the reports.
void BM_NullTransport(benchmark::State& state) {
    const bool largest = state.range(0) != 0;
    CKeyboardUtil util(std::make_unique<NullTransport>());
    CLumar lumar(util);
    if (largest) {
        for (int layer = 1; layer <= kLayerCount; ++layer)
            for (int key = 1; key <= kKeysPerLayer; ++key) {
                auto macro = std::make_unique<CMacroKeyDefine>(key, layer, kMacroTypeFirst);
                macro->hasStepDelays = 1;
                macro->cycles = 1;
                macro->codes.assign(kLargestSteps, 4);
                macro->delays.assign(kLargestSteps, 10);
                lumar.setKey(std::move(macro));
            }
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!lumar.writeKeysToDev(nullptr)) {
            state.SkipWithError("key write failed");
            break;
        }
    }
    setCounters(state, reportsPerWrite(largest), std::chrono::steady_clock::now() - start);
}

BENCHMARK(BM_VirtualKeyboard)
    ->ArgName("largest")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_NullTransport)->ArgName("largest")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each run's time per iteration so the ratios can be printed after the table.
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
    for (const char* size : {"1", "0"}) {
        const auto virt = reporter.perIteration.find(std::string("BM_VirtualKeyboard/largest:") + size);
        const auto null = reporter.perIteration.find(std::string("BM_NullTransport/largest:") + size);
        if (virt == reporter.perIteration.end() || null == reporter.perIteration.end() || null->second <= 0)
            continue;
        std::printf("ratio virtual keyboard / null transport (%s): %.2f\n",
                    size[0] == '1' ? "largest" : "empty", virt->second / null->second);
    }
    benchmark::Shutdown();
    return 0;
}
