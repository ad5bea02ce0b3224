#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The desktop's own dialogs as the main window uses them.

// The profile file dialog: "prf" files or all files, "profile1.prf" proposed, asking before an
// existing file is replaced; an empty path when cancelled.
QString chooseProfileFile(bool save);

// A question with one button per answer; the index of the one chosen, -1 when the box was closed.
// Escape and the window's close button choose Cancel where the question has it.
int askQuestion(QWidget* parent, const QString& text, const QStringList& buttons);
