/*
 * A gtest fixture that gives each test its own empty temporary folder and builds the
 * virtual-keyboard option that points at a state file in that folder. It runs tovikctl through the
 * shell and captures the exit status, stdout and stderr.
 */
#pragma once

// Runs the built tovikctl in a fresh folder per test, with a virtual keyboard kept in that folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/FileBytes.h"

namespace tovik::test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class TovikctlRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep folders apart; leftovers from an earlier run are
        // removed first.
        dir = std::filesystem::temp_directory_path() /
              ("tovikctl-edit-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string at(const std::string& name) const { return (dir / name).string(); }
    std::string keyboard(const std::string& extra = "") const {
        // Extra options follow the state path after a comma.
        return "--virtual-keyboard=state=" + at("kb.state") + (extra.empty() ? "" : "," + extra);
    }

    // `args` is shell text: quote names with spaces.
    Outcome tovikctl(const std::string& args) const {
        const std::string command =
            std::string(TOVIKCTL_PATH) + " " + args + " >" + at("out") + " 2>" + at("err") + " </dev/null";
        Outcome run;
        const int raw = std::system(command.c_str());
        // A command ended by a signal reports -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = slurp(at("out"));
        run.err = slurp(at("err"));
        return run;
    }

    std::filesystem::path dir;
};

} // namespace tovik::test
