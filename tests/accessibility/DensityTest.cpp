// The windows on a screen of scale 2: pictures and captions at the screen's own density, masks, hit
// tests and the colour key still in the window's logical coordinates.

#include <QScreen>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "skin/SkinPictures.h"
#include "tests/shell/MainWindowFixture.h"

namespace {

// The whole binary runs on a screen of scale 2: the scale is read when the application starts.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

// Of the colour changes between neighbouring pixels, the share that falls on the lines of a 2-pixel
// grid. A picture enlarged from scale 1 changes colour only there (1.0); one drawn at scale 2 about
// half of the time.
double shareOnTwoPixelGrid(const QImage& image) {
    long changes = 0, onGrid = 0;
    for (int y = 0; y + 1 < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (const auto& [next, boundary] : {std::pair{image.pixel(x + 1, y), (x + 1) % 2 == 0},
                                                 std::pair{image.pixel(x, y + 1), (y + 1) % 2 == 0}}) {
                if (next == p) continue;
                ++changes;
                if (boundary) ++onGrid;
            }
        }
    }
    return changes ? static_cast<double>(onGrid) / static_cast<double>(changes) : 1.0;
}

class Density : public MainWindow {};

TEST_F(Density, TheMainWindowIsDrawnAtTheScreensDensityNotEnlarged) {
    ASSERT_TRUE(kScaled);
    ASSERT_TRUE(open());
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    EXPECT_EQ(window->pictureScale(), 2);
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(2 * mw::kSize.width, 2 * mw::kSize.height));
    EXPECT_LT(shareOnTwoPixelGrid(shot), 0.75);
    // A caption alone: the F key's cap.
    const auto& f = mw::keys()[50].rect;
    const QImage cap = shot.copy(2 * f.left, 2 * f.top, 2 * f.width(), 2 * f.height());
    EXPECT_LT(shareOnTwoPixelGrid(cap), 0.75);
    // The same window drawn from the scale-1 pictures would be enlarged: the measure tells them apart.
    QImage enlarged = app().picture(mw::kBackgroundPicture).toImage().scaled(shot.size());
    EXPECT_EQ(shareOnTwoPixelGrid(enlarged), 1.0);
}

TEST_F(Density, MaskHitTestAndColourKeyStayInLogicalCoordinates) {
    ASSERT_TRUE(open());
    EXPECT_EQ(window->size(), QSize(mw::kSize.width, mw::kSize.height));
    EXPECT_EQ(window->mask().boundingRect(), QRect(0, 0, mw::kSize.width, mw::kSize.height));
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0))) << "the rounded corner is keyed away";
    EXPECT_TRUE(window->mask().contains(QPoint(mw::kSize.width / 2, mw::kSize.height / 2)));
    EXPECT_EQ(window->clickHitTest(keyPoint(2)), mw::kFirstKeyId + 1);
    // A click at a key's logical point opens the editor on that key.
    int opened = 0;
    window->hooks.openKeyEditor = [&](CLumarDlg&) { ++opened; };
    click(*window, keyPoint(2));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(state().currentKeyId, 2);
    click(*window, commandPoint(mw::kLanguage));
    EXPECT_EQ(state().language, "en-US");
    // Hover and selected looks come from the dense pictures at the same logical place.
    const QPixmap& hover = app().pictureAt(mw::kHoverPicture, 2);
    EXPECT_EQ(hover.devicePixelRatio(), 2.0);
    EXPECT_EQ(hover.deviceIndependentSize(), QSizeF(mw::kSize.width, mw::kSize.height));
}

TEST_F(Density, TheKeyEditorIsDrawnAtTheScreensDensityToo) {
    ASSERT_TRUE(open());
    state().currentKeyId = 2;
    CLumarDialogKeyMapSettings editor(state(), app().device(), app(), window.get());
    editor.show();
    const QImage shot = editor.grab().toImage();
    ASSERT_EQ(shot.size(),
              QSize(2 * tovik::layout::keymap::kSize.width, 2 * tovik::layout::keymap::kSize.height));
    EXPECT_LT(shareOnTwoPixelGrid(shot), 0.75);
    editor.reject();
}

TEST(PictureScale, ScreensBetweenScalesTakeTheNearestLargerPictures) {
    using tovik::layout::pictureScaleFor;
    EXPECT_EQ(pictureScaleFor(1.0), 1);
    EXPECT_EQ(pictureScaleFor(1.25), 2);
    EXPECT_EQ(pictureScaleFor(1.5), 2);
    EXPECT_EQ(pictureScaleFor(2.0), 2);
    EXPECT_EQ(pictureScaleFor(3.0), 2); // the largest there is
    EXPECT_EQ(tovik::layout::picturePath(101, 1), "pictures/101.png");
    EXPECT_EQ(tovik::layout::picturePath(101, 2), "pictures/101@2x.png");
}

} // namespace
