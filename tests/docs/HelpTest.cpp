// The Help control opens the manual of the window's language through the desktop, wherever it is.

#include <QTemporaryDir>

#include "tests/shell/MainWindowFixture.h"

namespace {

using Help = MainWindow;

// A program folder `bin/` with whichever of the places the help is looked for hold a file.
struct Installation {
    QTemporaryDir root;
    QString bin() const { return root.filePath(QStringLiteral("bin")); }
    QString manual(const char* language) const {
        return root.filePath(
            QStringLiteral("share/doc/tovik/manual/%1/index.html").arg(QLatin1String(language)));
    }
    QString document(const char* name) const {
        return root.filePath(QStringLiteral("bin/") + QLatin1String(name));
    }
    bool add(const QString& path) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
    }
};

// The window starts in zh-CN, so the first Help opens the Chinese manual. The Language button
// switches to en-US before the second Help, and the last click switches back so later tests find
// Chinese again.
TEST_F(Help, OpensTheBuiltManualOfTheWindowsLanguage) {
    ASSERT_TRUE(open());
    // The build tree lays the manual out beside bin/ as an installation does.
    window->services.programFolder = [] { return QStringLiteral(TOVIK_PROGRAM_DIR); };
    click(*window, commandPoint(mw::kHelp));
    click(*window, commandPoint(mw::kLanguage));
    click(*window, commandPoint(mw::kHelp));
    click(*window, commandPoint(mw::kLanguage));
    // On failure the first message the window showed is printed, which tells why nothing was
    // opened.
    ASSERT_EQ(opened.size(), 2u) << (messages.empty() ? "" : messages[0].toStdString());
    // The expected URLs are cleaned, so the window must open a path with the "bin/../" step
    // already resolved.
    const QDir manual(QStringLiteral(TOVIK_PROGRAM_DIR "/../share/doc/tovik/manual"));
    EXPECT_EQ(opened[0],
              QUrl::fromLocalFile(QDir::cleanPath(manual.filePath(QStringLiteral("zh-CN/index.html")))));
    EXPECT_EQ(opened[1],
              QUrl::fromLocalFile(QDir::cleanPath(manual.filePath(QStringLiteral("en-US/index.html")))));
    // Beyond the URL matching, the files must exist on disk, so a layout change in the build is
    // caught here.
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());
    EXPECT_TRUE(QFileInfo(opened[1].toLocalFile()).isFile());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Help, TakesTheFirstPlaceThatHoldsAManual) {
    struct Case {
        const char* language;
        // Only the entries listed here are written, so every other place the help is looked for
        // stays empty.
        std::vector<const char*> present; // "chm:NAME" beside the program, or a manual's language
        const char* opens;
    };
    const std::vector<Case> cases{
        // A help document placed beside the program comes first.
        {"zh-CN", {"chm:TovikCN.chm", "zh-CN"}, "chm:TovikCN.chm"},
        {"en-US", {"chm:TovikEN.chm", "en-US"}, "chm:TovikEN.chm"},
        // The window's language before the other language's document.
        {"zh-CN", {"chm:TovikEN.chm", "zh-CN"}, "zh-CN"},
        {"en-US", {"en-US", "zh-CN"}, "en-US"},
        // The other language's manual when the window's is missing.
        {"zh-CN", {"en-US"}, "en-US"},
        {"en-US", {"zh-CN"}, "zh-CN"},
    };
    ASSERT_TRUE(open());
    // Each case builds a fresh Installation, so files from an earlier case never satisfy a later
    // one.
    for (const Case& c : cases) {
        Installation installed;
        const auto place = [&installed](const char* what) {
            const QString text = QLatin1String(what);
            // what + 4 skips the four characters of "chm:", leaving the bare file name to place
            // beside the program, e.g. "chm:TovikCN.chm" becomes bin/TovikCN.chm.
            return text.startsWith(QLatin1String("chm:")) ? installed.document(what + 4)
                                                          : installed.manual(what);
        };
        for (const char* what : c.present)
            ASSERT_TRUE(installed.add(place(what)));
        // The lambda refers to this iteration's Installation and is replaced at the start of the
        // next iteration before any further click.
        window->services.programFolder = [&installed] { return installed.bin(); };
        state().language = c.language;
        opened.clear();
        click(*window, commandPoint(mw::kHelp));
        ASSERT_EQ(opened.size(), 1u) << c.language << " " << c.opens;
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir::cleanPath(place(c.opens))))
            << c.language << " " << c.opens;
    }
    EXPECT_TRUE(messages.empty());
    // The language is set straight in the state, so it is restored here for the tests that follow.
    state().language = "zh-CN";
}

TEST_F(Help, WithoutAManualTheMessageNamesEveryPlaceLookedInTheUsersLanguage) {
    ASSERT_TRUE(open());
    Installation empty;
    window->services.programFolder = [&empty] { return empty.bin(); };
    // The zh-CN search order: the Chinese document beside the program, the Chinese manual, then
    // the English pair. Paths are in native form because the message shows them that way.
    const QStringList places{QDir::toNativeSeparators(empty.document("TovikCN.chm")),
                             QDir::toNativeSeparators(QDir::cleanPath(empty.manual("zh-CN"))),
                             QDir::toNativeSeparators(empty.document("TovikEN.chm")),
                             QDir::toNativeSeparators(QDir::cleanPath(empty.manual("en-US")))};
    click(*window, commandPoint(mw::kHelp));
    state().language = "en-US";
    click(*window, commandPoint(mw::kHelp));
    state().language = "zh-CN";
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], QStringLiteral("找不到帮助文档。已查找：\n") + places.join(u'\n'));
    // For en-US the same four places are searched with the language pairs swapped: English
    // document, English manual, then the Chinese pair.
    const QStringList english{places[2], places[3], places[0], places[1]};
    EXPECT_EQ(messages[1], QStringLiteral("Help document not found. Looked for:\n") + english.join(u'\n'));
}

TEST_F(Help, WhenTheDesktopCannotOpenItThePathIsTold) {
    ASSERT_TRUE(open());
    Installation installed;
    ASSERT_TRUE(installed.add(installed.manual("en-US")));
    window->services.programFolder = [&installed] { return installed.bin(); };
    // A desktop that refuses the URL still records it, so the test can check there was exactly one
    // attempt before the message.
    window->services.openUrl = [this](const QUrl& url) {
        opened.push_back(url);
        return false;
    };
    state().language = "en-US";
    click(*window, commandPoint(mw::kHelp));
    state().language = "zh-CN";
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(messages,
              (std::vector<QString>{QStringLiteral("Cannot open the help document. Please open it with a "
                                                   "viewer:\n") +
                                    QDir::toNativeSeparators(QDir::cleanPath(installed.manual("en-US")))}));
}

} // namespace
