/*
 * Builds a fresh menu on each call: commands that dispatch to the window, a checkable action for
 * the first-write setting, and undo and redo labelled from the window's history. Labels, the check
 * mark and the enabled states are taken when the menu is built, so an open menu does not follow
 * later changes. Each action uses the window as its context object, so its lambda runs only while
 * the window exists.
 */
#include "shell/CommandMenu.h"

#include <QMenu>

#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"

namespace mw = tovik::layout::main_window;

namespace {

// "Undo: F2 macro", or just "Undo" when there is no step.
QString stepText(const CLumarDlg& window, const char* zh, const char* en,
                 const tovik::ConfigurationChange* step) {
    // Chinese joins the name and the step with a full-width colon and English with ": ", giving
    // for example "Undo: F2 macro".
    const QString name = window.text(zh, en);
    return step ? name + window.text("：", ": ") + QString::fromStdString(step->text(window.language()))
                : name;
}

} // namespace

QMenu* commandMenu(CLumarDlg& window) {
    auto* menu = new QMenu(&window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* read = menu->addAction(window.text("读取键盘设置", "Read keyboard settings"), &window,
                                    [&window] { window.dispatchCommand(mw::kReadKeyboard); });
    read->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QAction* firmware = menu->addAction(window.text("固件升级", "Firmware update"), &window,
                                        [&window] { window.dispatchCommand(mw::kFirmware); });
    firmware->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    menu->addAction(window.text("恢复以前的键盘配置…", "Restore an earlier keyboard configuration…"), &window,
                    [&window] { window.restoreKeyboardCopy(); });
    QAction* firstRead = menu->addAction(
        window.text("首次写入前保存键盘原有的设置", "Keep what the keyboard holds before the first write"),
        &window, [](bool on) { CLumarApp::setReadBeforeFirstWrite(on); });
    firstRead->setCheckable(true);
    // The check mark shows the stored setting as it was when this menu was built.
    firstRead->setChecked(CLumarApp::readBeforeFirstWrite());
    menu->addSeparator();

    const tovik::ConfigurationHistory& history = window.history();
    QAction* undo = menu->addAction(stepText(window, "撤销", "Undo", history.nextUndo()), &window,
                                    [&window] { window.undo(); });
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With no step the action is disabled, and stepText has already left the bare name.
    undo->setEnabled(history.nextUndo() != nullptr);
    QAction* redo = menu->addAction(stepText(window, "重做", "Redo", history.nextRedo()), &window,
                                    [&window] { window.redo(); });
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redo->setEnabled(history.nextRedo() != nullptr);
    return menu;
}
