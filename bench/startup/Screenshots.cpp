// Renders the main window in both languages, on both layers and with a key under the pointer, to look
// at it as a user would:  tovik_screenshots <output directory>   (run under Xvfb or offscreen)

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <cstdio>
#include <string>

#include "TovikHWI/DeviceSelection.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"

namespace mw = tovik::layout::main_window;

namespace {

void hover(CLumarDlg& window, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, QPointF(local), window.mapToGlobal(QPointF(local)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

} // namespace

int main(int argc, char** argv) {
    CLumarApp app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovik_screenshots <output directory>\n");
        return 2;
    }
    std::string error;
    if (!SelectVirtualKeyboard("", error)) return 1;
    if (auto problem = app.loadResources(CLumarApp::defaultBundlePath())) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }
    app.state().buildKeyTables();
    CLumarDlg window(app.state(), app.device(), app);
    if (!window.initialise()) return 1;
    window.show();
    QCoreApplication::processEvents();
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // Give the Fn layer a few functions so its marks show.
    auto& modes = app.state().modes;
    for (int key : {2, 3, 4, 18, 19, 34, 48})
        modes[static_cast<std::size_t>(tovik::AppState::slotIndex(key, 1))] = 5;
    const auto& g = mw::keys()[50].rect; // F
    const QPoint overKey(g.left + 20, g.top + 20);
    struct Shot {
        const char* name;
        bool english;
        bool fnLayer;
    };
    for (const Shot& shot : {Shot{"zh-top", false, false}, Shot{"zh-fn", false, true},
                             Shot{"en-top", true, false}, Shot{"en-fn", true, true}}) {
        if ((app.state().language == "en-US") != shot.english) window.dispatchCommand(mw::kLanguage);
        if ((app.state().currentLayer == 1) != shot.fnLayer) window.dispatchCommand(mw::kLayer);
        // On the Fn layer F carries no function, so its hover look shows.
        hover(window, overKey);
        QCoreApplication::processEvents();
        const QString path = out.filePath(QStringLiteral("main-%1.png").arg(QLatin1String(shot.name)));
        if (!window.grab().save(path)) return 1;
        std::printf("%s\n", qPrintable(path));
    }
    // A command button under the pointer.
    const auto& exportRect = mw::commands()[4].rect;
    hover(window, QPoint(exportRect.left + 20, exportRect.top + 10));
    window.grab().save(out.filePath(QStringLiteral("main-hover-command.png")));
    return 0;
}
