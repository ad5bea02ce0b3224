// Checks over every window and every picture: captions that fit their rectangles in both languages,
// and edges free of the colour key.
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "progress/LumarDialogProgress.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/KeyMapLayout.h"
#include "skin/SkinPictures.h"
#include "tests/support/WindowTestSupport.h"

namespace layout = tovik::layout;

namespace {

// Every test reaches the state, device, pictures and fonts through this one instance.
CLumarApp& app() {
    return *CLumarApp::instance();
}

class WindowLooks : public ::testing::Test {
protected:
    // Start-up tests may unload the bundle, so each test reloads it when needed.
    void SetUp() override { ASSERT_TRUE(loadTestBundle()); }
    // Closes the device a test opened and restores the Chinese language, since the state outlives
    // each test.
    void TearDown() override {
        app().device().__closeDev();
        app().state().language = "zh-CN";
    }
};

// Every window of the program, built as the program builds it.
std::vector<std::unique_ptr<SkinWindow>> everyWindow() {
    // The main window comes first, initialised against a fresh virtual keyboard with its messages
    // silenced, then the four dialogs. A failed selection or initialisation is reported, but the
    // list is still returned.
    std::vector<std::unique_ptr<SkinWindow>> windows;
    std::string error;
    EXPECT_TRUE(SelectVirtualKeyboard("", error)) << error;
    auto main = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
    main->services.message = [](QWidget*, const QString&) {};
    EXPECT_TRUE(main->initialise());
    windows.push_back(std::move(main));
    windows.push_back(std::make_unique<CLumarDialogProgress>(app().state(), app()));
    windows.push_back(std::make_unique<CLumarDialogBkLightSettings>(app().state(), app()));
    windows.push_back(std::make_unique<CLumarDialogFirmwareUpdate>(app().state(), app().device(), app()));
    windows.push_back(std::make_unique<CLumarDialogKeyMapSettings>(app().state(), app().device(), app()));
    return windows;
}

} // namespace

TEST_F(WindowLooks, EveryCaptionFitsItsRectangleInBothLanguages) {
    const auto windows = everyWindow();
    int captions = 0;
    for (const auto& window : windows) {
        for (const char* language : {"zh-CN", "en-US"}) {
            app().state().language = language;
            for (auto& c : window->controls()) {
                // Only labels with a caption in this language are measured; other controls and
                // empty captions are skipped.
                if (c.isEmpty() || !c.isLabel) continue;
                const QString text = c.caption(language);
                if (text.isEmpty()) continue;
                const QFontMetrics metrics(app().fontEntry(c.fontIndex));
                // Drawn at the top of the rectangle, one line, centred or from the left.
                const int alignment = (c.textFormat == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop;
                // Qt lays the text out inside the control's rectangle; if the resulting bounding
                // rectangle does not fit inside it, the caption is clipped or spills out.
                const QRect need = metrics.boundingRect(c.qrect(), alignment, text);
                ++captions;
                EXPECT_TRUE(c.qrect().contains(need))
                    << window->metaObject()->className() << " " << c.id << " " << language << " \""
                    << text.toStdString() << "\" needs " << need.width() << "x" << need.height() << ", has "
                    << c.rect.width() << "x" << c.rect.height();
            }
        }
    }
    // Guards against a run in which no caption was measured at all.
    EXPECT_GT(captions, 0);
}

TEST_F(WindowLooks, TheKeyEditorsCaptionsSitOnTheirButtonsAndClearOfTheirRadios) {
    namespace km = layout::keymap;
    // The key editor's control table, read directly rather than from a built window.
    const auto table = km::controls();
    auto qrect = [](const layout::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); };
    for (const auto& caption : table) {
        // Only labels with a Chinese caption are checked, each against every non-label control on
        // the same page.
        if (!caption.isLabel || !caption.zh) continue;
        for (const auto& control : table) {
            if (control.isLabel || km::pageOf(control.id) != km::pageOf(caption.id)) continue;
            const QRect button = qrect(control.rect);
            const QRect label = qrect(caption.rect);
            // A caption on a button is centred on it.
            if (control.look == km::Look::Button && button.intersects(label)) {
                // Allows 1 px for the rounding of integer centres.
                EXPECT_LE(std::abs(label.center().x() - button.center().x()), 1)
                    << caption.en << " (" << caption.id << ") on button " << control.id;
            }
            // A caption after a radio keeps a gap from it in both languages.
            if (control.look == km::Look::Radio && label.top() < button.bottom() &&
                label.bottom() > button.top() && label.left() >= button.left()) {
                // QRect::right() is left + width - 1, hence the + 1. A radio at left 10 with width
                // 13 ends at 22, so a label starting at 26 has the minimum gap of 3.
                EXPECT_GE(label.left() - (button.right() + 1), 3)
                    << caption.en << " after radio " << control.id;
            }
        }
    }
}

namespace {

// How far a colour leans towards the key colour, in levels: its colourfulness measured along the
// key's. A blend of the dark skin with the key leans towards it; the skin's own edges do not.
double leanTowards(QRgb pixel, QRgb key) {
    const double kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
    const double km = (kr + kg + kb) / 3;
    // Subtracting each colour's own mean leaves only its tint, so any grey leans 0. The dot
    // product divided by the key tint's length gives the size of the tint along the key's. With a
    // key of (0,200,0), the pixel (40,60,40) has tint (-6.7,13.3,-6.7) and leans about 16.3.
    const double dr = kr - km, dg = kg - km, db = kb - km;
    const double length = std::sqrt(dr * dr + dg * dg + db * db);
    const double pr = qRed(pixel), pg = qGreen(pixel), pb = qBlue(pixel);
    const double pm = (pr + pg + pb) / 3;
    return ((pr - pm) * dr + (pg - pm) * dg + (pb - pm) * db) / length;
}

} // namespace

TEST_F(WindowLooks, NoVisiblePixelNextToTheKeyColourIsABlendWithIt) {
    for (const auto& row : layout::kPictures) {
        if (row.id == layout::scroll_bar_skin::kPicture) continue; // drawn over a window, never keyed
        // Converted to RGB32 so that pixel() gives comparable values.
        const QImage image = app().picture(row.id).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << row.id;
        // Pictures in the firmware dialog's range are keyed with that dialog's own colour.
        const bool firmware =
            row.id >= layout::firmware::kBackgroundPicture && row.id <= layout::firmware::kSelectedPicture;
        const QRgb key = toColor(firmware ? layout::firmware::kColourKey : layout::kColourKey).rgb();
        int keyed = 0;
        std::vector<QPoint> fringes;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is forced to full, so only the colour decides whether a pixel matches the
                // key.
                const QRgb pixel = image.pixel(x, y) | 0xff000000;
                if (pixel == key) {
                    ++keyed;
                    continue;
                }
                // A pixel is an edge when any pixel within 2 px in x and y (the 5x5 square,
                // clipped to the image) has the key colour.
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy)
                    for (int dx = -2; dx <= 2 && !edge; ++dx)
                        edge =
                            image.valid(x + dx, y + dy) && (image.pixel(x + dx, y + dy) | 0xff000000) == key;
                // Edge pixels leaning more than 4 levels towards the key are blends with it, which
                // would show as a coloured fringe once the key turns transparent.
                if (edge && leanTowards(pixel, key) > 4) fringes.push_back({x, y});
            }
        }
        // Each picture must have some keyed pixels, or none of it turns transparent.
        EXPECT_GT(keyed, 0) << "picture " << row.id << " has no transparent corners";
        EXPECT_TRUE(fringes.empty()) << "picture " << row.id << ": " << fringes.size()
                                     << " pixels blended with the key, the first at " << fringes.front().x()
                                     << "," << fringes.front().y();
    }
}
