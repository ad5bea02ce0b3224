// The user's manual as built (or installed: TOVIK_MANUAL_DIR): both languages have the same chapters,
// every link and picture is there, and every tovikctl command and every window is described in both.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "skin/BacklightLayout.h"
#include "skin/FirmwareLayout.h"
#include "skin/KeyMapLayout.h"
#include "skin/MainWindowLayout.h"
#include "skin/ProgressWindowLayout.h"

namespace {

// zh-CN comes first, so failures in both languages are reported in this order.
const QStringList kLanguages{QStringLiteral("zh-CN"), QStringLiteral("en-US")};

QDir sourceDir(const QString& language) {
    return QDir(QStringLiteral(TOVIK_MANUAL_SOURCE "/") + language);
}

// TOVIK_MANUAL_DIR, when set, replaces the build folder, so the same checks can run on an
// installed manual.
QDir builtDir(const QString& language) {
    const QString root = qEnvironmentVariableIsSet("TOVIK_MANUAL_DIR")
                             ? qEnvironmentVariable("TOVIK_MANUAL_DIR")
                             : QStringLiteral(TOVIK_MANUAL_BUILT);
    return QDir(root + u'/' + language);
}

// An unreadable file gives an empty string, which callers such as the contents check take as a
// missing page.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Only files named with two digits and a dash count as chapters, so index.md is left out. Name
// order puts "01-…" before "02-…".
QStringList chapters(const QString& language) {
    return sourceDir(language).entryList({QStringLiteral("[0-9][0-9]-*.md")}, QDir::Files, QDir::Name);
}

// The whole manual of a language as its reader sees it, from the Markdown it is made from.
QString manualText(const QString& language) {
    QString text;
    const QStringList files = chapters(language) << QStringLiteral("index.md");
    for (const QString& name : files)
        text += readAll(sourceDir(language).filePath(name)) + u'\n';
    return text;
}

TEST(Manual, EachChapterExistsInBothLanguagesAndTheContentsNameThemAll) {
    // Without this guard, two empty lists would compare equal and the test would pass on an empty
    // source folder.
    ASSERT_FALSE(chapters(QStringLiteral("en-US")).isEmpty());
    EXPECT_EQ(chapters(QStringLiteral("zh-CN")), chapters(QStringLiteral("en-US")));
    for (const QString& language : kLanguages) {
        const QString index = readAll(builtDir(language).filePath(QStringLiteral("index.html")));
        ASSERT_FALSE(index.isEmpty()) << language.toStdString();
        EXPECT_TRUE(index.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));
        for (QString chapter : chapters(language)) {
            // The chapter's source name is turned into its page name, e.g. "03-keys.md" becomes
            // "03-keys.html", before it is looked for in the contents.
            chapter.replace(QStringLiteral(".md"), QStringLiteral(".html"));
            EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(chapter)))
                << language.toStdString() << ": the contents do not link " << chapter.toStdString();
        }
    }
}

// Every href and src of every page leads to a file of the same folder, and an #anchor to an id in it.
TEST(Manual, EveryPageLinksOnlyToPagesAndPicturesThatExist) {
    // Only double-quoted href and src values are captured, and the target text is group 1.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    // Web and mail links are skipped, so the test never needs a network.
    static const QRegularExpression external(QStringLiteral("^(https?|mailto):"));
    for (const QString& language : kLanguages) {
        const QDir dir = builtDir(language);
        const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
        ASSERT_TRUE(pages.contains(QStringLiteral("index.html"))) << dir.path().toStdString();
        // One built page per chapter, plus index.html.
        EXPECT_EQ(pages.size(), chapters(language).size() + 1);
        int pictures = 0;
        for (const QString& page : pages) {
            const QString html = readAll(dir.filePath(page));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                const std::string where =
                    (language + u'/' + page + QStringLiteral(": ") + target).toStdString();
                if (external.match(target).hasMatch()) continue;
                // "04-x.html#top" splits into file "04-x.html" and anchor "top". A bare "#top"
                // leaves the file empty, so the page itself is searched for the id.
                const QString file = target.section(u'#', 0, 0);
                const QString anchor = target.section(u'#', 1);
                // A language's folder holds everything its pages use.
                EXPECT_FALSE(file.contains(u'/') || file.contains(u'\\')) << where;
                const QString path = dir.filePath(file.isEmpty() ? page : file);
                // ASSERT stops the test at the first missing target, since reading it for an
                // anchor or picture would be meaningless.
                ASSERT_TRUE(QFileInfo(path).isFile()) << where;
                if (!anchor.isEmpty()) {
                    EXPECT_TRUE(readAll(path).contains(QStringLiteral("id=\"%1\"").arg(anchor))) << where;
                }
                if (file.endsWith(QStringLiteral(".png"))) {
                    // QImage is null when the file cannot be read or decoded as an image, so a
                    // broken picture fails even if the file exists.
                    EXPECT_FALSE(QImage(path).isNull()) << where;
                    ++pictures;
                }
            }
        }
        EXPECT_GT(pictures, 10) << language.toStdString();
    }
}

// The commands as tovikctl itself lists them.
QStringList tovikctlCommands() {
    std::string output;
    // The path is quoted for the shell so spaces in it survive. If popen fails, the output stays
    // empty and the command count check below fails.
    if (FILE* tovikctl = popen("'" TOVIKCTL "' --help", "r")) {
        char buffer[4096];
        // Reads in 4 KiB chunks until fread returns 0 at end of output.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, tovikctl)) > 0;)
            output.append(buffer, n);
        pclose(tovikctl);
    }
    const QString help = QString::fromStdString(output);
    // Only the text after "Subcommands:" is searched, so option lines above it are never taken as
    // commands. Without that heading, nothing is found.
    const QString list = help.section(QStringLiteral("Subcommands:"), 1);
    QStringList commands;
    // The multiline option makes ^ match at every line start. The name must follow exactly two
    // spaces, so deeper-indented description lines are ignored.
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z0-9-]*)\\b"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(list); it.hasNext();)
        commands << it.next().captured(1);
    return commands;
}

TEST(Manual, EveryTovikctlCommandIsDescribedInBothLanguages) {
    const QStringList commands = tovikctlCommands();
    ASSERT_GE(commands.size(), 10) << "tovikctl --help lists no commands";
    for (const QString& language : kLanguages) {
        const QString text = manualText(language);
        for (const QString& command : commands) {
            // "tovikctl [--options] COMMAND", and not a longer command that starts the same.
            const QRegularExpression use(QStringLiteral("tovikctl (--\\S+ )*%1(?![A-Za-z0-9-])")
                                             .arg(QRegularExpression::escape(command)));
            EXPECT_TRUE(use.match(text).hasMatch())
                << language.toStdString() << ": no example of tovikctl " << command.toStdString();
        }
    }
}

struct Caption {
    const char* window;
    const char* zh;
    const char* en;
};

// Every caption the windows draw, and the names of the editor's icons, from the layout tables.
std::vector<Caption> windowCaptions() {
    namespace layout = tovik::layout;
    std::vector<Caption> all;
    for (const auto& row : layout::main_window::labels()) {
        // Rows without Chinese text are skipped. So are rows whose text contains "://", which are
        // not captions a reader would find in the manual.
        if (row.zh && !QString::fromUtf8(row.zh).contains(QStringLiteral("://")))
            all.push_back({"main window", row.zh, row.en});
    }
    for (const auto& row : layout::keymap::controls()) {
        if (row.isLabel && row.zh) all.push_back({"key editor", row.zh, row.en});
        // Tooltips of the key editor are checked as captions too, in both languages.
        if (row.tipZh) all.push_back({"key editor", row.tipZh, row.tipEn});
    }
    // Generic lambda, because each layout table has its own row type. It only needs isLabel, zh
    // and en.
    const auto labels = [&all](const char* window, auto rows) {
        for (const auto& row : rows) {
            if (row.isLabel && row.zh) all.push_back({window, row.zh, row.en});
        }
    };
    labels("backlight editor", layout::backlight::controls());
    labels("firmware window", layout::firmware::controls());
    labels("progress window", layout::progress_window::controls());
    return all;
}

TEST(Manual, EveryWindowIsDescribedInBothLanguagesWithItsOwnCaptions) {
    const auto captions = windowCaptions();
    // A low count would mean the layout tables were not read, and an empty list would pass
    // vacuously.
    ASSERT_GT(captions.size(), 100u);
    const QString zh = manualText(QStringLiteral("zh-CN"));
    const QString en = manualText(QStringLiteral("en-US"));
    for (const Caption& c : captions) {
        // A plain substring check: the manual must quote each caption exactly as the window draws
        // it.
        EXPECT_TRUE(zh.contains(QString::fromUtf8(c.zh))) << c.window << ": \"" << c.zh << "\" (zh-CN)";
        EXPECT_TRUE(en.contains(QString::fromUtf8(c.en))) << c.window << ": \"" << c.en << "\" (en-US)";
    }
}

} // namespace
