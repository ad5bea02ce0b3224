// A program that starts, shows its first window, waits until it is painted and ends: built once as
// Tovik's own start-up (the application object, its bundle, the main window on the virtual keyboard)
// and once as a minimal Qt program showing one window of the same size and picture. The start-up
// benchmark runs both as processes.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QScreen>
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

bool showUntilPainted(QWidget& window) {
    PaintProbe probe;
    window.installEventFilter(&probe);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!probe.painted && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The paint event is handled within the same dispatch, so the window is drawn now.
    QCoreApplication::processEvents();
    window.removeEventFilter(&probe);
    return probe.painted;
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
    if (!showUntilPainted(window)) return 1;
#else
    QApplication app(argc, argv);
    if (!QResource::registerResource(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/TovikRES.rcc")))
        return 1;
    MinimalWindow window;
    // A minimal program that is sharp on its screen draws the picture made for its density.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool dense = screen && screen->devicePixelRatio() > 1;
    window.picture =
        QPixmap(dense ? QStringLiteral(":/pictures/101@2x.png") : QStringLiteral(":/pictures/101.png"));
    if (dense) window.picture.setDevicePixelRatio(2);
    window.setFixedSize(window.picture.deviceIndependentSize().toSize());
    if (!showUntilPainted(window)) return 1;
#endif
    return 0;
}
#endif
