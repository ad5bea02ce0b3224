#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <gtest/gtest.h>

#include "shell/LumarApp.h"
#include "skin/ColourKeyMask.h"
#include "skin/SkinColor.h"
#include "skin/SkinPictures.h"
#include "tests/support/WindowTestSupport.h"

namespace {

const QColor kKey = toColor(tovik::layout::kColourKey);

// The region Qt's own functions make from the colour, as the windows' masks were made before.
QRegion bitmapMask(const QImage& picture) {
    return QRegion(QPixmap::fromImage(picture).createMaskFromColor(kKey, Qt::MaskInColor));
}

// The same pixels, however the rectangles are cut.
bool samePixels(const QRegion& a, const QRegion& b) {
    return a.xored(b).isEmpty() && a.boundingRect() == b.boundingRect();
}

QImage fromRows(std::initializer_list<const char*> rows, QImage::Format format) {
    const int width = static_cast<int>(std::strlen(*rows.begin()));
    QImage image(width, static_cast<int>(rows.size()), format);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x) {
            // k: the key colour; h: the key colour half transparent; anything else: grey.
            const QColor c = row[x] == 'k'   ? kKey
                             : row[x] == 'h' ? QColor(kKey.red(), kKey.green(), kKey.blue(), 128)
                                             : QColor(90, 90, 90);
            image.setPixelColor(x, y, c);
        }
        ++y;
    }
    return image;
}

TEST(ColourKeyMask, MatchesTheBitmapMaskOnEdgeCasesAndEveryFormat) {
    // Runs at both ends, holes of one pixel, a row all of the key between bands, rows repeated (one
    // band) and rows that differ only at the last pixel.
    const std::initializer_list<const char*> rows{
        "kkkkkkkk", "k..kk..k", "k..kk..k", ".k.k.k.k", "kkkkkkkk",
        "........", "........", ".......k", "hk.h.k.h",
    };
    for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                              QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        const QImage image = fromRows(rows, format);
        const QRegion region = colourKeyMask(image, kKey);
        EXPECT_TRUE(samePixels(region, bitmapMask(image))) << format;
        EXPECT_FALSE(region.contains(QPoint(0, 0)));
        EXPECT_TRUE(region.contains(QPoint(1, 1)));
        EXPECT_FALSE(region.contains(QPoint(3, 1)));
        EXPECT_TRUE(region.contains(QPoint(6, 6)));
        EXPECT_FALSE(region.contains(QPoint(7, 7)));
    }
    // A half transparent pixel of the key's colour is not the key where the picture keeps its alpha.
    EXPECT_TRUE(colourKeyMask(fromRows(rows, QImage::Format_ARGB32), kKey).contains(QPoint(0, 8)));
    EXPECT_TRUE(colourKeyMask(fromRows({"kkk", "kkk"}, QImage::Format_RGB32), kKey).isEmpty());
    EXPECT_EQ(colourKeyMask(fromRows({"...", "..."}, QImage::Format_RGB32), kKey), QRegion(0, 0, 3, 2));
    // Repeated rows make one band, so a window's mask stays a few rectangles.
    EXPECT_EQ(colourKeyMask(fromRows({"k..k", "k..k", "k..k"}, QImage::Format_RGB32), kKey).rectCount(), 1);
}

TEST(ColourKeyMask, MatchesTheBitmapMaskOnEveryPictureOfTheBundle) {
    ASSERT_TRUE(loadTestBundle());
    CLumarApp* app = CLumarApp::instance();
    for (const auto& row : tovik::layout::kPictures) {
        const QImage picture = app->picture(row.id).toImage();
        ASSERT_FALSE(picture.isNull()) << row.id;
        EXPECT_TRUE(samePixels(colourKeyMask(picture, kKey), bitmapMask(picture))) << row.id;
    }
    // The main window's rounded corners are cut away.
    EXPECT_FALSE(colourKeyMask(app->picture(tovik::layout::main_window::kBackgroundPicture).toImage(), kKey)
                     .contains(QPoint(0, 0)));
}

} // namespace
