// The keyboard unplugged in the middle of a firmware download: the window closes and the main window
// tells the removal once, the keyboard is free again, and neither the configuration in memory nor a
// profile on disk changes.
#include <QFile>
#include <QSignalSpy>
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
#include "shell/LumarDlg.h"
#include "skin/FirmwareLayout.h"
#include "tests/support/IntelHex.h"
#include "tests/support/WindowTestSupport.h"

namespace fw = tovik::layout::firmware;

namespace {

// The middle of a control's rectangle in the firmware layout. An unknown id gives the point (0,
// 0).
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

// A snapshot of the model parts the tests change. The defaulted == compares every array element by
// element.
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

    // The worker is joined first so that no thread still uses the window or device while they are
    // destroyed. Then the state's device pointer is cleared and the language restored.
    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        window.reset();
        app().device().__closeDev();
        state().device = nullptr;
        state().language = "zh-CN";
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    // Any earlier window and device are dropped before a new virtual keyboard is selected with the
    // given options. The error text is printed if selection fails.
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
        // The key tables are built before the language is set, so a language given here takes
        // effect only after that build.
        state().buildKeyTables(); // starts in Chinese
        state().language = language;
        window = std::make_unique<CLumarDialogFirmwareUpdate>(app().state(), app().device(), app());
        // Messages are collected instead of shown, and the file choice returns firmwarePath with
        // no dialog.
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        window->services.chooseFile = [this](QWidget*) { return firmwarePath; };
        window->show();
    }

    // A configuration of its own in the model, exported to a profile.
    void configureAndExport() {
        // The edits move the model away from its defaults. Both the snapshot and the profile bytes
        // are taken after them, so any later write shows up.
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
        // Truncate, so a longer file from an earlier round leaves no tail behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Open must come first: Update works on the path that Open stored.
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

TEST_F(FirmwareFaults, UnpluggedMidwayTheWindowClosesWithoutAWordOfItsOwn) {
    for (const int unplugAfter : {1, 2, 3}) {
        SCOPED_TRACE(unplugAfter);
        messages.clear();
        // The earlier round set this flag, so it is cleared before each round.
        state().transferCutByRemoval = false;
        open("unplug-after=" + std::to_string(unplugAfter), "en-US");
        configureAndExport();
        writeFirmware(firmware(2));

        chooseAndUpdate();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 10000));
        tovik::DeviceGuard::joinWorker();
        // Lets the notices the worker queued for the GUI thread be delivered before the checks.
        QCoreApplication::processEvents();

        // The main window tells the removal; this window adds no box of its own.
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(state().transferCutByRemoval);
        EXPECT_FALSE(keyboard->isPlugged());
        // The keyboard took exactly as many records as it was set to accept before unplugging.
        EXPECT_EQ(keyboard->firmwareRecords().size(), static_cast<std::size_t>(unplugAfter));
        expectNothingChanged();
    }
    state().transferCutByRemoval = false;
}

TEST_F(FirmwareFaults, OverTheMainWindowTheUnplugIsToldOnceAndTheProgramEnds) {
    open("unplug-after=1", "en-US");
    CLumarDlg main(app().state(), app().device(), app());
    std::vector<QString> told;
    main.services.message = [&told](QWidget*, const QString& text) { told.push_back(text); };
    ASSERT_TRUE(main.initialise());
    state().language = "en-US";
    configureAndExport();
    main.show();
    // The firmware window over the main window, as the firmware command opens it.
    window->setParent(&main, window->windowFlags());
    // Destroyed before main, since it is declared later. It detaches the window so main's
    // destructor does not delete a widget the fixture's unique_ptr still owns.
    struct Unparent {
        QWidget* w;
        ~Unparent() { w->setParent(nullptr); }
    } unparent{window.get()};
    window->show();
    // Counts how often the main window finishes. Exactly once means the program ends after the
    // single notice.
    QSignalSpy finished(&main, &QDialog::finished);
    writeFirmware(firmware(2));

    chooseAndUpdate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 10000));
    tovik::DeviceGuard::joinWorker();
    QCoreApplication::processEvents();
    main.onDeviceChange(); // the platform's notice, whenever it comes
    // A second notice must not repeat the message.
    main.onDeviceChange();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(
        told,
        std::vector<QString>{QStringLiteral(
            "Keyboard is disconnected\nThe transfer did not finish; the keyboard may hold part of it.")});
    EXPECT_EQ(finished.count(), 1);
    expectNothingChanged();
}

TEST_F(FirmwareFaults, UnpluggedAfterTheWindowClosedEndsSilently) {
    open("unplug-after=500", "zh-CN");
    configureAndExport();
    // 2002 records with the keyboard unplugging after 500, so the download is still running when
    // Close is clicked.
    writeFirmware(firmware(2000));
    chooseAndUpdate();
    // Closed before the worker's end can reach the window.
    click(*window, centre(fw::kClose));
    tovik::DeviceGuard::joinWorker();
    // Destroying the window before events are processed means any end notice still queued finds no
    // window to tell.
    window.reset();
    QCoreApplication::processEvents();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(keyboard->firmwareRecords().size(), 500u);
    EXPECT_FALSE(keyboard->isPlugged());
    expectNothingChanged();
}

} // namespace
