/*
 * Shows the editor's one line edit over a row, remembers what to do with the typed text, and
 * closes the box either by applying that text (commit) or by dropping it (cancel). Both ways hide
 * the box and repaint its parent window.
 */
#include "keymap/RenameBox.h"

#include <QLineEdit>

#include "skin/SkinControl.h"

namespace tovik::keymap {

void RenameBox::open(const CSkinControl& row, const QString& text,
                     std::function<void(const QString&)> apply) {
    edit_.setGeometry(row.qrect());
    edit_.setText(text);
    edit_.setEnabled(true);
    edit_.show();
    edit_.raise();
    edit_.setFocus();
    edit_.selectAll();
    apply_ = std::move(apply);
    open_ = true;
}

void RenameBox::commit() {
    // A commit reached again while this one runs, for instance as the hidden box loses focus,
    // returns at once, so apply_ runs at most once for each opening.
    if (committing_) return;
    committing_ = true;
    if (open_ && apply_) apply_(edit_.text());
    edit_.setEnabled(false);
    edit_.hide();
    if (QWidget* window = edit_.parentWidget()) window->update();
    open_ = false;
    apply_ = nullptr;
    committing_ = false;
}

void RenameBox::cancel() {
    // Cleared before hiding, so that the focus leaving the box commits nothing.
    open_ = false;
    apply_ = nullptr;
    edit_.setEnabled(false);
    edit_.hide();
    if (QWidget* window = edit_.parentWidget()) window->update();
}

} // namespace tovik::keymap
