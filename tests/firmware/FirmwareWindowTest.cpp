/*
 * Drives the firmware update window against a virtual keyboard chosen with options that inject
 * faults ("fail-write-after", "no-reply-after") or set its version reply. Each test opens the
 * window with message boxes and the file dialog redirected into the fixture, clicks controls at
 * their layout centres, and then checks the messages, progress bar, fields and the keyboard's log
 * of reports. Firmware files are Intel HEX text built in memory and written to a temporary folder.
 * Downloads run on a worker held by DeviceGuard, so tests wait for a message, and TearDown joins
 * the worker before it destroys the window and closes the device.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "device_ops/DeviceGuard.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "shell/LumarApp.h"
#include "skin/FirmwareLayout.h"
#include "tests/support/IntelHex.h"
#include "tests/support/WindowTestSupport.h"

namespace fw = tovik::layout::firmware;

namespace {

// Compared exactly, including the "\r\n" breaks the window puts in its text.
const QString kDownloaded = QString::fromUtf8(
    "固件下载完成。\r\n请勿插拔USB直至三个状态指示灯同时闪烁则固件更新完成，请拔下USB重新上电。");
const QString kDownloadedEn = QString::fromUtf8(
    "The Firmware is downloaded successfully.\r\nPlease keep the USB plug in until three indicator lights "
    "flash simultaneously.\r\nThen firmware updated completely, please unplug the USB and plug in.");
const QString kBusyZh = QString::fromUtf8("键盘正忙，请稍候再试。");
const QString kBusyEn = QStringLiteral("The keyboard is busy. Please try again shortly.");

QPoint centre(int id) {
    for (const auto& c : fw::controls()) {
        if (c.id == id) return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    return {};
}

// Every record line ends in CRLF, as the files the window reads do.
std::string record(int type, int address, const std::vector<uint8_t>& data) {
    return tovik::test::intelHexRecord(type, address, data) + "\r\n";
}

// An extended address, two data records and the end record.
std::string goodFirmware() {
    std::vector<uint8_t> first, second;
    for (int i = 0; i < 16; ++i) {
        first.push_back(static_cast<uint8_t>(i));
        second.push_back(static_cast<uint8_t>(0xf0 - i));
    }
    return ":020000040800F2\r\n" + record(0, 0, first) + record(0, 16, second) + record(1, 0, {});
}

class FirmwareWindow : public ::testing::Test {
protected:
    // Each test opens its own keyboard and window, so only the shared bundle is loaded here.
    void SetUp() override { ASSERT_TRUE(loadTestBundle()); }

    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        window.reset();
        app().device().__closeDev();
        state().language = "zh-CN";
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    // With no options the virtual keyboard accepts everything and replies normally. The window
    // opens in Chinese.
    void open(const char* options = "", const char* language = "zh-CN") {
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        ASSERT_TRUE(app().device().__createDev());
        keyboard = CurrentVirtualKeyboard();
        ASSERT_TRUE(keyboard);
        keyboard->setReportLog(true);
        state().language = language;
        window = std::make_unique<CLumarDialogFirmwareUpdate>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        // An empty chosenPath acts as a cancelled dialog. fileDialogs counts every time the dialog
        // is asked for.
        window->services.chooseFile = [this](QWidget*) {
            ++fileDialogs;
            return chosenPath;
        };
        window->show();
    }

    QString writeFile(const std::string& text) {
        const QString path = dir.filePath(QStringLiteral("firmware.hex"));
        QFile file(path);
        // EXPECT rather than ASSERT, because the helper returns a value and ASSERT cannot be used
        // in it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    void chooseAndUpdate(const QString& path) {
        chosenPath = path;
        click(*window, centre(fw::kOpen));
        click(*window, centre(fw::kUpdate));
    }

    // Gives up after 10 s and returns false, so the caller's ASSERT reports a hang instead of
    // blocking forever.
    bool waitForMessage() {
        return QTest::qWaitFor([this] { return !messages.empty(); }, 10000);
    }

    // Only reports sent to the keyboard count. Entries with written false are replies read back.
    std::size_t writtenReports() const {
        std::size_t n = 0;
        for (const auto& r : keyboard->reportLog())
            n += r.written ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<CLumarDialogFirmwareUpdate> window;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
    QString chosenPath;
    int fileDialogs = 0;
};

TEST_F(FirmwareWindow, UpdateWithoutAFileCannotOpenAndLeavesTheBarAtOne) {
    open();
    click(*window, centre(fw::kUpdate));
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8("打开固件文件失败")});
    // The expected numbers fit a width of 290 × progress / 100 rounded down: progress 1 gives 2,
    // and progress 100 gives 290.
    EXPECT_EQ(window->progress(), 1);
    EXPECT_EQ(window->barWidth(), 2);
    EXPECT_EQ(writtenReports(), 0u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FirmwareWindow, AGoodDownloadFillsTheBarAndTellsSuccessInBothLanguages) {
    for (const char* language : {"zh-CN", "en-US"}) {
        SCOPED_TRACE(language);
        messages.clear();
        open("", language);
        chooseAndUpdate(writeFile(goodFirmware()));
        // The field shows only the file name, while the window keeps the full path.
        EXPECT_EQ(window->pathField()->text(), QStringLiteral("firmware.hex"));
        ASSERT_TRUE(waitForMessage());
        EXPECT_EQ(messages.front(), std::string(language) == "zh-CN" ? kDownloaded : kDownloadedEn);
        EXPECT_EQ(window->progress(), 100);
        EXPECT_EQ(window->barWidth(), 290);
        // The bar's last column is the selected picture's filled bar.
        const QPoint end(fw::kBar.right - 1, fw::kBar.top + 10);
        EXPECT_EQ(window->grab().toImage().pixel(end),
                  app().picture(fw::kSelectedPicture).toImage().pixel(end));
        EXPECT_TRUE(window->isVisible()); // the window stays open with the result

        const auto check = keyboard->checkFirmware();
        EXPECT_TRUE(check.ok) << check.problem;
        EXPECT_EQ(check.recordCount, 4u);
        EXPECT_TRUE(check.endRecordSeen);
        const auto log = keyboard->reportLog();
        // One report per HEX record: four records, four reports.
        ASSERT_EQ(log.size(), 4u);
        // Report identifier, 00 3A, then the decoded extended address record.
        const std::vector<uint8_t> first{0x00, 0x00, 0x3a, 0x02, 0x00, 0x00, 0x04, 0x08, 0x00, 0xf2};
        EXPECT_TRUE(std::equal(first.begin(), first.end(), log[0].bytes.begin()));
        // The rest of the report after the decoded record is zero padding.
        EXPECT_TRUE(
            std::all_of(log[0].bytes.begin() + 10, log[0].bytes.end(), [](uint8_t b) { return b == 0; }));
        // The chosen path is kept in the state in local 8-bit encoding.
        EXPECT_EQ(state().firmwarePath, QFile::encodeName(chosenPath).toStdString());
        // Joined before the next language opens a new window over the same app.
        tovik::DeviceGuard::joinWorker();
    }
}

TEST_F(FirmwareWindow, ARefusedFileSendsNothingAndNamesTheLine) {
    std::string badChecksum = goodFirmware();
    // Spoil the checksum of the third line.
    const auto third = badChecksum.find(":", badChecksum.find(":", badChecksum.find(":") + 1) + 1);
    const auto lineEnd = badChecksum.find("\r\n", third);
    // The checksum's last digit always changes: '0' becomes '1', and any other digit becomes '0'.
    badChecksum[lineEnd - 1] = badChecksum[lineEnd - 1] == '0' ? '1' : '0';
    // An empty line after the first record: the rest of the file would once have been dropped
    // and the update told as a success.
    std::string cut = goodFirmware();
    cut.insert(cut.find("\r\n") + 2, "\r\n");
    struct Case {
        const std::string* text;
        const char* language;
        const char* failed;
        const char* line;
    };
    for (const Case& c :
         {Case{&badChecksum, "zh-CN", "固件下载失败!", "第 3 行"},
          Case{&badChecksum, "en-US", "Firmware download failed.", "line 3"},
          Case{&cut, "zh-CN", "固件下载失败!", "第 2 行是空行"},
          Case{&cut, "en-US", "Firmware download failed.", "Line 2 of the firmware file is empty"}}) {
        SCOPED_TRACE(c.language);
        messages.clear();
        open("", c.language);
        chooseAndUpdate(writeFile(*c.text));
        ASSERT_TRUE(waitForMessage());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.failed))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.line))) << messages[0].toStdString();
        // The whole file is checked before anything is sent, so a refused file writes no report.
        EXPECT_EQ(writtenReports(), 0u);
        EXPECT_TRUE(keyboard->firmwareRecords().empty());
        tovik::DeviceGuard::joinWorker();
    }
}

TEST_F(FirmwareWindow, AFailedReportWriteIsAFailedDownload) {
    open("fail-write-after=2");
    chooseAndUpdate(writeFile(goodFirmware()));
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("固件下载失败!")));
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8("第 3 行"))) << messages[0].toStdString();
    EXPECT_EQ(writtenReports(), 2u); // the records before the failure stay sent
}

TEST_F(FirmwareWindow, ClosingDuringADownloadLetsItFinishSilently) {
    open();
    std::string text = goodFirmware();
    for (int i = 0; i < 2000; ++i)
        text.insert(text.size() - 13, record(0, 32 + 16 * (i % 1000),
                                             std::vector<uint8_t>(16, static_cast<uint8_t>(i & 0xff))));
    chooseAndUpdate(writeFile(text));
    click(*window, centre(fw::kClose));
    // Closing resets the bar at once and rejects the dialog, even while the worker goes on.
    EXPECT_EQ(window->progress(), 0);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
    tovik::DeviceGuard::joinWorker();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty());
    // The worker went on after the window closed and sent all 2004 records.
    EXPECT_EQ(keyboard->firmwareRecords().size(), 2004u);
    EXPECT_FALSE(tovik::DeviceGuard::busy());
}

TEST_F(FirmwareWindow, TheCloseButtonEmptiesTheBar) {
    open();
    chooseAndUpdate(writeFile(goodFirmware()));
    ASSERT_TRUE(waitForMessage());
    ASSERT_EQ(window->progress(), 100);
    // kCancel empties the bar after a finished download, just as kClose does during one.
    click(*window, centre(fw::kCancel));
    EXPECT_EQ(window->progress(), 0);
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(FirmwareWindow, UpdateAndVersionAreRefusedWhileTheKeyboardIsBusy) {
    for (const char* language : {"zh-CN", "en-US"}) {
        SCOPED_TRACE(language);
        messages.clear();
        open("", language);
        chosenPath = writeFile(goodFirmware());
        click(*window, centre(fw::kOpen));
        // Another worker holds the keyboard.
        ASSERT_TRUE(tovik::DeviceGuard::tryAcquire());
        click(*window, centre(fw::kUpdate));
        click(*window, centre(fw::kReadVersion));
        tovik::DeviceGuard::release();
        const QString busy = std::string(language) == "zh-CN" ? kBusyZh : kBusyEn;
        // One busy message per refused click, and no report reaches the keyboard.
        EXPECT_EQ(messages, (std::vector<QString>{busy, busy}));
        EXPECT_EQ(window->progress(), 0);
        EXPECT_TRUE(window->versionField()->text().isEmpty());
        EXPECT_TRUE(keyboard->reportLog().empty());
    }
}

TEST_F(FirmwareWindow, TheVersionShowsTheWholeReply) {
    // The whole 62-character reply must reach the field uncut.
    const std::string longest(62, 'V');
    open(("version=" + longest).c_str());
    click(*window, centre(fw::kReadVersion));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->versionField()->text().toStdString(), longest);
    const auto log = keyboard->reportLog();
    // One request written and one reply read.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].written);
    EXPECT_EQ(log[0].bytes[1], 0x00);
    EXPECT_EQ(log[0].bytes[2], 0xf9);
    EXPECT_TRUE(std::all_of(log[0].bytes.begin() + 3, log[0].bytes.end(), [](uint8_t b) { return b == 0; }));
    // The second entry is the reply read back.
    EXPECT_FALSE(log[1].written);
}

TEST_F(FirmwareWindow, LongFieldsShowTheVersionsStartAndTheFilesNameWithTheWholeInTheTips) {
    const std::string version = "V1.02.0003-release-build-for-keyboard-type1-abc";
    open(("version=" + version).c_str());
    click(*window, centre(fw::kReadVersion));
    QLineEdit* field = window->versionField();
    EXPECT_EQ(field->text().toStdString(), version);
    // The cursor at 0 keeps the start of a long version visible, and the tooltip holds the whole
    // text.
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(field->toolTip().toStdString(), version);

    // The long path is shortened in the middle with an ellipsis (U+2026). Its start and ".hex" end
    // stay visible, and the text fits inside the field's padding.
    chosenPath = QStringLiteral("/home/someone/downloads/keyboards/keyboard-firmware-update-type1-2026.hex");
    click(*window, centre(fw::kOpen));
    QLineEdit* path = window->pathField();
    EXPECT_EQ(path->toolTip(), chosenPath);
    EXPECT_TRUE(path->text().startsWith(QStringLiteral("keyboard-"))) << path->text().toStdString();
    EXPECT_TRUE(path->text().endsWith(QStringLiteral(".hex"))) << path->text().toStdString();
    EXPECT_TRUE(path->text().contains(QChar(0x2026)));
    EXPECT_EQ(path->cursorPosition(), 0);
    for (QLineEdit* f : {field, path}) {
        EXPECT_EQ(f->textMargins().left(), fw::kFieldPadding);
        EXPECT_EQ(f->textMargins().right(), fw::kFieldPadding);
    }
    EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->width() - 2 * fw::kFieldPadding);
}

TEST_F(FirmwareWindow, TheFieldsShowNoCaretWhenFocused) {
    open("version=V2.10");
    click(*window, centre(fw::kReadVersion));
    window->activateWindow();
    for (QLineEdit* field : {window->versionField(), window->pathField()}) {
        field->clearFocus();
        const QImage unfocused = field->grab().toImage();
        field->setFocus();
        // The short wait lets focus change and repaint before the second grab.
        QTest::qWait(10);
        ASSERT_TRUE(field->hasFocus());
        // The images match only if no caret is drawn once the field has focus.
        EXPECT_EQ(field->grab().toImage(), unfocused);
    }
}

TEST_F(FirmwareWindow, AVersionThatCannotBeReadIsToldAndTheFieldKeepsItsText) {
    struct Case {
        const char* language;
        const char* text;
    };
    for (const Case& c : {Case{"zh-CN", "读取键盘版本失败"},
                          Case{"en-US", "Failed on reading keyboard version information"}}) {
        SCOPED_TRACE(c.language);
        messages.clear();
        // "no-reply-after=0" leaves the first read without a reply, so the version read fails.
        open("no-reply-after=0", c.language);
        window->versionField()->setText(QStringLiteral("V0.9"));
        click(*window, centre(fw::kReadVersion));
        EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8(c.text)});
        // The text that was already there stays after the failure.
        EXPECT_EQ(window->versionField()->text(), QStringLiteral("V0.9"));
    }
}

TEST_F(FirmwareWindow, ACancelledFileDialogKeepsThePathChosenBefore) {
    open();
    chosenPath = QStringLiteral("/tmp/first.hex");
    click(*window, centre(fw::kOpen));
    chosenPath.clear();
    click(*window, centre(fw::kOpen));
    EXPECT_EQ(fileDialogs, 2);
    // The empty second choice leaves the first path in place, both stored and shown.
    EXPECT_EQ(window->filePath(), QStringLiteral("/tmp/first.hex"));
    EXPECT_EQ(window->pathField()->text(), QStringLiteral("first.hex"));
}

} // namespace
