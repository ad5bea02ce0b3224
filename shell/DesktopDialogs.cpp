/*
 * Runs two modal dialogs with exec and turns the outcome into a plain value: a file path, or the
 * index of the button pressed.
 */
#include "shell/DesktopDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

QString chooseProfileFile(bool save) {
    // No owner window, as the profile dialog has always had.
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a new name; opening requires a file that already exists.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("prf(*.prf)"), QStringLiteral("All Files(*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("prf"));
    dialog.selectFile(QStringLiteral("profile1.prf"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

int askQuestion(QWidget* parent, const QString& text, const QStringList& buttons) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tovik"), text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> pushed;
    for (const QString& label : buttons) {
        // Cancel is recognised by its label in either language; the reject role is what lets
        // Escape and the close button choose it, while every other answer becomes an action
        // button.
        const bool cancel = label == QStringLiteral("取消") || label == QStringLiteral("Cancel");
        pushed.push_back(box.addButton(label, cancel ? QMessageBox::RejectRole : QMessageBox::ActionRole));
    }
    box.exec();
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        // Indexes follow the order of buttons: with Save, Discard and Cancel, pressing Escape
        // answers 2.
        if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
    }
    return -1;
}
