/*
 * Checks how CLumarApp loads its resource bundle and how it sets up fonts, the edit brush and key
 * tables at startup. The tests treat an empty result from loadResources as success and any other
 * result as an error text. Tests that load bad bundles end with loadTestBundle, so the good bundle
 * is back for whatever runs next. Bundles for the damaged-picture cases are built on the fly: png
 * makes the picture bytes, and bundleWithBackground writes them with a .qrc file and packs both
 * with the rcc tool.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/LumarApp.h"
#include "skin/SkinPictures.h"
#include "tests/support/WindowTestSupport.h"

namespace {

TEST(Startup, BundleBesideTheProgramHoldsEveryPictureAtItsWindowSize) {
    CLumarApp* app = CLumarApp::instance();
    // ASSERT_FALSE: an empty result means the bundle loaded.
    ASSERT_FALSE(app->loadResources(QStringLiteral(TOVIK_BUNDLE_PATH)));
    for (const auto& row : tovik::layout::kPictures) {
        const QPixmap& p = app->picture(row.id);
        EXPECT_EQ(p.width(), row.size.width) << row.id;
        EXPECT_EQ(p.height(), row.size.height) << row.id;
    }
    EXPECT_TRUE(app->picture(9999).isNull()); // an id the bundle does not have
}

TEST(Startup, MissingOrDamagedBundleIsRefusedWithTheReasonInBothLanguages) {
    CLumarApp* app = CLumarApp::instance();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("TovikRES.rcc"));
    auto error = app->loadResources(missing);
    ASSERT_TRUE(error);
    // The message gives the reason in Chinese and in English and names the path.
    EXPECT_TRUE(error->contains(QStringLiteral("找不到界面资源文件"))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("was not found"))) << error->toStdString();
    EXPECT_TRUE(error->contains(missing));
    // After a failed load, picture 101 is null.
    EXPECT_TRUE(app->picture(101).isNull());

    QFile damaged(missing);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Begins with the qres signature of a binary rcc file but holds nothing more, so it is
    // reported as damaged rather than missing.
    damaged.write("qres but not really a resource bundle");
    damaged.close();
    error = app->loadResources(missing);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("已损坏"))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("is damaged"))) << error->toStdString();
    EXPECT_TRUE(app->picture(101).isNull());

    EXPECT_TRUE(loadTestBundle());
}

// A bundle holding one file as the main window's background, packed as the build packs the real one
// (or compressed); its path, empty when rcc failed.
QString bundleWithBackground(const QTemporaryDir& dir, const QByteArray& content, bool compress) {
    QDir(dir.path()).mkpath(QStringLiteral("pictures"));
    QFile picture(dir.filePath(QStringLiteral("pictures/101.png")));
    QFile qrc(dir.filePath(QStringLiteral("bundle.qrc")));
    if (!picture.open(QIODevice::WriteOnly) || !qrc.open(QIODevice::WriteOnly)) return {};
    picture.write(content);
    qrc.write("<RCC><qresource prefix=\"/\"><file>pictures/101.png</file></qresource></RCC>");
    picture.close();
    qrc.close();
    const QString bundle = dir.filePath(QStringLiteral("bundle.rcc"));
    QStringList arguments{QStringLiteral("--binary"), QStringLiteral("-o"), bundle, qrc.fileName()};
    // With compression, --threshold=0 makes rcc compress even a tiny file with zlib.
    arguments.prepend(compress ? QStringLiteral("--compress-algo=zlib") : QStringLiteral("--no-compress"));
    if (compress) arguments.prepend(QStringLiteral("--threshold=0"));
    // QProcess::execute returns the tool's exit code, or a negative value when the tool cannot
    // start; anything but 0 yields an empty path.
    return QProcess::execute(QStringLiteral(TOVIK_RCC_PATH), arguments) == 0 ? bundle : QString();
}

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved into an in-memory buffer, so the bytes form a whole PNG file.
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Startup, APictureOfTheWrongSizeOrNoPictureAtAllIsNamedAsDamaged) {
    CLumarApp* app = CLumarApp::instance();
    namespace mw = tovik::layout::main_window;
    // One pixel shorter than the main window size.
    const QByteArray wrongSize = png(QSize(mw::kSize.width, mw::kSize.height - 1));
    QByteArray noPicture = png(QSize(mw::kSize.width, mw::kSize.height));
    noPicture[1] = 'Q'; // the signature broken, the size still in its place
    for (const bool compress : {false, true}) {
        // Each of the three bad contents must be named as damage to picture 101, both in a plain
        // bundle and in a compressed one.
        for (const QByteArray& content : {wrongSize, noPicture, QByteArray("short")}) {
            QTemporaryDir dir;
            const QString bundle = bundleWithBackground(dir, content, compress);
            ASSERT_FALSE(bundle.isEmpty());
            const auto error = app->loadResources(bundle);
            ASSERT_TRUE(error) << compress;
            EXPECT_TRUE(error->contains(QStringLiteral("（图片 101）"))) << error->toStdString();
            EXPECT_TRUE(error->contains(QStringLiteral("(picture 101)"))) << error->toStdString();
        }
        // The right size gets past the background: the next picture is missing.
        QTemporaryDir dir;
        const auto error = app->loadResources(
            bundleWithBackground(dir, png(QSize(mw::kSize.width, mw::kSize.height)), compress));
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->contains(QStringLiteral("picture 101"))) << error->toStdString();
        // With a correct background the failure moves on to the second entry of kPictures, which
        // shows that loading got past picture 101.
        EXPECT_TRUE(error->contains(QStringLiteral("picture %1").arg(tovik::layout::kPictures[1].id)));
    }
    EXPECT_TRUE(loadTestBundle());
}

TEST(Startup, FontEntryIHasACharacterHeightOfIPixelsInTheChineseCapableFace) {
    CLumarApp* app = CLumarApp::instance();
    // Entries 1 to kFontCount - 1 each have a pixel size equal to their index. QFontInfo checks
    // the face actually chosen, not the one requested.
    for (int i = 1; i < CLumarApp::kFontCount; ++i) {
        EXPECT_EQ(app->fontEntry(i).pixelSize(), i);
        EXPECT_EQ(QFontInfo(app->fontEntry(i)).family(), QStringLiteral("WenQuanYi Micro Hei")) << i;
    }
    // Entry 0 shares its family with entry 13.
    EXPECT_EQ(app->fontEntry(0).family(), app->fontEntry(13).family());
    EXPECT_EQ(app->editBrush().color(), QColor(45, 45, 45));
}

TEST(Startup, KeyTablesStartInChinese) {
    CLumarApp* app = CLumarApp::instance();
    app->state().language = "en-US";
    // Setting English before building the key tables does not stick: the language reads Chinese
    // afterwards.
    app->state().buildKeyTables();
    EXPECT_EQ(app->language(), "zh-CN");
}

} // namespace
