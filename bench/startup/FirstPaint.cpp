// A program that starts, shows its first window, waits until it is painted and ends: built once as
// Tovik's own start-up (the application object, its bundle, the main window on the virtual keyboard)
// and once as a minimal Qt program showing one window of the same size and picture. The start-up
// benchmark runs both as processes.

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QWidget>
#include <string>

#include "FirstPaint.h"

#ifdef TOVIK_FIRST_PAINT_PROGRAM
#include "TovikHWI/DeviceSelection.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#endif

namespace {

class PaintProbe : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

} // namespace

void showUntilPainted(QWidget& window) {
    PaintProbe probe;
    window.installEventFilter(&probe);
    window.show();
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The paint event is handled within the same dispatch, so the window is drawn now.
    QCoreApplication::processEvents();
    window.removeEventFilter(&probe);
}

void MinimalWindow::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, picture);
}

#ifdef TOVIK_FIRST_PAINT_MAIN
int main(int argc, char** argv) {
#ifdef TOVIK_FIRST_PAINT_PROGRAM
    CLumarApp app(argc, argv);
    std::string error;
    if (!SelectVirtualKeyboard("", error)) return 1;
    if (app.prepare(CLumarApp::defaultBundlePath())) return 1;
    CLumarDlg window(app.state(), app.device(), app);
    if (!window.initialise()) return 1;
    showUntilPainted(window);
#else
    QApplication app(argc, argv);
    if (!QResource::registerResource(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/TovikRES.rcc")))
        return 1;
    MinimalWindow window;
    window.picture = QPixmap(QStringLiteral(":/pictures/101.png"));
    window.setFixedSize(window.picture.size());
    showUntilPainted(window);
#endif
    return 0;
}
#endif
