/*
 * Drives the main window through its MainWindow fixture the way a user would, with clicks at
 * command and key points, keyboard shortcuts, context-menu events and device-change notices. Each
 * test then checks the application state, control captions and flags, and what the fixture
 * records: messages, questions, opened addresses and file dialogs. Tests replace the window's
 * hooks and services with lambdas that count or log their calls, so no real editor, dialog or
 * transfer runs. Tests that switch to en-US set zh-CN back before they end. The last test checks
 * the open-failure texts without a window.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "shell/OpenFailureText.h"
#include "tests/shell/MainWindowFixture.h"

namespace {

// A fresh window is device type 1 on layer 0, and its modes and hardware codes must equal those of
// an AppState built on its own.
TEST_F(MainWindow, StartsInChineseOnTheTopLayerWithTheKeyboardsDefaults) {
    ASSERT_TRUE(open());
    EXPECT_EQ(state().deviceType, 1);
    EXPECT_EQ(state().currentLayer, 0);
    EXPECT_EQ(window->size(), QSize(mw::kSize.width, mw::kSize.height));
    EXPECT_EQ(caption(70), QStringLiteral("导出配置"));
    EXPECT_EQ(caption(80), QStringLiteral("软件版本：1.0"));
    // On the top layer control 75 (the Fn-layer caption) shows and 76 does not; the layer test
    // shows the two trading places.
    EXPECT_TRUE(window->control(75).textVisible);
    EXPECT_FALSE(window->control(76).textVisible);
    // A separate AppState, with tables built and reset to device type 1, supplies the expected
    // defaults.
    tovik::AppState defaults;
    defaults.buildKeyTables();
    defaults.resetToDefaults(1);
    EXPECT_EQ(state().modes, defaults.modes);
    EXPECT_EQ(state().hwCodes, defaults.hwCodes);
    // Every key has its control: id 99 + key index, tag the key index.
    for (int k = 1; k <= mw::kKeyCount; ++k)
        EXPECT_EQ(window->control(99 + k).tag, k);
}

// A key's mark comes from its mode on the layer being shown, and a positive mode marks it, as the
// check on key 31 shows.
TEST_F(MainWindow, KeyMarksFollowTheShownLayerAndLayerSwitchTogglesItsCaptions) {
    ASSERT_TRUE(open());
    // Key 30 is unassigned on layer 0 and assigned on layer 1, so its mark must flip with each
    // layer switch.
    mode(30, 0) = 0;
    mode(30, 1) = 1;
    EXPECT_FALSE(drawnMarked(30));
    EXPECT_TRUE(drawnMarked(31) == (mode(31, 0) > 0));

    // The layer command toggles between layers 0 and 1 and stays selected while layer 1 is shown.
    click(*window, commandPoint(mw::kLayer));
    EXPECT_EQ(state().currentLayer, 1);
    EXPECT_TRUE(window->control(mw::kLayer).selected);
    EXPECT_FALSE(window->control(75).textVisible);
    EXPECT_TRUE(window->control(76).textVisible);
    EXPECT_TRUE(drawnMarked(30));

    click(*window, commandPoint(mw::kLayer));
    EXPECT_EQ(state().currentLayer, 0);
    EXPECT_FALSE(window->control(mw::kLayer).selected);
    EXPECT_TRUE(window->control(75).textVisible);
    EXPECT_EQ(caption(75), QStringLiteral("Fn层"));
    EXPECT_FALSE(drawnMarked(30));
}

// The language command toggles between zh-CN and en-US; under English it is selected, and control
// 65 names the other language.
TEST_F(MainWindow, LanguageSwitchChangesEveryCaptionAndComesBack) {
    ASSERT_TRUE(open());
    click(*window, commandPoint(mw::kLanguage));
    EXPECT_EQ(state().language, "en-US");
    EXPECT_TRUE(window->control(mw::kLanguage).selected);
    EXPECT_EQ(caption(65), QStringLiteral("简体中文"));
    EXPECT_EQ(caption(73), QStringLiteral("Update"));
    EXPECT_EQ(caption(80), QStringLiteral("Software Version:1.0"));
    // Switching layer under English shows the layer captions are translated too, and switching
    // language back shows the Chinese form of the same caption.
    click(*window, commandPoint(mw::kLayer));
    EXPECT_EQ(caption(76), QStringLiteral("TopLayer"));

    click(*window, commandPoint(mw::kLanguage));
    EXPECT_EQ(state().language, "zh-CN");
    EXPECT_FALSE(window->control(mw::kLanguage).selected);
    EXPECT_EQ(caption(76), QStringLiteral("顶层"));
}

TEST_F(MainWindow, ClickingAKeyOpensTheEditorOnThatKeyAndTheMarkFollowsItsNewMode) {
    ASSERT_TRUE(open());
    click(*window, commandPoint(mw::kLayer));
    std::vector<std::pair<int, int>> edits;
    // The hook records the key and layer the window made current before opening the editor, then
    // sets that slot's mode to 3, as an edit would.
    window->hooks.openKeyEditor = [&](CLumarDlg&) {
        edits.emplace_back(state().currentKeyId, state().currentLayer);
        mode(state().currentKeyId, state().currentLayer) = 3;
    };
    // Starting unassigned means a mark after the click can only come from the editor's change.
    mode(62, 1) = 0;
    click(*window, keyPoint(62));
    EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{62, 1}}));
    EXPECT_TRUE(drawnMarked(62));
}

TEST_F(MainWindow, DefaultRestoresTheKeyboardsLayout) {
    ASSERT_TRUE(open());
    // Snapshots taken right after opening are the keyboard's defaults; one mode and one hardware
    // code are then changed.
    const auto defaults = state().modes;
    const auto codes = state().hwCodes;
    mode(5, 0) = 0;
    state().hwCodes[10] = 77;
    click(*window, commandPoint(mw::kDefault));
    EXPECT_EQ(state().modes, defaults);
    EXPECT_EQ(state().hwCodes, codes);
}

TEST_F(MainWindow, ExportThenImportBringsTheConfigurationBack) {
    // Export writes to profilePath, the default command changes the tables, and import must bring
    // back both tables exactly, with no message.
    ASSERT_TRUE(open());
    QTemporaryDir dir;
    profilePath = dir.filePath(QStringLiteral("mine.prf"));
    mode(12, 1) = 0;
    state().hwCodes[40] = 21;
    const auto modes = state().modes;
    const auto codes = state().hwCodes;
    click(*window, commandPoint(mw::kExport));
    ASSERT_TRUE(QFile::exists(profilePath));
    click(*window, commandPoint(mw::kDefault));
    // Guards the round trip: if default had left hwCodes as edited, the import check would prove
    // nothing.
    ASSERT_NE(state().hwCodes, codes);
    click(*window, commandPoint(mw::kImport));
    // One entry per file dialog, in order: the export's, then the import's.
    EXPECT_EQ(dialogs, (std::vector<bool>{true, false}));
    EXPECT_EQ(state().modes, modes);
    EXPECT_EQ(state().hwCodes, codes);
    EXPECT_TRUE(messages.empty());

    // A cancelled dialog changes nothing.
    profilePath.clear();
    // 2 differs from the value imported above, so an unchanged 2 afterwards shows the import did
    // nothing.
    mode(12, 1) = 2;
    click(*window, commandPoint(mw::kImport));
    EXPECT_EQ(mode(12, 1), 2);
    EXPECT_TRUE(messages.empty());
}

// An unreadable file is refused with one Chinese message and no change to the modes; then, under
// English, a path into missing folders makes export fail with an English message naming the file.
TEST_F(MainWindow, ProfileFailuresAreReportedInTheCurrentLanguageAndChangeNothing) {
    ASSERT_TRUE(open());
    QTemporaryDir dir;
    profilePath = dir.filePath(QStringLiteral("broken.prf"));
    QFile broken(profilePath);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<not a profile");
    broken.close();
    mode(3, 0) = 0;
    const auto modes = state().modes;
    click(*window, commandPoint(mw::kImport));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("无法读取配置文件："))) << messages[0].toStdString();
    EXPECT_EQ(state().modes, modes);

    // Switching language before the export shows a failure is worded in the language current when
    // it happens.
    click(*window, commandPoint(mw::kLanguage));
    profilePath = dir.filePath(QStringLiteral("no/such/folder/out.prf"));
    click(*window, commandPoint(mw::kExport));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Cannot save the profile: ")))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("out.prf")));
}

TEST_F(MainWindow, ImportOfAFaultyProfileAsksBeforeReplacingInTheCurrentLanguage) {
    ASSERT_TRUE(open());
    QTemporaryDir dir;
    profilePath = dir.filePath(QStringLiteral("faulty.prf"));
    // Starts from a real export so only the one tag edited below is wrong.
    click(*window, commandPoint(mw::kExport));
    QFile file(profilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    // Renaming the closing tag leaves the file partly readable; the question must quote the
    // mismatched tag.
    text.replace("</CurrentSettings>", "</Current>");
    // Empties the file before the edited text is written back through the same handle.
    file.resize(0);
    file.write(text);
    file.close();
    // Default gives a configuration the partial import would differ from.
    click(*window, commandPoint(mw::kDefault));
    const auto modes = state().modes;

    // Cancel keeps the configuration; the question names the fault in the window's language.
    answers = {1};
    click(*window, commandPoint(mw::kImport));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("配置文件有无法读取的部分：")))
        << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("</Current>"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("|替换|取消"))) << questions[0].toStdString();
    EXPECT_EQ(state().modes, modes);

    click(*window, commandPoint(mw::kLanguage));
    // Answer 0, the first label, replaces the configuration with the part that could be read.
    answers = {0};
    click(*window, commandPoint(mw::kImport));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Part of the profile cannot be read:")));
    EXPECT_NE(state().modes, modes) << "what could be read replaced the configuration";
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, WebLinkOpensTheAddressAndTheVersionTextDragsTheWindow) {
    ASSERT_TRUE(open());
    // The web-link command hands kWebAddress to the URL opener the fixture records in opened.
    click(*window, commandPoint(mw::kWebLink));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(mw::kWebAddress)));
    // The version text near the window's bottom counts as caption, so pressing there drags the
    // window.
    EXPECT_EQ(window->hoverHitTest(window->mapToGlobal(QPoint(100, 550))), SkinWindow::Zone::Caption);
    // A caption lying on its command is clicked through to the command.
    EXPECT_EQ(window->clickHitTest({390, 60}), mw::kExport);
}

TEST_F(MainWindow, WithoutABrowserTheAddressIsTold) {
    ASSERT_TRUE(open());
    // Still records the attempt but reports failure, as a system without a browser would.
    window->services.openUrl = [this](const QUrl& url) {
        opened.push_back(url);
        return false;
    };
    state().language = "en-US";
    click(*window, commandPoint(mw::kWebLink));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("Cannot open a web browser. Please visit:\n") +
                                              QString::fromLatin1(mw::kWebAddress)}));
    // Set back to zh-CN, the language the other tests start from.
    state().language = "zh-CN";
}

TEST_F(MainWindow, TransfersShowTheirEndAndNothingRunsWithoutAProgressWindow) {
    ASSERT_TRUE(open());
    // With no transfer hook the write command must neither run nor report anything.
    window->hooks.runTransfer = nullptr;
    click(*window, commandPoint(mw::kWriteKeys));
    EXPECT_TRUE(messages.empty()); // never an "OK!" for a transfer that did not run

    struct Case {
        TransferResult result;
        const char* language;
        const char* shown; // nullptr: nothing
    };
    const Case cases[] = {
        {TransferResult::Ok, "zh-CN", "OK!"},
        {TransferResult::Cancelled, "zh-CN", nullptr},
        {TransferResult::Failed, "zh-CN", "操作失败，请检查键盘连接！"},
        {TransferResult::Failed, "en-US", "Transfer failed. Please check the keyboard connection!"},
        {TransferResult::Busy, "zh-CN", "键盘正忙，请稍候再试。"},
        {TransferResult::Busy, "en-US", "The keyboard is busy. Please try again shortly."},
    };
    std::vector<tovik::TransferMode> modes;
    for (const auto& c : cases) {
        state().language = c.language;
        messages.clear();
        // The hook is replaced before every click, so each click returns its own case's result and
        // logs the mode it was asked for.
        window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode mode) {
            modes.push_back(mode);
            return c.result;
        };
        click(*window, commandPoint(mw::kWriteKeys));
        if (c.shown) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], QString::fromUtf8(c.shown));
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    // Every click asked for WriteKeys, once per case.
    EXPECT_EQ(modes, std::vector<tovik::TransferMode>(std::size(cases), tovik::TransferMode::WriteKeys));
}

TEST_F(MainWindow, AKeyTheKeyboardCannotTakeIsNamedAndNothingIsSent) {
    ASSERT_TRUE(open());
    // slotIndex gives key 5 on layer 0 its index in the per-slot tables modes and comboKeys.
    const int32_t slot = tovik::AppState::slotIndex(5, 0);
    // A one-step macro with play mode 3, which the expected messages call invalid, must stop the
    // write before any transfer.
    state().modes[slot] = static_cast<int32_t>(tovik::AssignKind::Macro);
    state().comboKeys[slot].append("A");
    state().comboKeys[slot].PlayMode = 3;
    // Entry 4 of keys() holds the name the message gives key 5.
    const QString key = QString::fromUtf8(mw::keys()[4].name);
    int transfers = 0;
    // Counts any transfer that starts; it must stay at 0 in both languages.
    window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode) {
        ++transfers;
        return TransferResult::Failed;
    };
    struct Case {
        const char* language;
        QString shown;
    };
    const Case cases[] = {
        {"zh-CN",
         QStringLiteral("无法写入键盘：顶层的“%1”键的宏播放方式 3 无效。\n未发送任何设置，键盘保留原有设置。")
             .arg(key)},
        {"en-US",
         QStringLiteral("Cannot write to the keyboard: the %1 key on the top layer has a macro with the "
                        "unknown play mode 3.\nNothing was sent; the keyboard keeps its settings.")
             .arg(key)},
    };
    for (const auto& c : cases) {
        state().language = c.language;
        messages.clear();
        click(*window, commandPoint(mw::kWriteKeys));
        EXPECT_EQ(messages, std::vector<QString>{c.shown});
    }
    EXPECT_EQ(transfers, 0);
    // Resets the play mode so the invalid macro does not outlast this test.
    state().comboKeys[slot].PlayMode = 0;
}

TEST_F(MainWindow, ReadAndFirmwareCommandsAreReachedByShortcutAndMenu) {
    ASSERT_TRUE(open());
    std::vector<tovik::TransferMode> modes;
    int firmware = 0;
    // Only ReadKeysAndLight is expected here; the firmware hook counts its own openings.
    window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode mode) {
        modes.push_back(mode);
        return TransferResult::Ok;
    };
    window->hooks.openFirmwareDialog = [&](CLumarDlg&) { ++firmware; };
    // The window must be the active one before the shortcuts can reach it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Ctrl+R runs the read transfer and Ctrl+U opens the firmware dialog.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(modes, std::vector<tovik::TransferMode>{tovik::TransferMode::ReadKeysAndLight});
    EXPECT_EQ(firmware, 1);
    // The Ok read transfer gives the one OK!; opening the firmware dialog adds no message.
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
}

TEST_F(MainWindow, RightClickOffersTheReadAndFirmwareCommandsInTheCurrentLanguage) {
    ASSERT_TRUE(open());
    std::vector<tovik::TransferMode> modes;
    window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode mode) {
        modes.push_back(mode);
        return TransferResult::Cancelled;
    };
    // Sends a context-menu event at a fixed point, collects the texts of the visible menus, then
    // triggers the first entry and closes the menu, so each call also runs one read transfer.
    auto menuTexts = [&]() {
        const QPoint at(100, 500);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
        QApplication::sendEvent(window.get(), &event);
        QStringList texts;
        QMenu* shown = nullptr;
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            if (!menu->isVisible()) continue;
            shown = menu;
            for (QAction* action : menu->actions())
                texts << action->text();
        }
        if (shown) {
            shown->actions().front()->trigger();
            shown->close();
        }
        return texts;
    };
    // The empty string is the separator between the restore items and undo and redo.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("读取键盘设置"), QStringLiteral("固件升级"),
                                        QStringLiteral("恢复以前的键盘配置…"),
                                        QStringLiteral("首次写入前保存键盘原有的设置"), QString(),
                                        QStringLiteral("撤销"), QStringLiteral("重做")}));
    click(*window, commandPoint(mw::kLanguage));
    EXPECT_EQ(menuTexts(),
              (QStringList{QStringLiteral("Read keyboard settings"), QStringLiteral("Firmware update"),
                           QStringLiteral("Restore an earlier keyboard configuration…"),
                           QStringLiteral("Keep what the keyboard holds before the first write"), QString(),
                           QStringLiteral("Undo"), QStringLiteral("Redo")}));
    // Two calls triggered the read entry twice; Cancelled results show no message.
    EXPECT_EQ(modes, std::vector<tovik::TransferMode>(2, tovik::TransferMode::ReadKeysAndLight));
}

TEST_F(MainWindow, BacklightControlExistsOnlyForKeyboardTypesOneAndThree) {
    struct Case {
        const char* options;
        int type;
        bool backlight;
    };
    // The option string picks the virtual keyboard's product id, which fixes the device type
    // checked below.
    const Case cases[] = {{"pid=4011", 1, true},
                          {"pid=4021", 2, false},
                          {"pid=4050", 3, true},
                          {"pid=4051", 4, false},
                          {"pid=4052", 5, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(open(c.options)) << c.options;
        EXPECT_EQ(state().deviceType, c.type);
        int opened = 0;
        window->hooks.openBacklightEditor = [&](CLumarDlg&) { ++opened; };
        // Only types 1 and 3 reach the backlight editor; for the others the click opens nothing.
        click(*window, commandPoint(mw::kBacklight));
        EXPECT_EQ(opened, c.backlight ? 1 : 0) << c.options;
        // The control looked up for kBacklight carries that id only where the backlight command
        // exists.
        EXPECT_EQ(window->control(mw::kBacklight).id == mw::kBacklight, c.backlight);
        EXPECT_EQ(caption(74), QStringLiteral("背光设置")); // the caption stays either way
        // Later controls keep their ids and places.
        EXPECT_EQ(window->clickHitTest(commandPoint(mw::kLayer)), mw::kLayer);
        // The window is destroyed before the next case opens one with other options.
        window.reset();
    }
}

TEST_F(MainWindow, MissingKeyboardAtStartEndsTheProgram) {
    std::string error;
    ASSERT_TRUE(SelectVirtualKeyboard("", error));
    // A keyboard selected but unplugged makes open fail and show the disconnect message, with its
    // exclamation mark.
    CurrentVirtualKeyboard()->setPlugged(false);
    EXPECT_FALSE(open(nullptr));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Keyboard is disconnected!")});
}

TEST_F(MainWindow, UnplugEndsTheProgramOtherDeviceChangesDoNot) {
    ASSERT_TRUE(open());
    QSignalSpy finished(window.get(), &QDialog::finished);
    // A notice while the keyboard is still plugged must show nothing and keep the window open.
    window->onDeviceChange(); // some other device came or went
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(finished.count(), 0);

    CurrentVirtualKeyboard()->setPlugged(false);
    // Lets any notice queued by the unplug run first, so the explicit second notice checks that
    // one removal gives one message and one finish.
    QCoreApplication::processEvents();
    window->onDeviceChange(); // a second notice of the same removal
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Keyboard is disconnected")});
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(MainWindow, AWindowWhoseTransferTheUnplugCutLeavesTheOneMessageToTheMainWindow) {
    // The backlight editor or the firmware window closes silently when the keyboard goes under its
    // transfer; the main window then tells it once, in the user's language, and the program ends.
    for (const int command : {mw::kBacklight, mw::kFirmware}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(open());
        state().language = "en-US";
        messages.clear();
        // The hook unplugs the keyboard and sets transferCutByRemoval, as a transfer broken by
        // removal would, while showing nothing itself.
        auto cut = [](CLumarDlg&) {
            CurrentVirtualKeyboard()->setPlugged(false);
            state().transferCutByRemoval = true;
        };
        window->hooks.openBacklightEditor = cut;
        window->hooks.openFirmwareDialog = cut;
        QSignalSpy finished(window.get(), &QDialog::finished);
        // dispatchCommand runs the command directly, without a click.
        window->dispatchCommand(command);
        QCoreApplication::processEvents();
        window->onDeviceChange(); // the platform's notice of the same removal
        // The disconnect text gains a line about the unfinished transfer, which the plain unplug
        // in the previous test does not show.
        EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                                "Keyboard is disconnected\nThe transfer did not finish; the keyboard may "
                                "hold part of it.")});
        EXPECT_EQ(finished.count(), 1);
        state().language = "zh-CN";
    }
}

// Without a tray, minimise leaves the window visible but minimised; with one it hides the window
// behind an icon that a double-click hides again as the window returns.
TEST_F(MainWindow, MinimiseGoesToTheTrayOrToTheTaskBarWithoutOne) {
    ASSERT_TRUE(open());
    trayAvailable = false;
    click(*window, commandPoint(mw::kMinimise));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());

    window->showNormal();
    trayAvailable = true;
    click(*window, commandPoint(mw::kMinimise));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->trayIcon()->isVisible());
    EXPECT_EQ(window->trayIcon()->toolTip(), QStringLiteral("Tovik"));
    emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->trayIcon()->isVisible());

    QSignalSpy finished(window.get(), &QDialog::finished);
    // Exit finishes the dialog once and hides the window.
    click(*window, commandPoint(mw::kExit));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST(MainWindowTexts, PresentButUnopenableKeyboardIsToldApart) {
    // openFailureText tells a missing keyboard from one that is present but cannot be opened;
    // permission denied gets both a Chinese and an English text naming the udev rule.
    EXPECT_EQ(openFailureText(tovik::hwi::OpenError::NotFound), QStringLiteral("Keyboard is disconnected!"));
    const QString denied = openFailureText(tovik::hwi::OpenError::PermissionDenied);
    EXPECT_TRUE(
        denied.contains(QStringLiteral("无法打开键盘：没有访问权限。请安装 udev 规则后重新插入键盘。")));
    EXPECT_TRUE(
        denied.contains(QStringLiteral("The keyboard was found but cannot be opened: permission denied. "
                                       "Install the udev rule and plug the keyboard in again.")));
    EXPECT_TRUE(openFailureText(tovik::hwi::OpenError::Busy).contains(QStringLiteral("another program")));
}

} // namespace
