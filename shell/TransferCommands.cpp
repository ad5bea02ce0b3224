/*
 * Runs the main window's keyboard transfers and records their ends in the document. Reads and
 * restores take a snapshot before the document's state changes and commit against it, so the
 * change undoes as one step. Only an Ok result marks the document written. Every transfer that
 * yields a result ends through showTransferEnd. When runTransfer yields no result, the command
 * stops without marking or telling anything.
 */
#include "shell/TransferCommands.h"

#include "device_ops/KeyRefusal.h"
#include "device_ops/KeyboardCopies.h"
#include "progress/KeyRefusalText.h"
#include "shell/LumarDlg.h"

void writeKeysCommand(CLumarDlg& window) {
    tovik::Document& document = window.document();
    // A refused key stops the command before runTransfer, so nothing reaches the keyboard.
    if (const auto refusal = tovik::findKeyRefusal(document.state())) {
        window.services.message(&window, keyRefusalText(window, *refusal));
        return;
    }
    if (const auto result = window.runTransfer(tovik::TransferMode::WriteKeys)) {
        if (*result == TransferResult::Ok) document.markWritten();
        showTransferEnd(window, *result);
    }
}

void readKeyboardCommand(CLumarDlg& window) {
    tovik::Document& document = window.document();
    const auto before = document.snapshot();
    if (const auto result = window.runTransfer(tovik::TransferMode::ReadKeysAndLight)) {
        // The commit runs for any result, not only Ok, so whatever the transfer put into the state
        // becomes one undoable step.
        document.commit(before, "读取键盘", "read from the keyboard");
        if (*result == TransferResult::Ok) document.markWritten();
        showTransferEnd(window, *result);
    }
}

void restoreKeyboardCopyCommand(CLumarDlg& window) {
    const auto copy =
        window.hooks.chooseKeyboardCopy ? window.hooks.chooseKeyboardCopy(window) : std::nullopt;
    if (!copy) return;
    tovik::Document& document = window.document();
    const auto before = document.snapshot();
    // The copy is loaded straight into the document's state; the snapshot taken before it lets the
    // commit make the load one undoable step.
    const auto loaded = tovik::KeyboardCopies().load(*copy, document.state());
    if (!loaded) {
        window.services.message(&window, window.text("无法读取这个副本：", "This copy cannot be read: ") +
                                             QString::fromStdString(loaded.reason));
        return;
    }
    // The commit comes before the question, so a copy the user chooses not to write stays loaded
    // and can still be undone.
    document.commit(before, "恢复键盘配置", "restore keyboard configuration");
    const int choice = window.services.ask(
        &window,
        window.text("已载入所选的配置（可撤销）。现在写入键盘吗？",
                    "The chosen configuration is loaded (it can be undone). "
                    "Write it to the keyboard now?"),
        {window.text("写入键盘", "Write to the keyboard"), window.text("暂不写入", "Not now")});
    // Only the first button, "Write to the keyboard", goes on; any other answer, a closed question
    // included, leaves the copy loaded and unwritten.
    if (choice != 0) return;
    if (const auto result = window.runTransfer(tovik::TransferMode::WriteKeysAndLight)) {
        // The keys and the backlight went: the keyboard holds the configuration.
        if (*result == TransferResult::Ok) document.markWritten();
        showTransferEnd(window, *result);
    }
}

void showTransferEnd(CLumarDlg& window, TransferResult result) {
    window.afterModalWindow();
    // transferEndText may give no text, and then no message is shown.
    if (const auto message = transferEndText(window, result)) window.services.message(&window, *message);
}
