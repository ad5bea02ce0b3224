/*
 * Runs the main window on a virtual keyboard and checks the saved copies of the keyboard's
 * configuration: how they are listed and restored, the copy made before a first write, and the
 * keys given back after a firmware download. The fixture builds on the shared main-window fixture
 * and reuses its messages, questions and answers members. It empties the copies folder before each
 * test, because that folder is shared by the process. Restore goes through the window's hook for
 * choosing a copy, and these tests point that hook at chooseInWindow, so the real restore window
 * is shown, read and clicked. TearDown puts back two process-wide settings: the language and the
 * first-write read.
 */
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "backups/RestoreWindow.h"
#include "device_ops/DeviceGuard.h"
#include "device_ops/KeyboardCopies.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "model/ConfigurationHistory.h"
#include "progress/LumarDialogProgress.h"
#include "skin/FirmwareLayout.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/IntelHex.h"

namespace {

using namespace std::chrono_literals;

// The shared fixture's helper for clicking commands; the restore command is reached through the menu.
[[maybe_unused]] const auto kCommandPoint = &commandPoint;

// Caps Lock is key 47; kCapsSlot is its index into the model's hwCodes on layer 0.
constexpr int kCapsLock = 47;
const int32_t kCapsSlot = tovik::AppState::slotIndex(kCapsLock, 0);

// The keyboard's slot number of a key on a layer.
int keyboardSlot(int key, int layer) {
    return layer * tovik::kKeyCount + key - 1;
}

class KeyboardCopiesInTheProgram : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // The copies of an earlier test in the same process are not this test's.
        std::error_code ignored;
        // The error_code form is used so that a missing folder is not treated as a failure.
        std::filesystem::remove_all(tovik::KeyboardCopies::defaultFolder(), ignored);
    }

    // The main window on the virtual keyboard, the model wired to the device as the program wires it.
    bool openKeyboard(const char* options) {
        // The model is pointed at the app's device before open.
        state().device = &app().device();
        return open(options);
    }

    // The worker is joined before the base teardown. readBeforeFirstWrite is a static app setting
    // that a test may turn off, so it is set back to true for later tests.
    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        MainWindow::TearDown();
        state().language = "zh-CN";
        CLumarApp::setReadBeforeFirstWrite(true);
    }

    // Two copies of keyboard type 1: the older one with Caps Lock as Escape and a red Esc key.
    void keepTwoCopies() {
        // Both copies start from the current state. The one stamped two hours ago gets key 1's
        // code on Caps Lock and a red key 1, and the window lists it at row 0. The one stamped
        // three hours ago holds type 1's defaults.
        const tovik::KeyboardCopies store;
        auto older = std::make_unique<tovik::AppState>(state());
        older->resetToDefaults(1);
        older->hwCodes[kCapsSlot] = older->hwCodes[tovik::AppState::slotIndex(1, 0)];
        older->areas[1] = {255, 0, 0};
        const auto now = std::chrono::system_clock::now();
        ASSERT_TRUE(store.save(*older, 1, tovik::CopyReason::KeyWrite, now - 2h).ok);
        auto newer = std::make_unique<tovik::AppState>(state());
        newer->resetToDefaults(1);
        ASSERT_TRUE(store.save(*newer, 1, tovik::CopyReason::BeforeFirstWrite, now - 3h).ok);
    }

    // Matches the action's full text, so a change of wording or language returns null and the
    // caller's ASSERT fails.
    QAction* menuAction(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    // The restore window as the user meets it: the list, then the chosen row's differences and Restore.
    std::optional<tovik::KeyboardCopy> chooseInWindow(CLumarDlg& owner, int row) {
        RestoreWindow restore(state(), app(), &owner);
        restore.show();
        for (int i = 0; i < restore.copyList()->count(); ++i)
            listed.push_back(restore.copyList()->item(i)->text());
        restore.copyList()->setCurrentRow(row);
        shown = restore.differences()->toPlainText();
        if (const char* shots = std::getenv("TOVIK_BACKUPS_SHOTS")) {
            QTest::qWait(100);
            restore.grab().save(QString::fromUtf8(shots) + QStringLiteral("/restore-") +
                                QString::fromStdString(state().language) + QStringLiteral(".png"));
        }
        restore.restoreButton()->click();
        return restore.chosen();
    }

    std::vector<QString> listed;
    QString shown;
};

// For each language: restore row 0 through the menu, check the row labels and both difference
// lines, and answer the write question with 0. Then check that the keyboard got the keys and the
// backlight, that nothing is left unsaved, and that one undo returns the model to the
// configuration taken first.
TEST_F(KeyboardCopiesInTheProgram, RestoreListsTheCopiesLoadsOneUndoablyAndWritesItWhenConfirmed) {
    for (const char* language : {"zh-CN", "en-US"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(openKeyboard(""));
        state().language = language;
        const bool zh = std::string(language) == "zh-CN";
        keepTwoCopies();
        listed.clear();
        messages.clear();
        questions.clear();
        window->hooks.chooseKeyboardCopy = [this](CLumarDlg& owner) { return chooseInWindow(owner, 0); };

        // Taken before the restore and compared with the model after undo.
        const auto before = tovik::Configuration::of(state());
        QMenu* menu = window->commandMenu(); // the window owns it
        QAction* restore =
            menuAction(*menu, zh ? QString::fromUtf8("恢复以前的键盘配置…")
                                 : QStringLiteral("Restore an earlier keyboard configuration…"));
        ASSERT_TRUE(restore);
        answers = {0}; // write it
        restore->trigger();

        ASSERT_EQ(listed.size(), 2u);
        EXPECT_TRUE(
            listed[0].endsWith(zh ? QString::fromUtf8("写入按键后") : QStringLiteral("after a key write")))
            << listed[0].toStdString();
        EXPECT_TRUE(listed[1].endsWith(zh ? QString::fromUtf8("首次写入前")
                                          : QStringLiteral("before the first write")));
        // The diff's words: what the current configuration has, then what the copy has.
        EXPECT_TRUE(shown.contains(zh ? QString::fromUtf8("顶层，Caps Lock (47)：CAPS LOCK → ESC")
                                      : QStringLiteral("top layer, Caps Lock (47): CAPS LOCK → ESC")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(zh ? QString::fromUtf8("背光，Esc (1)：#000000 → #ff0000")
                                      : QStringLiteral("backlight, Esc (1): #000000 → #ff0000")));

        ASSERT_EQ(questions.size(), 1u);
        // The model's Caps Lock slot now holds key 1's code, as in the restored copy.
        EXPECT_EQ(state().hwCodes[kCapsSlot], state().hwCodes[tovik::AppState::slotIndex(1, 0)]);
        EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
        auto keyboard = CurrentVirtualKeyboard();
        EXPECT_FALSE(keyboard->keyRecords(keyboardSlot(kCapsLock, 0)).empty());
        // Key 1's red value is light byte 0, three bytes per key.
        EXPECT_EQ(keyboard->lightArea()[0], 255) << "the backlight went with the keys";
        EXPECT_FALSE(window->hasUnsavedChanges());

        // One step undoes the restore.
        window->undo();
        EXPECT_TRUE(tovik::sameContent(state(), before));
        // The window is dropped and the worker joined before the folder is cleared, so the second
        // pass lists exactly the two copies keepTwoCopies saves.
        window.reset();
        tovik::DeviceGuard::joinWorker();
        std::error_code ignored;
        std::filesystem::remove_all(tovik::KeyboardCopies::defaultFolder(), ignored);
    }
}

// Answering the write question with 1 loads the copy into the model only. The red key 1 is there
// and the window has unsaved changes, while the keyboard logs nothing and no message appears.
TEST_F(KeyboardCopiesInTheProgram, NotWritingLeavesTheCopyLoadedAndTheKeyboardUntouched) {
    ASSERT_TRUE(openKeyboard(""));
    keepTwoCopies();
    window->hooks.chooseKeyboardCopy = [this](CLumarDlg& owner) { return chooseInWindow(owner, 0); };
    auto keyboard = CurrentVirtualKeyboard();
    keyboard->setReportLog(true);
    answers = {1}; // not now
    window->restoreKeyboardCopy();
    EXPECT_EQ(state().areas[1], (tovik::BacklightArea{255, 0, 0}));
    EXPECT_TRUE(window->hasUnsavedChanges());
    EXPECT_TRUE(keyboard->reportLog().empty());
    EXPECT_TRUE(messages.empty());
}

// The menu's check item is bound to the static readBeforeFirstWrite. Turning it off makes the
// write log only written reports, and a fresh commandMenu shows it unchecked.
TEST_F(KeyboardCopiesInTheProgram, TheMenuSettingTurnsTheFirstWriteReadOffAndIsKept) {
    ASSERT_TRUE(openKeyboard(""));
    QMenu* menu = window->commandMenu(); // the window owns it
    QAction* setting = menuAction(*menu, QString::fromUtf8("首次写入前保存键盘原有的设置"));
    ASSERT_TRUE(setting);
    EXPECT_TRUE(setting->isChecked());
    setting->trigger();
    EXPECT_FALSE(CLumarApp::readBeforeFirstWrite());

    auto keyboard = CurrentVirtualKeyboard();
    keyboard->setReportLog(true);
    ASSERT_EQ(window->runTransfer(tovik::TransferMode::WriteKeys), TransferResult::Ok);
    for (const auto& r : keyboard->reportLog())
        EXPECT_TRUE(r.written) << "no read before the write";
    EXPECT_EQ(tovik::KeyboardCopies().list(1).size(), 1u) << "the copy is kept all the same";

    QMenu* again = window->commandMenu();
    EXPECT_FALSE(menuAction(*again, QString::fromUtf8("首次写入前保存键盘原有的设置"))->isChecked());
}

// Runs a progress dialog directly for a first key write, with the read before it turned on.
TEST_F(KeyboardCopiesInTheProgram, TheFirstWriteReadsTheKeyboardAndSaysSoAboveTheBar) {
    ASSERT_TRUE(openKeyboard(""));
    auto keyboard = CurrentVirtualKeyboard();
    keyboard->setReportLog(true);
    CLumarDialogProgress progress(state(), app(), window.get());
    progress.mode = tovik::TransferMode::WriteKeys;
    progress.readBeforeFirstWrite = true;
    progress.waits.afterKeyWrite = 0ms;
    // Between the key read and the backlight read the worker waits until the window has shown the text.
    progress.waits.beforeLightRead = 7ms;
    const QString reading = QString::fromUtf8("首次写入前，正在保存键盘原有的设置…");
    std::atomic<bool> seen{false};
    // Only the 7 ms pause blocks, since no other wait has that value. The worker checks seen every
    // 10 ms for up to 500 rounds, about five seconds, so the reading text stays up until the GUI
    // thread has seen it.
    progress.waits.pause = [&](std::chrono::milliseconds ms) {
        if (ms != 7ms) return;
        for (int i = 0; i < 500 && !seen; ++i)
            std::this_thread::sleep_for(10ms);
    };
    // Fires on the GUI thread during progress.run(), every millisecond. It sets seen once the
    // dialog shows the reading text, and first saves a screenshot if asked to.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen || progress.messageText() != reading) return;
        if (const char* shots = std::getenv("TOVIK_BACKUPS_SHOTS"))
            progress.grab().save(QString::fromUtf8(shots) + QStringLiteral("/first-write-read.png"));
        seen = true;
    });
    poll.start(1);
    ASSERT_EQ(progress.run(), TransferResult::Ok);
    EXPECT_TRUE(progress.copies().readFirst);
    EXPECT_TRUE(seen);
    EXPECT_EQ(progress.messageText(), QString::fromUtf8("数据更新中，请保持键盘连接！"))
        << "back for the write";
    EXPECT_EQ(keyboard->reportLog().front().bytes[2], 0xF2) << "the key read came first";
    // The copy read before the write is the second one listed, at index 1.
    const auto copies = tovik::KeyboardCopies().list(1);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].reason, tovik::CopyReason::BeforeFirstWrite);
}

// XDG_STATE_HOME is pointed at an ordinary file, so no copies folder can be made under it. The
// light write still returns Ok, and the dialog tells once, in the model's language, naming that
// path. The old value is put back at the end.
TEST_F(KeyboardCopiesInTheProgram, AStateFolderThatCannotBeWrittenIsToldAfterASuccessfulTransfer) {
    ASSERT_TRUE(openKeyboard(""));
    const QByteArray home = qgetenv("XDG_STATE_HOME");
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_STATE_HOME", blocked.toUtf8());
    for (const char* language : {"zh-CN", "en-US"}) {
        state().language = language;
        CLumarDialogProgress progress(state(), app(), window.get());
        progress.mode = tovik::TransferMode::WriteLight;
        progress.waits.afterLightTransfer = 0ms;
        std::vector<QString> told;
        progress.tell = [&](QWidget*, const QString& text) { told.push_back(text); };
        EXPECT_EQ(progress.run(), TransferResult::Ok);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].startsWith(std::string(language) == "zh-CN"
                                           ? QString::fromUtf8("无法保存键盘配置的副本：")
                                           : QStringLiteral("No copy of the keyboard's "
                                                            "configuration was kept: ")));
        EXPECT_TRUE(told[0].contains(blocked)) << told[0].toStdString();
    }
    qputenv("XDG_STATE_HOME", home);
}

TEST_F(KeyboardCopiesInTheProgram, AfterAFirmwareDownloadTheWindowOffersTheKeysBack) {
    // The keyboard option makes a firmware download erase it. A key and backlight write fills it
    // first, and every slot's records and the light bytes are kept to compare with after the
    // download and restore.
    ASSERT_TRUE(openKeyboard("wipe-on-flash=1"));
    state().areas[3] = {1, 2, 3};
    state().hwCodes[kCapsSlot] = 41; // ESC
    ASSERT_EQ(window->runTransfer(tovik::TransferMode::WriteKeysAndLight), TransferResult::Ok);
    auto keyboard = CurrentVirtualKeyboard();
    std::vector<std::vector<VirtualKeyboardControl::Payload>> records;
    for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
        records.push_back(keyboard->keyRecords(slot));
    const auto light = keyboard->lightArea();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firmware.hex"));
    QFile hex(path);
    ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
    // A small hex file of two helper-built records for the update dialog to load.
    hex.write((tovik::test::intelHexRecord(0, 0, {1, 2, 3, 4}) + "\r\n" +
               tovik::test::intelHexRecord(1, 0, {}) + "\r\n")
                  .c_str());
    hex.close();

    CLumarDialogFirmwareUpdate firmware(state(), app().device(), app(), window.get());
    std::vector<QString> told;
    std::vector<QString> asked;
    firmware.services.message = [&](QWidget*, const QString& text) { told.push_back(text); };
    firmware.services.chooseFile = [&](QWidget*) { return path; };
    // The restore question is answered with 0. At that moment the Caps Lock slot must be empty,
    // which shows the download erased the keys before the question was asked.
    firmware.services.ask = [&](QWidget*, const QString& text, const QStringList&) {
        asked.push_back(text);
        EXPECT_TRUE(keyboard->keyRecords(keyboardSlot(kCapsLock, 0)).empty())
            << "the download wiped the keys";
        return 0;
    };
    // Restore transfers run with no wait after the key write.
    firmware.services.runTransfer = [&](QWidget* parent, tovik::AppState& job, tovik::TransferMode mode) {
        tovik::TransferWaits quick;
        quick.afterKeyWrite = 0ms;
        return runProgressTransfer(parent, job, app(), mode, quick);
    };
    firmware.show();
    firmware.dispatchCommand(tovik::layout::firmware::kOpen);
    firmware.dispatchCommand(tovik::layout::firmware::kUpdate);
    // Messages arrive while events are processed, so the test waits up to ten seconds for two of
    // them; the last must be OK!.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2; }, 10000));
    EXPECT_EQ(asked, std::vector<QString>{QString::fromUtf8("恢复固件更新前的按键设置？")});
    EXPECT_EQ(told.back(), QStringLiteral("OK!"));
    // Every slot and the light bytes must match what was kept before the download.
    for (int slot = 0; slot < tovik::kKeyboardSlotCount; ++slot)
        EXPECT_EQ(keyboard->keyRecords(slot), records[static_cast<std::size_t>(slot)]) << slot;
    EXPECT_EQ(keyboard->lightArea(), light);
}

} // namespace
