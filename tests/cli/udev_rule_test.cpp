/*
 * Checks findUdevRule and udevRuleAdvice against a temporary tree. Two folders act as the places
 * udev reads rules from, and a prefix folder holds the installed rule. findUdevRule reports
 * whether the rule is installed and where an active copy stands. The advice gives copy and reload
 * commands when the rule is only installed, install steps when there is no rule, and is empty once
 * a copy is active.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/UdevRule.h"

using namespace tovik::cli;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

class UdevRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovik-udev-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* sub : {"etc", "usr-lib", "prefix/lib/udev/rules.d"})
            fs::create_directories(dir / sub);
        readFolders = {dir / "etc", dir / "usr-lib"};
        // The installed path lies under the prefix and not in readFolders, so a rule there alone
        // never counts as active.
        installed = dir / "prefix/lib/udev/rules.d/70-tovik.rules";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir, installed;
    std::vector<fs::path> readFolders;
};

} // namespace

TEST_F(UdevRuleTest, AnInstalledRuleThatUdevDoesNotReadGetsTheCommandsThatActivateIt) {
    // Any content will do: only where the file stands is checked.
    std::ofstream(installed) << "rule";
    const UdevRuleState state = findUdevRule(installed, readFolders);
    EXPECT_FALSE(state.active);
    ASSERT_TRUE(state.installed);
    const std::string advice = udevRuleAdvice(state);
    EXPECT_THAT(advice, HasSubstr("\n  sudo cp " + installed.string() +
                                  " /etc/udev/rules.d/\n"
                                  "  sudo udevadm control --reload\n"
                                  "  sudo udevadm trigger\n"));

    // Once a copy stands where udev reads it, nothing is left to do.
    std::ofstream(readFolders[1] / "70-tovik.rules") << "rule";
    const UdevRuleState active = findUdevRule(installed, readFolders);
    // active holds the path of the copy that was found, here in the second read folder.
    EXPECT_EQ(active.active, readFolders[1] / "70-tovik.rules");
    EXPECT_EQ(udevRuleAdvice(active), "");
}

// With neither file present, the advice must name both the install prefix and the folder to copy
// into.
TEST_F(UdevRuleTest, NoRuleAnywhereSaysHowToInstallIt) {
    const UdevRuleState state = findUdevRule(installed, readFolders);
    EXPECT_FALSE(state.active);
    EXPECT_FALSE(state.installed);
    EXPECT_THAT(udevRuleAdvice(state), HasSubstr("--prefix /usr"));
    EXPECT_THAT(udevRuleAdvice(state), HasSubstr("/etc/udev/rules.d"));
}
