/*
 * Shows modal text boxes with one OK button, titled Tovik.
 */
#include "skin/MessageBox.h"

#include <QMessageBox>

void showMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tovik"), text, QMessageBox::Ok, parent);
    box.exec();
}
