// The keyboard unplugged in the middle of a firmware download: the window tells the failure in the
// user's language and the record that did not arrive, the keyboard is free again, and neither the
// configuration in memory nor a profile on disk changes.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "device_ops/DeviceGuard.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "model/Profile.h"
#include "shell/LumarApp.h"
#include "skin/FirmwareLayout.h"
#include "tests/support/IntelHex.h"
#include "tests/support/WindowTestSupport.h"

namespace fw = tovik::layout::firmware;

namespace {

QPoint centre(int id) {
    for (const auto& c : fw::controls()) {
        if (c.id == id) return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    return {};
}

// One Intel HEX data record of 16 bytes counting up from `fill`.
std::string dataRecord(int address, int fill) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i)
        data.push_back(static_cast<uint8_t>(fill + i));
    return tovik::test::intelHexRecord(0, address, data) + "\r\n";
}

// An extended address record, `data` data records and the end record.
std::string firmware(int data) {
    std::string text = ":020000040800F2\r\n";
    for (int i = 0; i < data; ++i)
        text += dataRecord(16 * i, i);
    return text + ":00000001FF\r\n";
}

struct Configuration {
    std::array<int32_t, tovik::kSlotCount> modes;
    std::array<int32_t, tovik::kSlotCount> hwCodes;
    std::array<tovik::ViewList, tovik::kSlotCount> comboKeys;
    std::array<tovik::BacklightArea, tovik::kAreaCount> areas;

    static Configuration of(const tovik::AppState& s) { return {s.modes, s.hwCodes, s.comboKeys, s.areas}; }
    bool operator==(const Configuration&) const = default;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class FirmwareFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        window.reset();
        app().device().__closeDev();
        state().device = nullptr;
        state().language = "zh-CN";
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    void open(const std::string& options, const char* language) {
        window.reset();
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        ASSERT_TRUE(app().device().__createDev());
        state().device = &app().device();
        keyboard = CurrentVirtualKeyboard();
        ASSERT_TRUE(keyboard);
        keyboard->setReportLog(true);
        state().buildKeyTables(); // starts in Chinese
        state().language = language;
        window = std::make_unique<CLumarDialogFirmwareUpdate>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        window->services.chooseFile = [this](QWidget*) { return firmwarePath; };
        window->show();
    }

    // A configuration of its own in the model, exported to a profile.
    void configureAndExport() {
        state().resetToDefaults(1);
        state().modes[tovik::AppState::slotIndex(9, 1)] = static_cast<int32_t>(tovik::AssignKind::Combo);
        state().comboKeys[tovik::AppState::slotIndex(9, 1)].append(state().labelForHwCode(4));
        state().areas[12] = {1, 2, 3};
        profilePath = dir.filePath(QStringLiteral("before.prf"));
        ASSERT_TRUE(tovik::exportProfile(state(), profilePath.toStdString()).ok());
        profileBefore = fileBytes(profilePath);
        before = Configuration::of(state());
    }

    void writeFirmware(const std::string& text) {
        firmwarePath = dir.filePath(QStringLiteral("firmware.hex"));
        QFile file(firmwarePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    void chooseAndUpdate() {
        click(*window, centre(fw::kOpen));
        click(*window, centre(fw::kUpdate));
    }

    void expectNothingChanged() const {
        EXPECT_EQ(Configuration::of(state()), before);
        EXPECT_EQ(fileBytes(profilePath), profileBefore);
        // The worker lets go of the keyboard as it ends, just after it has told the window.
        tovik::DeviceGuard::joinWorker();
        EXPECT_FALSE(tovik::DeviceGuard::busy());
    }

    QTemporaryDir dir;
    QString firmwarePath;
    QString profilePath;
    QByteArray profileBefore;
    Configuration before{};
    std::unique_ptr<CLumarDialogFirmwareUpdate> window;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
};

TEST_F(FirmwareFaults, UnpluggedMidwayTellsWhichRecordDidNotArriveInTheUsersLanguage) {
    struct Case {
        int unplugAfter; // records the keyboard takes before it goes
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {1, "zh-CN", "固件下载失败!\n键盘未接收第 2 行的记录，请检查键盘连接。"},
        {2, "en-US",
         "Firmware download failed.\nThe keyboard did not take the record on line 3. Please check the "
         "keyboard connection."},
        {3, "zh-CN", "固件下载失败!\n键盘未接收第 4 行的记录，请检查键盘连接。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unplugAfter);
        messages.clear();
        open("unplug-after=" + std::to_string(c.unplugAfter), c.language);
        configureAndExport();
        writeFirmware(firmware(2));

        chooseAndUpdate();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 10000));
        tovik::DeviceGuard::joinWorker();
        QCoreApplication::processEvents();

        EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8(c.expected)});
        EXPECT_FALSE(keyboard->isPlugged());
        EXPECT_EQ(keyboard->firmwareRecords().size(), static_cast<std::size_t>(c.unplugAfter));
        EXPECT_EQ(keyboard->reportLog().size(), static_cast<std::size_t>(c.unplugAfter));
        EXPECT_TRUE(window->isVisible()); // open, so the user can read the outcome
        expectNothingChanged();
    }
}

TEST_F(FirmwareFaults, AfterTheUnplugTheWindowKeepsTellingTheFailure) {
    open("unplug-after=1", "en-US");
    configureAndExport();
    writeFirmware(firmware(2));
    chooseAndUpdate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 10000));
    tovik::DeviceGuard::joinWorker();
    messages.clear();

    // A second try and a version request on the keyboard that has gone.
    click(*window, centre(fw::kUpdate));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.empty(); }, 10000));
    tovik::DeviceGuard::joinWorker();
    click(*window, centre(fw::kReadVersion));

    EXPECT_EQ(messages,
              (std::vector<QString>{
                  QStringLiteral("Firmware download failed.\nThe keyboard did not take the record on "
                                 "line 1. Please check the keyboard connection."),
                  QStringLiteral("Failed on reading keyboard version infomation")}));
    EXPECT_EQ(keyboard->firmwareRecords().size(), 1u);
    expectNothingChanged();
}

TEST_F(FirmwareFaults, UnpluggedAfterTheWindowClosedEndsSilently) {
    open("unplug-after=500", "zh-CN");
    configureAndExport();
    writeFirmware(firmware(2000));
    chooseAndUpdate();
    // Closed before the worker's end can reach the window.
    click(*window, centre(fw::kClose));
    tovik::DeviceGuard::joinWorker();
    window.reset();
    QCoreApplication::processEvents();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(keyboard->firmwareRecords().size(), 500u);
    EXPECT_FALSE(keyboard->isPlugged());
    expectNothingChanged();
}

} // namespace
