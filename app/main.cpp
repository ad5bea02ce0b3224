// Tovik: configures the keyboard's keys, macros and backlight.
//
//   Tovik [--virtual-keyboard[=OPTIONS]] [--trace FILE] [--help] [--version]

#include <QMessageBox>
#include <cstdio>
#include <string>
#include <string_view>

#include "TovikHWI/DeviceSelection.h"
#include "app/Usage.h"
#include "device_ops/DeviceGuard.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"

namespace {

void fail(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tovik"), text, QMessageBox::Ok);
    box.exec();
}

// Picks the keyboard and the report trace from the command line; false (with the reason) for
// options that cannot be used.
bool selectKeyboard(int argc, char** argv, QString& problem) {
    constexpr std::string_view kVirtual = "--virtual-keyboard";
    constexpr std::string_view kTrace = "--trace";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        std::string error;
        if (arg == kTrace || arg.starts_with("--trace=")) {
            std::string path = arg == kTrace ? (i + 1 < argc ? argv[++i] : "") : std::string(arg.substr(8));
            if (path.empty()) error = "--trace needs a file name";
            if (error.empty() && !SetReportTrace(path, error)) error = "--trace: " + error;
            if (!error.empty()) {
                problem = QStringLiteral("无法写入报告记录：%1\nThe report trace cannot be written: %1")
                              .arg(QString::fromStdString(error));
                return false;
            }
            continue;
        }
        if (arg.substr(0, kVirtual.size()) != kVirtual) continue;
        std::string_view options = arg.substr(kVirtual.size());
        if (!options.empty() && options.front() != '=') continue;
        if (!options.empty()) options.remove_prefix(1);
        if (!SelectVirtualKeyboard(options, error)) {
            problem = QStringLiteral("虚拟键盘选项无效：%1\nThe virtual keyboard options cannot be used: %1")
                          .arg(QString::fromStdString(error));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto usage = tovik::app::usageRequested(argc, argv)) {
        std::fputs(usage->c_str(), stdout);
        return 0;
    }
    CLumarApp app(argc, argv);
    // The main window ends the program itself, also while it is hidden in the tray.
    app.setQuitOnLastWindowClosed(false);

    QString problem;
    if (!selectKeyboard(argc, argv, problem)) {
        fail(problem);
        return 2;
    }
    if (auto error = app.prepare(CLumarApp::defaultBundlePath())) {
        fail(*error);
        return 1;
    }
    // The transfer workers reach the keyboard through the model.
    app.state().device = &app.device();

    int status = 0;
    {
        CLumarDlg window(app.state(), app.device(), app);
        if (!window.initialise()) return 0;
        QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
        window.show();
        status = app.exec();
    }
    // A cancelled transfer may still be running; it uses the device, which goes with the application.
    tovik::DeviceGuard::joinWorker();
    app.releaseResources();
    return status;
}
