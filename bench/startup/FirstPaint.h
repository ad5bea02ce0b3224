#pragma once

#include <QPixmap>
#include <QWidget>

// Shows the window and returns once its first paint has been handled; false when none came within ten
// seconds (a compositor that never lets the window draw), so a run cannot hang.
bool showUntilPainted(QWidget& window);

// What a minimal program shows: one frameless window painting one picture.
class MinimalWindow : public QWidget {
public:
    MinimalWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {}
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent*) override;
};
