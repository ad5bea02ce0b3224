// tovikctl's transfers run the program's transfer plans, waits included: run in this process with
// the waits recorded instead of slept.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(TovikctlTransferPlan, EachCommandWaitsAsTheProgramDoes) {
    const fs::path dir = fs::temp_directory_path() / "tovikctl-plan-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = (dir / "defaults.prf").string();
    ASSERT_EQ(tovik::cli::exportDefaults(1, profile), tovik::cli::kSuccess);

    std::vector<std::chrono::milliseconds> waits;
    tovik::cli::GlobalOptions global;
    global.virtualKeyboard = "state=" + (dir / "kb.state").string();
    global.waits.pause = [&waits](std::chrono::milliseconds ms) { waits.push_back(ms); };

    struct Case {
        const char* name;
        int (*run)(const tovik::cli::GlobalOptions&, const std::string&);
        std::string file;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        {"write", tovik::cli::writeKeys, profile, 1000ms},
        {"read", tovik::cli::readKeys, (dir / "read.prf").string(), 2000ms},
        {"light-write", tovik::cli::writeLight, profile, 1000ms},
        {"light-read", tovik::cli::readLight, (dir / "light.prf").string(), 1000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        waits.clear();
        EXPECT_EQ(c.run(global, c.file), tovik::cli::kSuccess);
        EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{c.wait});
    }
    // A failed first step ends the transfer before its wait.
    waits.clear();
    global.virtualKeyboard = "fail-write-after=3";
    EXPECT_EQ(tovik::cli::writeKeys(global, profile), tovik::cli::kTransferFailed);
    EXPECT_TRUE(waits.empty());
    fs::remove_all(dir);
}

} // namespace
