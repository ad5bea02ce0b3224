/*
 * Holds the main window's questions about changes that are neither written nor exported.
 * confirmEnd asks before the program ends and repeats until an export succeeds, the user discards,
 * or the question is left. offerRecovery reads a recovery profile left by an earlier run and
 * removes the file whatever the answer. Only after that does it hand the bytes to the document.
 * recoveryFailureText builds the message for a recovery profile that could not be kept or removed.
 */
#include "shell/UnsavedChanges.h"

#include <QStringList>
#include <string>
#include <utility>

#include "shell/LumarDlg.h"
#include "shell/ProfileDialogs.h"

bool confirmEnd(CLumarDlg& window, bool cancellable) {
    tovik::Document& document = window.document();
    if (!document.hasUnsavedChanges()) return true;
    QStringList buttons{window.text("导出…", "Export…"), window.text("放弃", "Discard")};
    if (cancellable) buttons << window.text("取消", "Cancel");
    const QString question =
        window.text("配置有尚未写入键盘或导出的更改。是否先导出？",
                    "The configuration has changes that were not written to the keyboard "
                    "or exported. Export them first?");
    // Choice 0 is Export and 1 is Discard. Any other value, the Cancel button or a closed
    // question, leaves the loop with false when cancellable and with true when the end cannot be
    // refused.
    for (;;) {
        // A hidden window cannot parent the question, so it then appears without one.
        const int choice = window.services.ask(window.isVisible() ? &window : nullptr, question, buttons);
        if (choice == 1) {
            // Discarding drops the document's recovery before the end is allowed, not only the
            // changes.
            document.discardRecovery();
            return true;
        }
        if (choice == 0) {
            // A cancelled dialog or a file that was not written asks again.
            if (exportProfileDialog(window)) return true;
            continue;
        }
        // Closing the question of a removal cannot keep the program: the changes stay recoverable.
        return !cancellable;
    }
}

void offerRecovery(CLumarDlg& window) {
    if (!tovik::recovery::exists()) return;
    const int choice = window.services.ask(
        nullptr,
        window.text(
            "上次程序结束时有尚未保存的配置更改。是否恢复？",
            "The configuration had changes that were not saved when the program last ended. Restore them?"),
        {window.text("恢复", "Restore"), window.text("放弃", "Discard")});
    std::string kept;
    tovik::ProfileResult restored;
    // The profile is read only for Restore, and before the removal below, so its bytes survive the
    // file's removal.
    if (choice == 0) restored = tovik::recovery::read(kept);
    // Offered once: the file goes whatever the answer; restored changes are unsaved and kept anew.
    if (const auto left = tovik::recovery::remove())
        window.services.message(nullptr, recoveryFailureText(window, {false, *left}));
    // A failed removal is told with keeping set to false even when the user went on to restore.
    if (choice != 0) return;
    // A failed read skips restoreRecovered and shows its own reason. A read that succeeded can
    // still fail inside restoreRecovered, and that reason is shown the same way.
    if (restored) restored = window.document().restoreRecovered(std::move(kept));
    if (!restored)
        window.services.message(nullptr,
                                window.text("无法恢复上次的更改：", "The changes cannot be restored: ") +
                                    QString::fromStdString(restored.reason));
}

// keeping selects the lead sentence: true for a profile that could not be written, false for one
// that could not be removed. The reason follows after the newline.
QString recoveryFailureText(const SkinWindow& window, const tovik::RecoveryWriter::Failure& failure) {
    const QString lead =
        failure.keeping
            ? window.text("无法保存尚未保存的更改以备恢复：程序意外结束时这些更改会丢失。\n",
                          "The unsaved changes cannot be kept for recovery: should the program end "
                          "unexpectedly, they are lost.\n")
            : window.text("无法删除恢复文件：下次启动时可能会提供已经保存过的更改。\n",
                          "The recovery profile cannot be removed: the next start may offer changes that are "
                          "already saved.\n");
    return lead + QString::fromStdString(failure.reason);
}
