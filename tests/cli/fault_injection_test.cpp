// The virtual keyboard's faults end to end through the built tovikctl: every fault ends the
// run in time with one line on standard error and the right exit status, and no profile on
// disk changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/FileBytes.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using tovik::test::slurp;

namespace {

// A failing read waits this long in the keyboard library, and tovikctl waits at most two
// seconds between transfers; anything far beyond is a hang.
constexpr int kRunLimitSeconds = 20;
constexpr int kTimedOut = 124; // what timeout(1) exits with

struct Outcome {
    int status = -1;
    std::string err;
};

// Reports of a traced run.
int countLines(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) ++n;
    return n;
}

class FaultInjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovikctl-faults-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "run");
        // The keyboard holds a rich configuration; the profile to be kept is another one.
        ASSERT_EQ(run("defaults --type 1 " + at("rich.prf")).status, 0);
        ASSERT_EQ(run("defaults --type 3 " + at("old.prf")).status, 0);
        ASSERT_EQ(run(keyboard() + " write " + at("rich.prf")).status, 0);
        std::ofstream firmware(at("firmware.hex"), std::ios::binary);
        firmware << ":020000040800F2\n";
        for (int i = 0; i < 30; ++i)
            firmware << ":0400000001020304F2\n";
        firmware << ":00000001FF\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string at(const std::string& name) const { return (dir / name).string(); }
    std::string keyboard(const std::string& faults = "") const {
        return "--virtual-keyboard=state=" + (dir / "run" / "kb.state").string() +
               (faults.empty() ? "" : "," + faults);
    }

    // Runs tovikctl under a time limit; a run killed by the limit reports kTimedOut.
    Outcome run(const std::string& args) const {
        const fs::path err = dir / "run" / "err";
        const std::string command = "timeout -k 5 " + std::to_string(kRunLimitSeconds) + " " +
                                    std::string(TOVIKCTL_PATH) + " " + args + " >/dev/null 2>" +
                                    err.string() + " </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(err)};
    }

    // Every file in the test folder (the keyboard's own files aside), with its bytes.
    std::map<std::string, std::string> profilesOnDisk() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = slurp(entry.path());
        return files;
    }

    fs::path dir;
};

struct FaultCase {
    const char* fault;   // what the keyboard does
    std::string faults;  // the virtual keyboard's options
    std::string command; // tovikctl command and file
    int status;
    std::string message; // the one line on standard error
};

TEST_F(FaultInjectionTest, EveryFaultEndsInTimeWithOneLineAndNoProfileChanged) {
    // Reports of a key read of this configuration: request, records and end marker.
    ASSERT_EQ(run(keyboard() + " --trace " + at("run/trace") + " read " + at("run/read.prf")).status, 0);
    const std::string trace = slurp(at("run/trace"));
    const std::size_t lightRequest = trace.find("W 0000e2");
    ASSERT_NE(lightRequest, std::string::npos);
    const int keyReadReports = countLines(trace.substr(0, lightRequest), "");
    ASSERT_GT(keyReadReports, 2);

    const FaultCase cases[] = {
        {"unplugged during the key write", "unplug-after=60", "write " + at("rich.prf"), 1,
         "tovikctl: writing the keys failed after 59 of 168 keys; check the keyboard connection\n"},
        {"unplugged during the light write", "unplug-after=3", "light-write " + at("rich.prf"), 1,
         "tovikctl: writing the backlight failed; check the keyboard connection\n"},
        {"unplugged during the firmware download", "unplug-after=10", "flash " + at("firmware.hex"), 1,
         "tovikctl: firmware download failed at line 11 after 10 records; check the keyboard connection\n"},
        {"unplugged during the key read", "unplug-after=40", "read " + at("old.prf"), 1,
         "tovikctl: reading the keys failed after 39 of 168 keys; check the keyboard connection\n"},
        {"key read stops answering", "no-reply-after=40,real-timeout=1", "read " + at("old.prf"), 1,
         "tovikctl: reading the keys failed after 39 of 168 keys; check the keyboard connection\n"},
        {"unplugged between the key read and the light read",
         "unplug-after=" + std::to_string(keyReadReports), "read " + at("old.prf"), 1,
         "tovikctl: reading the backlight failed; check the keyboard connection\n"},
        {"light read stops answering", "no-reply-after=3,real-timeout=1", "light-read " + at("old.prf"), 1,
         "tovikctl: reading the backlight failed; check the keyboard connection\n"},
        {"version read stops answering", "no-reply-after=0,real-timeout=1", "version", 1,
         "tovikctl: reading the firmware version failed; check the keyboard connection\n"},
        {"write refused from the start", "fail-write-after=0", "write " + at("rich.prf"), 1,
         "tovikctl: writing the keys failed before the first key; check the keyboard connection\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto before = profilesOnDisk();
        const Outcome outcome = run(keyboard(c.faults) + " " + c.command);
        ASSERT_NE(outcome.status, kTimedOut) << "still running after " << kRunLimitSeconds << " s";
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(profilesOnDisk(), before);
    }
}

TEST_F(FaultInjectionTest, RecordsOutsideTheFormatAndFloodsReadBackWhatTheKeyboardHolds) {
    const std::string cases[] = {"bad-records=1", "flood=5000", "flood=100000", "bad-records=1,flood=3000"};
    for (const std::string& faults : cases) {
        SCOPED_TRACE(faults);
        fs::remove(at("back.prf"));
        const Outcome outcome = run(keyboard(faults) + " read " + at("back.prf"));
        ASSERT_NE(outcome.status, kTimedOut) << "still running after " << kRunLimitSeconds << " s";
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(slurp(at("back.prf")), slurp(at("rich.prf")));
    }
}

TEST_F(FaultInjectionTest, AFailedReadLeavesNoFileWhereThereWasNone) {
    const Outcome outcome = run(keyboard("no-reply-after=5") + " read " + at("new.prf"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("reading the keys failed"));
    EXPECT_FALSE(fs::exists(at("new.prf")));
    EXPECT_EQ(profilesOnDisk().size(), 3u) << "rich.prf, old.prf, firmware.hex and nothing else";
}

} // namespace
