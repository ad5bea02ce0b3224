/*
 * Builds Qt mouse events at window-local points and delivers them with QApplication::sendEvent, so
 * the widget handles each one before the call returns. click sends the move, press and release of
 * a real left click. loadTestBundle loads the bundle from TOVIK_BUNDLE_PATH only when picture 101
 * is missing.
 */
#include "tests/support/WindowTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include "shell/LumarApp.h"

namespace {

void send(QWidget& w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF global = w.mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

void mouseMove(QWidget& w, QPoint local, Qt::MouseButtons buttons) {
    send(w, QEvent::MouseMove, local, Qt::NoButton, buttons);
}

void mousePress(QWidget& w, QPoint local, Qt::MouseButton button) {
    send(w, QEvent::MouseButtonPress, local, button, button);
}

void mouseRelease(QWidget& w, QPoint local, Qt::MouseButton button) {
    // After the release, the event reports no button as still held.
    send(w, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

void click(QWidget& w, QPoint local) {
    mouseMove(w, local);
    mousePress(w, local);
    mouseRelease(w, local);
}

bool loadTestBundle() {
    // Start-up tests load broken bundles, which unloads the good one; load it again when needed.
    CLumarApp* app = CLumarApp::instance();
    if (!app->picture(101).isNull()) return true;
    return !app->loadResources(QStringLiteral(TOVIK_BUNDLE_PATH));
}
