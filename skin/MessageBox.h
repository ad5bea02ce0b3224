#pragma once

#include <QString>

class QWidget;

// The program's message box: the text, one confirm button, modal over `parent`.
void showMessageBox(QWidget* parent, const QString& text);
