// Clicking Help on a real X server opens the manual of the window's language in the desktop's browser:
// the window's own way of opening documents (xdg-open), with BROWSER set to a program that records
// what it is asked to open. Without an X server the test reports itself skipped.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "TovikHWI/DeviceSelection.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;

namespace {

QPoint commandPoint(int id) {
    for (const auto& c : mw::commands()) {
        if (c.id == id) return {c.rect.left + 10, c.rect.top + 8};
    }
    return {};
}

// The lines the recording browser wrote, once there are `count` of them (or after 20 s).
QStringList recorded(const QString& path, int count) {
    QElapsedTimer waited;
    waited.start();
    QStringList lines;
    while (waited.elapsed() < 20000) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() >= count) break;
        QTest::qWait(50);
    }
    return lines;
}

TEST(HelpInBrowser, OpensTheManualOfTheWindowsLanguage) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(loadTestBundle());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A desktop of its own: no desktop environment, no handler for web pages but the recording browser.
    const QString browser = home.filePath(QStringLiteral("browser"));
    const QString log = home.filePath(QStringLiteral("opened"));
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("BROWSER", browser.toUtf8());
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }

    std::string error;
    ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
    CLumarApp& app = *CLumarApp::instance();
    app.state().buildKeyTables();
    auto window = std::make_unique<CLumarDlg>(app.state(), app.device(), app);
    std::vector<QString> messages;
    window->services.message = [&messages](QWidget*, const QString& text) { messages.push_back(text); };
    ASSERT_TRUE(window->initialise());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    click(*window, commandPoint(mw::kHelp));
    const QStringList chinese = recorded(log, 1);
    click(*window, commandPoint(mw::kLanguage));
    click(*window, commandPoint(mw::kHelp));
    const QStringList both = recorded(log, 2);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    const QDir manual(QStringLiteral(TOVIK_PROGRAM_DIR "/../share/doc/tovik/manual"));
    const auto url = [&manual](const char* language) {
        return QUrl::fromLocalFile(QDir::cleanPath(manual.filePath(QLatin1String(language) + "/index.html")))
            .toString(QUrl::FullyEncoded);
    };
    ASSERT_EQ(chinese.size(), 1);
    EXPECT_EQ(chinese[0], url("zh-CN"));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1], url("en-US"));

    window->services.ask = [](QWidget*, const QString&, const QStringList&) { return 1; };
    window.reset();
    app.device().__closeDev();
}

} // namespace
