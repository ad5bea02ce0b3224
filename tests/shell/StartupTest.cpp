#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/LumarApp.h"
#include "skin/SkinPictures.h"
#include "tests/support/WindowTestSupport.h"

namespace {

TEST(Startup, BundleBesideTheProgramHoldsEveryPictureAtItsWindowSize) {
    CLumarApp* app = CLumarApp::instance();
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
    EXPECT_TRUE(error->contains(QStringLiteral("找不到界面资源文件"))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("was not found"))) << error->toStdString();
    EXPECT_TRUE(error->contains(missing));
    EXPECT_TRUE(app->picture(101).isNull());

    QFile damaged(missing);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("qres but not really a resource bundle");
    damaged.close();
    error = app->loadResources(missing);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("已损坏"))) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("is damaged"))) << error->toStdString();
    EXPECT_TRUE(app->picture(101).isNull());

    EXPECT_TRUE(loadTestBundle());
}

TEST(Startup, FontEntryIHasACharacterHeightOfIPixelsInTheChineseCapableFace) {
    CLumarApp* app = CLumarApp::instance();
    for (int i = 1; i < CLumarApp::kFontCount; ++i) {
        EXPECT_EQ(app->fontEntry(i).pixelSize(), i);
        EXPECT_EQ(QFontInfo(app->fontEntry(i)).family(), QStringLiteral("WenQuanYi Micro Hei")) << i;
    }
    EXPECT_EQ(app->fontEntry(0).family(), app->fontEntry(13).family());
    EXPECT_EQ(app->editBrush().color(), QColor(45, 45, 45));
}

TEST(Startup, KeyTablesStartInChinese) {
    CLumarApp* app = CLumarApp::instance();
    app->state().language = "en-US";
    app->state().buildKeyTables();
    EXPECT_EQ(app->language(), "zh-CN");
}

} // namespace
