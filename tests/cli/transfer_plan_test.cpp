// tovikctl's transfers run the program's transfer plans, waits included: run in this process with
// the waits recorded instead of slept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "model/Profile.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs each transfer command on a virtual keyboard whose state is kept in a file, with the pause
// hook recording instead of sleeping. Each command must succeed and record exactly one wait of its
// own length, for example 2000 ms for read and 1000 ms for the others.
TEST(TovikctlTransferPlan, EachCommandWaitsAsTheProgramDoes) {
    // The process id keeps parallel test runs apart, and remove_all clears what an earlier run
    // with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("tovikctl-plan-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = (dir / "defaults.prf").string();
    // The type 1 defaults written here are the input for both write commands.
    ASSERT_EQ(tovik::cli::exportDefaults(1, profile), tovik::cli::kSuccess);

    std::vector<std::chrono::milliseconds> waits;
    tovik::cli::GlobalOptions global;
    // The keyboard keeps its state in kb.state, so the reads in later cases find what the writes
    // stored.
    global.virtualKeyboard = "state=" + (dir / "kb.state").string();
    // The lambda captures waits by reference, so the vector must outlive every command run with
    // this global.
    global.waits.pause = [&waits](std::chrono::milliseconds ms) { waits.push_back(ms); };
    // The read of a keyboard without a copy before the first write pauses as a read does; the copies'
    // tests count it.
    global.noBackup = true;

    struct Case {
        const char* name;
        // Every command must fit this plain function pointer; the write entry goes through a
        // captureless lambda, which converts to it.
        int (*run)(const tovik::cli::GlobalOptions&, const std::string&);
        std::string file;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {
        {"write", [](const auto& g, const auto& f) { return tovik::cli::writeKeys(g, f); }, profile, 1000ms},
        {"read", tovik::cli::readKeys, (dir / "read.prf").string(), 2000ms},
        {"light-write", tovik::cli::writeLight, profile, 1000ms},
        {"light-read", tovik::cli::readLight, (dir / "light.prf").string(), 1000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each comparison sees only the waits of its own command.
        waits.clear();
        EXPECT_EQ(c.run(global, c.file), tovik::cli::kSuccess);
        // Comparing with a one-element vector demands exactly one pause, not only one of this
        // length.
        EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{c.wait});
    }
    // A failed first step ends the transfer before its wait.
    waits.clear();
    // Only the keyboard option changes, so the pause hook and noBackup still apply.
    global.virtualKeyboard = "fail-write-after=3";
    EXPECT_EQ(tovik::cli::writeKeys(global, profile), tovik::cli::kTransferFailed);
    EXPECT_TRUE(waits.empty());
    fs::remove_all(dir);
}

// Builds a profile whose key 7 on level 1 holds a macro with play mode 3. writeKeys must refuse it
// with kBadInput and one stderr line, record no pause, and leave the keyboard's state file byte
// for byte as it was.
TEST(TovikctlTransferPlan, AProfileTheKeyboardCannotTakeIsRefusedInOneLineWithNothingSent) {
    const fs::path dir = fs::temp_directory_path() / ("tovikctl-refusal-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string good = (dir / "defaults.prf").string();
    const std::string bad = (dir / "bad.prf").string();
    ASSERT_EQ(tovik::cli::exportDefaults(1, good), tovik::cli::kSuccess);
    tovik::AppState state;
    state.buildKeyTables();
    ASSERT_TRUE(tovik::importProfile(state, good).ok());
    // Level 1 is the layer the refusal names "Fn layer".
    const int32_t slot = tovik::AppState::slotIndex(7, 1);
    state.modes[slot] = static_cast<int32_t>(tovik::AssignKind::Macro);
    tovik::ViewList macro;
    macro.append("A");
    macro.PlayMode = 3;
    state.comboKeys[slot].assign(macro);
    ASSERT_TRUE(tovik::exportProfile(state, bad).ok());

    tovik::cli::GlobalOptions global;
    const fs::path keyboardState = dir / "kb.state";
    global.virtualKeyboard = "state=" + keyboardState.string();
    std::vector<std::chrono::milliseconds> waits;
    global.waits.pause = [&waits](std::chrono::milliseconds ms) { waits.push_back(ms); };
    // A good write first gives the state file content to compare against after the refusal.
    ASSERT_EQ(tovik::cli::writeKeys(global, good), tovik::cli::kSuccess);
    // Reads the whole state file in binary mode; a missing file would give an empty string, which
    // the next check rules out.
    auto read = [&] {
        std::ifstream in(keyboardState, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string before = read();
    ASSERT_FALSE(before.empty());

    waits.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tovik::cli::writeKeys(global, bad), tovik::cli::kBadInput);
    // Told once, in the words of check, with why nothing was sent.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tovikctl: Fn layer, key 7: the macro play mode 3 is unknown; the keyboard knows the play "
              "modes 0 to 2; nothing was sent\n");
    // No recorded wait and an unchanged state file together show that nothing reached the
    // keyboard.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(read(), before);
    fs::remove_all(dir);
}

} // namespace
