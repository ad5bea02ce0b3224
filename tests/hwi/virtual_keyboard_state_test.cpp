// Files the device library writes on its own when they cannot be written. The virtual keyboard's state
// file: the write that needed it fails and the reason is kept for the user, a switch to another keyboard
// keeps the one whose memory would be lost, and a memory that cannot be kept when the keyboard goes (at
// exit) is told on the standard error. The report trace: one left open to the end tells its failed
// writes there too.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/LumarHWI.h"

namespace {

namespace fs = std::filesystem;

class VirtualKeyboardState : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovik-vk-state-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "state";
        fs::create_directory(folder);
        stateFile = (folder / "kb").string();
    }
    void TearDown() override {
        SelectHidapi();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void select(const std::string& options) {
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
    }
    // The folder goes, so the next save cannot create its file; whoever runs the test (root too).
    void loseFolder() { fs::remove_all(folder); }
    std::string cannotWrite() const {
        return "cannot write \"" + stateFile + "\": No such file or directory";
    }

    fs::path root;
    fs::path folder;
    std::string stateFile;
};

TEST_F(VirtualKeyboardState, AWriteWhoseStateCannotBeSavedFailsAndKeepsTheReason) {
    select("state=" + stateFile);
    CLumarHWI device;
    ASSERT_TRUE(device.__createDev());
    ASSERT_TRUE(device.prepare());
    loseFolder();
    EXPECT_FALSE(device.writeKeyConfigurationToDev(nullptr));
    EXPECT_EQ(CurrentVirtualKeyboard()->stateError(), cannotWrite());

    fs::create_directory(folder);
    EXPECT_TRUE(device.writeKeyConfigurationToDev(nullptr));
    EXPECT_EQ(CurrentVirtualKeyboard()->stateError(), "");
    EXPECT_TRUE(fs::exists(stateFile));
}

TEST_F(VirtualKeyboardState, ASwitchKeepsTheKeyboardWhoseMemoryCannotBeSaved) {
    select("state=" + stateFile);
    std::array<uint8_t, 252> light{};
    light[0] = 7;
    light[251] = 9;
    CurrentVirtualKeyboard()->setLightArea(light);
    loseFolder();

    std::string error;
    EXPECT_FALSE(SelectVirtualKeyboard("pid=4050", error));
    EXPECT_EQ(error, "the virtual keyboard in use could not keep its memory: " + cannotWrite());
    EXPECT_EQ(CurrentVirtualKeyboard()->productId(), 0x4011);

    // Once it can be saved, the next keyboard starts from that memory.
    fs::create_directory(folder);
    select("state=" + stateFile + ",pid=4050");
    EXPECT_EQ(CurrentVirtualKeyboard()->productId(), 0x4050);
    EXPECT_EQ(CurrentVirtualKeyboard()->lightArea(), light);
}

TEST_F(VirtualKeyboardState, AMemoryThatCannotBeSavedWhenTheKeyboardGoesIsToldOnStandardError) {
    select("state=" + stateFile);
    std::array<uint8_t, 252> light{};
    light[3] = 1;
    CurrentVirtualKeyboard()->setLightArea(light);
    loseFolder();
    testing::internal::CaptureStderr();
    SelectHidapi(); // the last holder lets the keyboard go, as the program's end does
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The virtual keyboard's memory was not saved: " + cannotWrite() + "\n");

    // Nothing is told for a memory that was saved.
    fs::create_directory(folder);
    select("state=" + stateFile);
    CurrentVirtualKeyboard()->setLightArea(light);
    testing::internal::CaptureStderr();
    SelectHidapi();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(stateFile));
}

TEST(ReportTrace, ATraceWhoseLinesWereLostIsToldWhenItEndsUnclosed) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::string error;
    ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
    ASSERT_TRUE(SetReportTrace("/dev/full", error)) << error;
    {
        CLumarHWI device;
        ASSERT_TRUE(device.__createDev());
        std::string version;
        ASSERT_TRUE(device.ReadKeyboardVersion(version)); // the trace's line is lost, not the report
    }
    testing::internal::CaptureStderr();
    ClearReportTrace(); // as the program's end lets it go
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot write the trace file \"/dev/full\": No space left on device\n");
    SelectHidapi();
}

} // namespace
