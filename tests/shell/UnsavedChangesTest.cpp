/*
 * Drives the main window through each way a session with edits can end: the Exit command,
 * reject(), an unplugged keyboard and a killed process. For each it checks the question asked,
 * what the answer does and whether the recovery profile is on disk. The UnsavedChanges fixture
 * replaces the key editor with a hook that gives the clicked key a macro of `steps` steps, so each
 * edit() is one undoable change. The fixture's `answers` are button indices used in order, and
 * each entry of `questions` is a question's text followed by its button captions, joined by '|'.
 * Later tests follow the unsaved mark on the write command through write, read, export, import,
 * undo and redo, then check the undo menu's labels and the key tooltips in both languages.
 */
#include <QFile>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>

#include "model/ConfigurationHistory.h"
#include "model/KeyCaptions.h"
#include "shell/KeyTooltip.h"
#include "tests/shell/MainWindowFixture.h"

namespace {

// Button indices in the order the exit question lists them (Export…, Discard, Cancel); `answers`
// holds one per expected question.
constexpr int kExportChoice = 0;
constexpr int kDiscardChoice = 1;
constexpr int kCancelChoice = 2;

// Searches key indices 1 to kKeyCount for a matching keyName and returns 0 when no key has that
// name.
int keyIndexNamed(const char* name) {
    for (int k = 1; k <= tovik::kKeyCount; ++k) {
        if (tovik::keyName(k) == name) return k;
    }
    return 0;
}

// The exit question's text in each language, without the button captions that the recorded
// question adds.
const QString kQuestionZh = QStringLiteral("配置有尚未写入键盘或导出的更改。是否先导出？");
const QString kQuestionEn = QStringLiteral(
    "The configuration has changes that were not written to the keyboard or exported. Export them first?");

// The main window whose key editor gives the clicked key a macro of a few steps.
class UnsavedChanges : public MainWindow {
protected:
    // Starts with no recovery profile, whose removal must report no error, then opens the window
    // and routes the key editor to the hook below.
    bool openEditing() {
        EXPECT_EQ(tovik::recovery::remove(), std::nullopt);
        if (!open()) return false;
        // Stands in for the key editor: it makes the current key's slot on the current layer a
        // macro and fills it with `steps` identical steps. It reads `steps` when the click is
        // handled, so edit() must set it first.
        window->hooks.openKeyEditor = [this](CLumarDlg&) {
            const auto slot = static_cast<std::size_t>(
                tovik::AppState::slotIndex(state().currentKeyId, state().currentLayer));
            state().modes[slot] = static_cast<int32_t>(tovik::AssignKind::Macro);
            state().comboKeys[slot].clear();
            for (int i = 0; i < steps; ++i)
                state().comboKeys[slot].append("A  ↓↓");
        };
        return true;
    }
    void edit(const char* key, int stepCount = 2) {
        // Set before the click, because the editor hook reads it while the click is handled.
        steps = stepCount;
        click(*window, keyPoint(keyIndexNamed(key)));
    }
    int32_t macroSteps(const char* key) {
        // Looks only at the top layer (layer 0) and returns the step count only when the slot's
        // mode value is 3, so a key of any other kind reads as 0.
        const auto slot = static_cast<std::size_t>(tovik::AppState::slotIndex(keyIndexNamed(key), 0));
        return state().modes[slot] == 3 ? static_cast<int32_t>(state().comboKeys[slot].size()) : 0;
    }
    QColor pixelAt(QPoint p) { return shot().pixelColor(p); }
    // The unsaved mark sits in the top-right corner of the write command.
    bool updateMarked() {
        // Samples the pixel 6 px in from the write command's top-right corner and compares it with
        // the mark colour; returns false when no command has that id.
        for (const auto& c : mw::commands()) {
            if (c.id == mw::kWriteKeys)
                return pixelAt({c.rect.right - 6, c.rect.top + 6}) == QColor(255, 140, 0);
        }
        return false;
    }
    // Whether the recovery profile is on disk once the window's writes are done.
    bool recoveryOnDisk() {
        // The recovery profile is written away from the GUI thread, so pending writes are awaited
        // first; with no window it only looks at the file.
        if (window) window->waitForRecovery();
        return tovik::recovery::exists();
    }
    int steps = 2;
};

TEST_F(UnsavedChanges, EachWayOfEndingAsksOnlyWithChangesAndDoesWhatWasChosen) {
    // Without changes nothing is asked.
    ASSERT_TRUE(openEditing());
    // finished fires once the window ends; with no edit, the Exit command closes it without asking
    // anything.
    QSignalSpy quiet(window.get(), &QDialog::finished);
    click(*window, commandPoint(mw::kExit));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(quiet.count(), 1);

    // Exit control: Cancel keeps the program, Discard ends it and drops the recovery profile.
    ASSERT_TRUE(openEditing());
    edit("F2");
    ASSERT_TRUE(window->hasUnsavedChanges());
    // The edit alone puts the recovery profile on disk, before any question is asked.
    ASSERT_TRUE(recoveryOnDisk());
    QSignalSpy finished(window.get(), &QDialog::finished);
    answers = {kCancelChoice};
    // Cancel (index 2) leaves the window open, and finished does not fire.
    click(*window, commandPoint(mw::kExit));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(questions.size(), 1u);
    // Recorded as the question text plus its three button captions, with Cancel last.
    EXPECT_EQ(questions[0], kQuestionZh + QStringLiteral("|导出…|放弃|取消"));
    answers = {kDiscardChoice};
    // Discard ends the window and removes the recovery profile without exporting anything.
    click(*window, commandPoint(mw::kExit));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(recoveryOnDisk());
}

TEST_F(UnsavedChanges, ClosingAsksInTheUsersLanguageAndExportKeepsTheChanges) {
    ASSERT_TRUE(openEditing());
    // The question follows state().language. It is set back to zh-CN after closing, so the window
    // reopened below starts in Chinese.
    state().language = "en-US";
    edit("F3", 4);
    QTemporaryDir dir;
    int dialogCount = 0;
    // Each export asks for a save path. An empty path counts as a cancelled file dialog; the
    // second call returns a real path in the temporary folder.
    window->services.chooseProfilePath = [&](bool save) {
        EXPECT_TRUE(save);
        // The first dialog is cancelled: the question comes again.
        return ++dialogCount == 1 ? QString() : dir.filePath(QStringLiteral("kept.prf"));
    };
    // One Export answer per question: the first export is cancelled, so the question comes again,
    // and the second export writes kept.prf.
    answers = {kExportChoice, kExportChoice};
    QSignalSpy finished(window.get(), &QDialog::finished);
    window->reject(); // what the tray menu's Exit and a window close do
    // Closing ends after the second export: two path dialogs, two questions, and the recovery
    // profile removed because a file now holds the changes.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialogCount, 2);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], kQuestionEn + QStringLiteral("|Export…|Discard|Cancel"));
    EXPECT_FALSE(recoveryOnDisk());
    state().language = "zh-CN";

    // Start again and import: the macro is there.
    ASSERT_TRUE(openEditing());
    // The new window starts without the F3 macro. Only importing kept.prf brings back its 4 steps,
    // and an imported profile counts as saved.
    EXPECT_EQ(macroSteps("F3"), 0);
    // The file the import reads: the one exported above.
    profilePath = dir.filePath(QStringLiteral("kept.prf"));
    click(*window, commandPoint(mw::kImport));
    EXPECT_EQ(macroSteps("F3"), 4);
    EXPECT_FALSE(window->hasUnsavedChanges());
}

TEST_F(UnsavedChanges, EscapeOnTheExitQuestionIsCancel) {
    ASSERT_TRUE(openEditing());
    edit("F2");
    // The question as the program asks it, answered with Escape; if Escape did nothing, Discard.
    window->services.ask = CLumarDlg(state(), app().device(), app()).services.ask;
    QTimer driver;
    int escapes = 0;
    // Fires every 50 ms inside the box's event loop. The first time a modal box is active it sends
    // Escape; any later call means the box is still open, and it clicks Discard so the test cannot
    // hang.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (escapes++ == 0) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("放弃")) button->click();
        }
    });
    driver.start(50);
    QSignalSpy finished(window.get(), &QDialog::finished);
    // Returns only once the box is closed; the timer drives the box meanwhile.
    click(*window, commandPoint(mw::kExit));
    driver.stop();
    // One Escape and no second box means Escape closed the question as Cancel, so the window stays
    // open with its changes.
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->hasUnsavedChanges());
}

TEST_F(UnsavedChanges, RemovalToldThenAskedWithoutCancelAndExportWritesTheProfile) {
    ASSERT_TRUE(openEditing());
    edit("F2");
    QTemporaryDir dir;
    // Where the Export answer's profile is written.
    profilePath = dir.filePath(QStringLiteral("unplugged.prf"));
    answers = {kExportChoice};
    QSignalSpy finished(window.get(), &QDialog::finished);
    // Unplugging the virtual keyboard and telling the window of the device change starts the end:
    // first the disconnect message, then the question.
    CurrentVirtualKeyboard()->setPlugged(false);
    window->onDeviceChange();
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Keyboard is disconnected")});
    ASSERT_EQ(questions.size(), 1u);
    // Only Export and Discard are offered: with the keyboard gone, the window cannot stay.
    EXPECT_EQ(questions[0], kQuestionZh + QStringLiteral("|导出…|放弃"));
    EXPECT_EQ(finished.count(), 1);
    // The exported file holds the changes, so the recovery profile has been removed.
    EXPECT_TRUE(QFile::exists(profilePath));
    EXPECT_FALSE(recoveryOnDisk());

    // Unplugged with nothing changed: the message and the end, no question.
    ASSERT_TRUE(openEditing());
    // The records persist across windows within a test, so they are cleared here to count only
    // this end.
    questions.clear();
    messages.clear();
    CurrentVirtualKeyboard()->setPlugged(false);
    window->onDeviceChange();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(questions.empty());
}

TEST_F(UnsavedChanges, AKilledProgramsChangesAreOfferedOnceAtTheNextStart) {
    ASSERT_TRUE(openEditing());
    edit("F2", 3);
    ASSERT_TRUE(recoveryOnDisk());
    // Destroying the window stands for a killed process: nothing is asked, and the recovery
    // profile is left behind.
    window.reset(); // killed: nothing asked, the recovery profile stays
    EXPECT_TRUE(questions.empty());
    // Clears the in-memory model, so the macro can come back only from the recovery profile.
    state().resetToDefaults();

    answers = {0}; // Restore
    // The new window finds the recovery profile and asks about it once, before the window is used.
    ASSERT_TRUE(open());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("上次程序结束时有尚未保存的配置更改。是否恢复？|恢复|放弃"));
    EXPECT_EQ(macroSteps("F2"), 3);
    EXPECT_TRUE(window->hasUnsavedChanges());
    EXPECT_TRUE(recoveryOnDisk()) << "restored changes are still unsaved";
    window.reset();
    state().resetToDefaults();

    // At the second start, Discard adds one more question, leaves no macro and removes the
    // recovery profile, so the third start below asks nothing.
    answers = {kDiscardChoice};
    ASSERT_TRUE(open());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(macroSteps("F2"), 0);
    EXPECT_FALSE(recoveryOnDisk());
    window.reset();
    ASSERT_TRUE(open());
    EXPECT_EQ(questions.size(), 2u) << "offered once";
}

TEST_F(UnsavedChanges, ARecoveryProfileThatCannotBeKeptOrRemovedIsToldOncePerKind) {
    // A folder in the recovery profile's place can be neither replaced nor removed.
    const std::filesystem::path blocked = tovik::recovery::path();
    struct Unblock {
        std::filesystem::path path;
        ~Unblock() { std::filesystem::remove_all(path); }
    } unblock{blocked};
    ASSERT_TRUE(openEditing());
    // Made only after openEditing, whose removal of the recovery profile must report no error.
    std::filesystem::create_directories(blocked / "inside");
    // Waits for the recovery writer, then runs pending events so the report queued from its thread
    // reaches `messages`; returns the count so far.
    auto toldAfterWriting = [&] {
        window->waitForRecovery();
        QCoreApplication::processEvents(); // the report comes from the writer's thread
        return messages.size();
    };

    edit("F2");
    ASSERT_EQ(toldAfterWriting(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("无法保存尚未保存的更改以备恢复")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("is a folder"))) << messages[0].toStdString();
    edit("F3");
    EXPECT_EQ(toldAfterWriting(), 1u) << "the same failure is told once";

    // Two undos bring back the unedited state, so the window tries to remove the recovery file.
    // That fails in a different way and is told once as a new kind of failure.
    window->undo();
    window->undo();
    ASSERT_FALSE(window->hasUnsavedChanges());
    ASSERT_EQ(toldAfterWriting(), 2u);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("无法删除恢复文件"))) << messages[1].toStdString();

    // Without the folder, the redone edit's profile is written and nothing more is told.
    std::filesystem::remove_all(blocked);
    window->redo();
    EXPECT_EQ(toldAfterWriting(), 2u);
    EXPECT_TRUE(recoveryOnDisk());
}

TEST_F(UnsavedChanges, TheMarkFollowsWriteReadExportImportAndUndo) {
    ASSERT_TRUE(openEditing());
    EXPECT_FALSE(updateMarked());
    TransferResult result = TransferResult::Ok;
    // Each transfer returns the captured `result`, so setting `result` before a click decides
    // whether that write succeeds.
    window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode) { return result; };
    QTemporaryDir dir;
    // The export and the import below both use this one file.
    profilePath = dir.filePath(QStringLiteral("p.prf"));

    edit("F2");
    EXPECT_TRUE(window->hasUnsavedChanges());
    EXPECT_TRUE(updateMarked());
    // Undoing the only edit leaves no unsaved change, clears the mark and removes the recovery
    // profile.
    window->undo();
    EXPECT_FALSE(window->hasUnsavedChanges()) << "an undone edit is no change";
    EXPECT_FALSE(updateMarked());
    EXPECT_FALSE(recoveryOnDisk());
    window->redo();
    EXPECT_TRUE(updateMarked());

    result = TransferResult::Failed;
    click(*window, commandPoint(mw::kWriteKeys));
    EXPECT_TRUE(window->hasUnsavedChanges()) << "a failed write saves nothing";
    result = TransferResult::Ok;
    click(*window, commandPoint(mw::kWriteKeys));
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_FALSE(updateMarked());

    // A profile file holds the changes, the keyboard does not: Update keeps its mark, the exit asks
    // nothing.
    edit("F4");
    // After the export the changes are saved, but not on the keyboard: hasUnsavedChanges is false
    // while the mark stays.
    click(*window, commandPoint(mw::kExport));
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_TRUE(updateMarked());
    edit("F5");
    ASSERT_TRUE(window->hasUnsavedChanges());
    // The import loads p.prf, which holds F4 but not F5, so F5's macro is gone and the state
    // matches the file again.
    click(*window, commandPoint(mw::kImport));
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_TRUE(updateMarked()) << "the imported F4 edit is not on the keyboard";
    EXPECT_EQ(macroSteps("F5"), 0);
    // The import is an undo step of its own; undoing it brings F5 back and makes the state unsaved
    // again.
    window->undo(); // the import
    EXPECT_EQ(macroSteps("F5"), 2);
    EXPECT_TRUE(window->hasUnsavedChanges());

    // Reading the keyboard makes the model equal to the keyboard, so the unsaved flag, the mark
    // and the recovery profile all clear.
    window->dispatchCommand(mw::kReadKeyboard);
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_FALSE(updateMarked());
    EXPECT_FALSE(recoveryOnDisk());
}

TEST_F(UnsavedChanges, UndoThreeEditsRedoOneAndTheMenuSaysWhat) {
    ASSERT_TRUE(openEditing());
    edit("F2", 1);
    edit("F3", 2);
    edit("F4", 3);
    // Default settings is one undo step; here it clears F4's macro.
    click(*window, commandPoint(mw::kDefault));
    EXPECT_EQ(macroSteps("F4"), 0);

    // Opens the context menu with a synthetic event at a point in the window. It collects the
    // action texts of each menu that became visible, closes that menu, and keeps the entries after
    // the first five.
    auto menuTexts = [&]() {
        const QPoint at(100, 500);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
        QApplication::sendEvent(window.get(), &event);
        QStringList texts;
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            if (!menu->isVisible()) continue;
            for (QAction* action : menu->actions())
                texts << action->text();
            menu->close();
        }
        return texts.mid(5); // after the keyboard's commands and the separator
    };
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("撤销：默认设置"), QStringLiteral("重做")}));
    window->activateWindow();
    // Shortcuts reach only the active window, so the window must be active before Ctrl+Z.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(macroSteps("F4"), 3);
    // Each label names the step it would undo or redo: after one undo, Undo names the F4 macro and
    // Redo names the default settings.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("撤销：F4 宏"), QStringLiteral("重做：默认设置")}));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(macroSteps("F4"), 0);
    EXPECT_EQ(macroSteps("F3"), 0);
    EXPECT_EQ(macroSteps("F2"), 1);
    // The Language command switches to English and the labels follow; the language is set back to
    // zh-CN at the end of this part.
    click(*window, commandPoint(mw::kLanguage));
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("Undo: F2 macro"), QStringLiteral("Redo: F3 macro")}));
    // Ctrl+Shift+Z and Ctrl+Y each redo one step: F3 first, then F4.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(macroSteps("F3"), 2);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(macroSteps("F4"), 3);
    state().language = "zh-CN";

    // The backlight editor's Confirm and a read are steps too; a closed editor that changed nothing is none.
    window->hooks.openBacklightEditor = [](CLumarDlg&) { state().areas[5].Green = 99; };
    window->dispatchCommand(mw::kBacklight);
    EXPECT_EQ(menuTexts().front(), QStringLiteral("撤销：背光"));
    window->undo();
    EXPECT_EQ(state().areas[5].Green, 0);
    // An editor that changes nothing adds no step, so the undo count stays at `before`.
    const auto before = window->history().undoCount();
    window->hooks.openBacklightEditor = [](CLumarDlg&) {};
    window->dispatchCommand(mw::kBacklight);
    EXPECT_EQ(window->history().undoCount(), before);
    // A read that changes a slot is a step, labelled with the read.
    window->hooks.runTransfer = [](CLumarDlg&, tovik::TransferMode) {
        state().modes[10] = 0;
        return TransferResult::Ok;
    };
    window->dispatchCommand(mw::kReadKeyboard);
    EXPECT_EQ(menuTexts().front(), QStringLiteral("撤销：读取键盘"));
}

TEST_F(UnsavedChanges, TooltipsSayWhatEachKeyDoesInBothLanguages) {
    ASSERT_TRUE(openEditing());
    const int f2 = keyIndexNamed("F2");
    // The top-layer slot of F2, which each case below overwrites in turn.
    const auto slot = static_cast<std::size_t>(tovik::AppState::slotIndex(f2, 0));
    tovik::ViewList emulation;
    for (const char* k : {"A", "B"})
        emulation.append(k);
    // Two keys 45 ms apart give the expected A → B text with the interval.
    emulation.Delay = 45;
    struct Case {
        tovik::AssignKind kind;
        int32_t hw;
        tovik::ViewList list;
        const char* zh;
        const char* en;
    };
    // Each case sets the slot's kind, hardware code and key list. It expects a header with the key
    // name and layer, then the description on the next line, in each language.
    const Case cases[] = {
        {tovik::AssignKind::NotSet, 0, {}, "未设置", "Not set"},
        {tovik::AssignKind::Single, 43, {}, "A", "A"},
        {tovik::AssignKind::Emulation, 0, emulation, "模拟击键：A → B，间隔45毫秒",
         "Emulation: A → B, 45 ms apart"},
        {tovik::AssignKind::Multimedia, 112, {}, "静音", "Mute"},
        {tovik::AssignKind::Mouse, 199, {}, "左键双击", "Left Double Click"},
        {tovik::AssignKind::Function, 156, {}, "Fn键", "Fn Key"},
        {tovik::AssignKind::Power, 75, {}, "唤醒", "Wake"},
    };
    for (const auto& c : cases) {
        state().modes[slot] = static_cast<int32_t>(c.kind);
        state().hwCodes[slot] = c.hw;
        state().comboKeys[slot] = c.list;
        EXPECT_EQ(keyTooltipText(state(), f2, 0, "zh-CN"),
                  QStringLiteral("F2 · 顶层\n") + QString::fromUtf8(c.zh));
        EXPECT_EQ(keyTooltipText(state(), f2, 0, "en-US"),
                  QStringLiteral("F2 · Top layer\n") + QString::fromUtf8(c.en));
    }
    // The hovered key's tooltip follows the shown layer; a command has none.
    edit("F2", 2);
    // The Layer command shows the Fn layer, and the first line of the tooltip names it.
    click(*window, commandPoint(mw::kLayer));
    EXPECT_EQ(window->keyTooltip(f2).section(u'\n', 0, 0), QStringLiteral("F2 · Fn层"));
    // A tooltip event over the key must show exactly the text keyTooltip gives.
    QHelpEvent hover(QEvent::ToolTip, keyPoint(f2), window->mapToGlobal(keyPoint(f2)));
    QApplication::sendEvent(window.get(), &hover);
    EXPECT_EQ(QToolTip::text(), window->keyTooltip(f2));
    QHelpEvent offKey(QEvent::ToolTip, commandPoint(mw::kExport),
                      window->mapToGlobal(commandPoint(mw::kExport)));
    QApplication::sendEvent(window.get(), &offKey);
    // Hiding may take a moment, so this waits up to 50 times 20 ms (1 s) for the tooltip to go.
    for (int i = 0; i < 50 && QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
