#pragma once

#include <QPoint>
#include <QWidget>

// Real mouse events, delivered the way the platform delivers them to a window.
void mouseMove(QWidget& w, QPoint local, Qt::MouseButtons buttons = Qt::NoButton);
void mousePress(QWidget& w, QPoint local, Qt::MouseButton button = Qt::LeftButton);
void mouseRelease(QWidget& w, QPoint local, Qt::MouseButton button = Qt::LeftButton);
void click(QWidget& w, QPoint local);

// The bundle built beside the program; loaded once.
bool loadTestBundle();
