// Draws every window picture of the program from the windows' own layout tables and writes them as
// PNG files plus the resource collection file that packs them into the bundle.
//
//   tovik_skin_painter <output directory>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <array>
#include <cstdio>
#include <functional>

#include "resources/SkinPaint.h"
#include "skin/SkinPictures.h"

namespace layout = tovik::layout;
namespace mw = tovik::layout::main_window;
namespace pw = tovik::layout::progress_window;
namespace sb = tovik::layout::scroll_bar_skin;

// The backlight editor's and the firmware window's pictures (DialogPictures.cpp).
QImage drawDialogPicture(int id);
// The key assignment editor's pages (KeyMapPictures.cpp).
QImage drawKeyMapPicture(int id);

using namespace tovik::skin;

namespace {

enum class State { Normal, Hover, Selected };

// A button face inset 3 pixels on every side of its rectangle, with corners of radius 6. Normal
// uses the plain face gradient and border, hover adds a 1.5-pixel accent border, and selected
// depends on `toggle`.
void drawButton(QPainter& p, const layout::Rect& rect, State state, bool toggle) {
    const QRectF r = toRectF(rect).adjusted(3, 3, -3, -3);
    switch (state) {
    case State::Normal:
        fillGradient(p, r, 6, kP.faceTop, kP.faceBottom, kP.faceBorder);
        break;
    case State::Hover:
        fillGradient(p, r, 6, kP.hoverTop, kP.hoverBottom, kP.accent, 1.5);
        break;
    case State::Selected:
        // A toggled button keeps a lit face, so its state reads at a glance.
        if (toggle) {
            fillGradient(p, r, 6, QColor(0x1f, 0x6a, 0x96), QColor(0x16, 0x4c, 0x6c), kP.accent, 1.5);
        } else {
            // A plain button's selected face reuses the face colours with their ends swapped, so
            // faceBottom is at the top.
            fillGradient(p, r, 6, kP.faceBottom, kP.faceTop, kP.accent, 1.5);
        }
        break;
    }
}

// Draws the glyph inside a square whose side is the smaller of the rectangle's width and height,
// centred in the rectangle. Only hover and selected pictures get a rounded background. The close
// button's background is the danger colour, the others use hoverTop, and a selected background is
// that colour darkened by a factor of 130.
void drawWindowButton(QPainter& p, const layout::Rect& rect, State state, layout::Look look) {
    const QRectF r = toRectF(rect);
    const qreal side = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (state != State::Normal) {
        const QColor back = look == layout::Look::CloseButton ? kP.danger : kP.hoverTop;
        p.setPen(Qt::NoPen);
        p.setBrush(state == State::Selected ? back.darker(130) : back);
        p.drawRoundedRect(box, 4, 4);
    }
    const QColor ink = state == State::Normal ? kP.glyph : QColor(Qt::white);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The glyph area leaves 28% of the side on each edge. For example, a side of 20 leaves 5.6
    // pixels per edge and an 8.8-pixel square for the cross or the bar.
    const QRectF g = box.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28);
    switch (look) {
    case layout::Look::CloseButton:
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
        break;
    case layout::Look::MinimiseButton:
        p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        break;
    // Help and any other look get a bold question mark sized to three quarters of the side. For
    // example, a side of 20 gives a 15-pixel font.
    default:
        p.setFont(face(static_cast<int>(side * 0.75), true));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
}

// A link shows only in the hover picture, as a 1-pixel underline 1.5 pixels above the bottom and
// 15 pixels in from each end. Normal and selected pictures leave the panel untouched there.
void drawLink(QPainter& p, const layout::Rect& rect, State state) {
    if (state != State::Hover) return;
    const QRectF r = toRectF(rect);
    p.setPen(QPen(QColor(200, 255, 50), 1));
    p.drawLine(QPointF(r.left() + 15, r.bottom() - 1.5), QPointF(r.right() - 15, r.bottom() - 1.5));
}

// Legends split at the space when they do not fit on one line of the cap.
QString legendFor(const char* name, const QFontMetrics& metrics, int width) {
    // Only a name that is too wide and has a space is split. Every space becomes a line break, so
    // two spaces give three lines. A too-wide name without a space stays on one line.
    QString text = QString::fromUtf8(name);
    if (metrics.horizontalAdvance(text) > width && text.contains(QLatin1Char(' '))) {
        text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    }
    return text;
}

// The cap is the key rectangle inset by 2. Its top surface is inset 3 at the sides, 2 at the top
// and 6 at the bottom, which leaves a deeper rim below. Hover and selected only change the colours
// and the boldness set up front.
void drawKey(QPainter& p, const mw::KeyRow& key, State state) {
    const QRectF cap = toRectF(key.rect).adjusted(2, 2, -2, -2);
    const QRectF top = cap.adjusted(3, 2, -3, -6);
    QColor edgeTop = QColor(0x2a, 0x2d, 0x33), edgeBottom = QColor(0x1c, 0x1e, 0x22);
    QColor surfTop = kP.faceTop, surfBottom = kP.faceBottom, border = kP.faceBorder, ink = kP.glyph;
    bool bold = false;
    if (state == State::Hover) {
        surfTop = kP.hoverTop;
        surfBottom = kP.hoverBottom;
        border = kP.accent;
        ink = Qt::white;
    } else if (state == State::Selected) {
        // A key with a function: a warm cap with an amber rim and legend, readable even when every
        // key of a layer carries one.
        edgeTop = QColor(0x6a, 0x3c, 0x0c);
        edgeBottom = QColor(0x4a, 0x28, 0x06);
        surfTop = QColor(0x5c, 0x3b, 0x16);
        surfBottom = QColor(0x40, 0x29, 0x0d);
        border = kP.markBottom;
        ink = kP.markTop;
        bold = true;
    }
    // The rim gets a 2-pixel accent border on hover and a 1-pixel dark border otherwise. The top
    // surface's border is darkened by a factor of 110 except in the normal picture.
    fillGradient(p, cap, 5, edgeTop, edgeBottom, state == State::Hover ? kP.accent : QColor(0x0b, 0x0c, 0x0e),
                 state == State::Hover ? 2 : 1);
    fillGradient(p, top, 4, surfTop, surfBottom, border.darker(state == State::Normal ? 100 : 110));
    const QFont font = face(12, bold);
    p.setFont(font);
    p.setPen(ink);
    const QFontMetrics metrics(font);
    // The legend is drawn 2 pixels inside the top surface, and the fit test allows 6 pixels less
    // than the surface width. For example, a 60-pixel key has a 56-pixel cap, a 50-pixel surface,
    // a 46-pixel text box and a 44-pixel fit limit.
    p.drawText(top.adjusted(2, 2, -2, -2), Qt::AlignCenter,
               legendFor(key.name, metrics, static_cast<int>(top.width()) - 6));
}

// Dispatches on the row's look. Key and None rows draw nothing here, because key caps come from
// drawKey over mw::keys().
void drawControl(QPainter& p, const layout::ControlRow& c, State state) {
    switch (c.look) {
    case layout::Look::Button:
        drawButton(p, c.rect, state, false);
        break;
    case layout::Look::LanguageButton:
    case layout::Look::LayerButton:
        drawButton(p, c.rect, state, true);
        break;
    case layout::Look::HelpButton:
    case layout::Look::MinimiseButton:
    case layout::Look::CloseButton:
        drawWindowButton(p, c.rect, state, c.look);
        break;
    case layout::Look::Link:
        drawLink(p, c.rect, state);
        break;
    case layout::Look::Key:
    case layout::Look::None:
        break;
    }
}

// Starts left and top at 1 << 20 and right and bottom at 0, so that the first key sets every edge.
// The result is the keys' bounding box grown by 14 pixels on every side.
layout::Rect keyboardCase() {
    layout::Rect r{1 << 20, 1 << 20, 0, 0};
    for (const auto& key : mw::keys()) {
        r.left = std::min(r.left, key.rect.left);
        r.top = std::min(r.top, key.rect.top);
        r.right = std::max(r.right, key.rect.right);
        r.bottom = std::max(r.bottom, key.rect.bottom);
    }
    return {r.left - 14, r.top - 14, r.right + 14, r.bottom + 14};
}

// A linear search for the label with this id. If no label matches, the first label is returned
// instead.
const layout::ControlRow& labelById(std::span<const layout::ControlRow> labels, int id) {
    for (const auto& l : labels) {
        if (l.id == id) return l;
    }
    return labels.front();
}

// Later steps paint over earlier ones: panel, title, case, keys, version strip, then the controls.
// Each element is drawn in the one given state. The panel has a corner radius of 16 and a header
// band 96 pixels high.
QImage mainWindow(State state) {
    QImage image = blankPicture(mw::kSize);
    QPainter p(&image);
    drawPanel(p, mw::kSize, 16, 96);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Name of the program above the web address.
    p.setPen(QColor(0xe8, 0xea, 0xee));
    p.setFont(face(28, true));
    // The program name is centred in a 200 by 44 box whose top left corner is at (50, 20).
    p.drawText(QRectF(50, 20, 200, 44), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tovik"));

    // Keyboard case and key caps.
    const QRectF body = toRectF(keyboardCase());
    // The case is drawn before the loop so the key caps lie on top of it.
    fillGradient(p, body, 12, QColor(0x1a, 0x1c, 0x20), kP.caseFill, QColor(0x33, 0x37, 0x3e), 1.5);
    for (const auto& key : mw::keys())
        drawKey(p, key, state);

    // Light strip under the version text, which is drawn in black.
    const QRectF strip = toRectF(labelById(mw::labels(), mw::kVersionText).rect).adjusted(-4, -3, 4, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kP.strip);
    p.drawRoundedRect(strip, 4, 4);

    for (const auto& c : mw::commands())
        drawControl(p, c, state);
    // The painter has to finish with the image before onColourKey reads it. The border colour is
    // the backdrop, so partly covered edge pixels blend toward the panel border.
    p.end();
    return onColourKey(image, kP.key, kP.border);
}

// Uses the same panel with a corner radius of 12 and a 54-pixel header. The trough extends 2
// pixels beyond the bar on every side, and only the selected picture fills the bar itself.
QImage progressWindow(State state) {
    QImage image = blankPicture(pw::kSize);
    QPainter p(&image);
    drawPanel(p, pw::kSize, 12, 54);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Trough of the bar; the selected picture holds it filled.
    const QRectF bar = toRectF(pw::kBar);
    fillGradient(p, bar.adjusted(-2, -2, 2, 2), 4, kP.trough, QColor(0x1a, 0x1c, 0x20), kP.border);
    if (state == State::Selected) {
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0x6f, 0xd3, 0xff));
        g.setColorAt(1, QColor(0x1b, 0x8c, 0xd0));
        p.fillRect(bar, g);
    }
    for (const auto& c : pw::controls()) {
        // Unlike drawButton, this face has no 3-pixel inset and a radius of 4, and it is lit
        // identically in the hover and selected pictures.
        if (c.look == layout::Look::Button) {
            // The cancel button is small: a flatter face fits its 18 pixels.
            const QRectF r = toRectF(c.rect);
            const bool lit = state != State::Normal;
            fillGradient(p, r, 4, lit ? kP.hoverTop : kP.faceTop, lit ? kP.hoverBottom : kP.faceBottom,
                         lit ? kP.accent : kP.faceBorder);
        } else {
            drawControl(p, c, state);
        }
    }
    p.end();
    return onColourKey(image, kP.key, kP.border);
}

// Vertex positions are fractions of the cell width, and the cell is treated as square. For
// example, a 16-pixel cell puts the up arrow's apex at (8, 4.8). Any column other than up, down or
// left gets the right-pointing triangle.
void drawTriangle(QPainter& p, const QRectF& cell, int column, QColor ink) {
    const qreal c = cell.width();
    const QPointF o = cell.topLeft();
    auto at = [&](qreal x, qreal y) { return o + QPointF(x * c, y * c); };
    QPolygonF tri;
    switch (column) {
    case sb::UpArrow:
        tri << at(0.5, 0.3) << at(0.78, 0.68) << at(0.22, 0.68);
        break;
    case sb::DownArrow:
        tri << at(0.22, 0.32) << at(0.78, 0.32) << at(0.5, 0.7);
        break;
    case sb::LeftArrow:
        tri << at(0.3, 0.5) << at(0.68, 0.22) << at(0.68, 0.78);
        break;
    default:
        tri << at(0.32, 0.22) << at(0.7, 0.5) << at(0.32, 0.78);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(tri);
}

// Each cell is kCell pixels square; the row is the state and the column is the piece. The image is
// first filled opaque with panelBottom, and unlike the window pictures it is not passed through
// onColourKey.
QImage scrollBarSkin() {
    QImage image = blankPicture(sb::kSize);
    image.fill(kP.panelBottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = sb::kCell;
    // Both colour tables are indexed by row, and each holds three entries for rows 0 to 2.
    static const QColor kArrowBack[] = {QColor(0x2a, 0x2d, 0x33), QColor(0x3a, 0x3f, 0x47),
                                        QColor(0x1f, 0x6a, 0x96)};
    static const QColor kThumb[] = {QColor(0x55, 0x5b, 0x66), QColor(0x6c, 0x74, 0x80), kP.accent};
    for (int row = 0; row < sb::kRows; ++row) {
        // The last column is never drawn, so it keeps the panelBottom fill.
        for (int column = 0; column < sb::kColumns - 1; ++column) {
            const QRectF cell(column * w, row * w, w, w);
            const bool vertical = column < sb::LeftArrow;
            // The column's remainder by 4 chooses the piece: 0 and 1 are arrows, 2 is the thumb,
            // and anything else is track.
            switch (column % 4) {
            case 0:
            case 1:
                p.fillRect(cell, kArrowBack[row]);
                drawTriangle(p, cell, column, row == sb::Normal ? kP.glyph : QColor(Qt::white));
                break;
            case 2: {
                // Rounded only within the 3-pixel ends, so the middle tiles seamlessly along the bar.
                p.fillRect(cell, QColor(0x1a, 0x1c, 0x20));
                // The thumb is narrowed by 3 pixels only across the bar, so it spans the whole
                // cell along the bar's length.
                const QRectF thumb = vertical ? cell.adjusted(3, 0, -3, 0) : cell.adjusted(0, 3, 0, -3);
                p.setPen(Qt::NoPen);
                p.setBrush(kThumb[row]);
                p.drawRoundedRect(thumb, 3, 3);
                break;
            }
            default:
                // Track cells are always taken from the normal row; all rows hold the same.
                p.fillRect(cell, QColor(0x1a, 0x1c, 0x20));
                if (vertical) {
                    // A 1-pixel line runs along the centre of the track in the bar's direction.
                    p.fillRect(QRectF(cell.center().x() - 0.5, cell.top(), 1, w), QColor(0x2c, 0x30, 0x36));
                } else {
                    p.fillRect(QRectF(cell.left(), cell.center().y() - 0.5, w, 1), QColor(0x2c, 0x30, 0x36));
                }
                break;
            }
        }
    }
    return image;
}

// The program's icon: one marked key cap.
QImage programIcon() {
    // The icon is a fixed 64 by 64 pixels, with no picture scale or device pixel ratio.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    fillGradient(p, QRectF(4, 4, 56, 56), 10, QColor(0xc0, 0x62, 0x0c), QColor(0x8a, 0x44, 0x06),
                 QColor(0x1a, 0x14, 0x0c), 2);
    fillGradient(p, QRectF(11, 8, 42, 40), 8, kP.markTop, kP.markBottom, QColor(0xff, 0xd2, 0x8a));
    p.setPen(kP.markText);
    p.setFont(face(30, true));
    p.drawText(QRectF(11, 8, 42, 40), Qt::AlignCenter, QStringLiteral("T"));
    return image;
}

// Pairs a picture id with the function that draws it, for writePicture to look up.
struct PictureDrawer {
    int id;
    std::function<QImage()> draw;
};

// The array has one slot for each row of kPictures. Slots beyond the listed entries are
// value-initialised with an empty draw function, which is why writePicture's search also tests
// `d.draw`.
const std::array<PictureDrawer, layout::kPictures.size()> kDrawers{{
    {mw::kBackgroundPicture, [] { return mainWindow(State::Normal); }},
    {mw::kHoverPicture, [] { return mainWindow(State::Hover); }},
    {mw::kSelectedPicture, [] { return mainWindow(State::Selected); }},
    {sb::kPicture, [] { return scrollBarSkin(); }},
    {pw::kBackgroundPicture, [] { return progressWindow(State::Normal); }},
    {pw::kHoverPicture, [] { return progressWindow(State::Hover); }},
    {pw::kSelectedPicture, [] { return progressWindow(State::Selected); }},
    {layout::backlight::kBackgroundPicture,
     [] { return drawDialogPicture(layout::backlight::kBackgroundPicture); }},
    {layout::backlight::kSelectedPicture,
     [] { return drawDialogPicture(layout::backlight::kSelectedPicture); }},
    {layout::firmware::kBackgroundPicture,
     [] { return drawDialogPicture(layout::firmware::kBackgroundPicture); }},
    {layout::firmware::kHoverPicture, [] { return drawDialogPicture(layout::firmware::kHoverPicture); }},
    {layout::firmware::kSelectedPicture,
     [] { return drawDialogPicture(layout::firmware::kSelectedPicture); }},
}};

// Writes one picture at one scale; false (having said why) when it cannot.
bool writePicture(const QDir& out, const layout::PictureRow& row, QTextStream& list) {
    // The key map editor's drawing is tried first. A null image makes the code fall back to
    // kDrawers.
    QImage image = drawKeyMapPicture(row.id);
    if (image.isNull()) {
        const auto drawer =
            std::find_if(kDrawers.begin(), kDrawers.end(), [&](auto& d) { return d.id == row.id && d.draw; });
        if (drawer == kDrawers.end()) {
            std::fprintf(stderr, "tovik_skin_painter: no drawing for picture %d\n", row.id);
            return false;
        }
        image = drawer->draw();
    }
    const qreal scale = pictureScale();
    // The expected size uses the same rounding as blankPicture. For example, a 400 by 300 row at
    // scale 2 must be exactly 800 by 600.
    if (image.width() != qRound(row.size.width * scale) ||
        image.height() != qRound(row.size.height * scale)) {
        std::fprintf(stderr, "tovik_skin_painter: picture %d has the wrong size\n", row.id);
        return false;
    }
    // The file name depends on both the picture id and the integer scale, so each scale is written
    // to its own file.
    const QString name = QString::fromStdString(tovik::layout::picturePath(row.id, static_cast<int>(scale)));
    if (!image.save(out.filePath(name), "PNG")) {
        std::fprintf(stderr, "tovik_skin_painter: cannot write %s\n", qPrintable(out.filePath(name)));
        return false;
    }
    // Each picture that is written adds one file entry to the resource collection.
    list << "    <file>" << name << "</file>\n";
    return true;
}

} // namespace

// The application object is constructed before any QPainter or QFont is used. A bad command line
// returns 2, and any failure to create or write returns 1.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovik_skin_painter <output directory>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the pictures subdirectory and any missing parents.
    if (!QDir().mkpath(out.filePath(QStringLiteral("pictures")))) {
        std::fprintf(stderr, "tovik_skin_painter: cannot create %s\n", argv[1]);
        return 1;
    }
    QFile qrc(out.filePath(QStringLiteral("TovikRES.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "tovik_skin_painter: cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    // `list` is declared after `qrc`, so it is destroyed first and flushes its text into the
    // still-open file.
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/\">\n";
    // Scales form the outer loop and pictures the inner loop. The first failure returns at once,
    // leaving a resource collection file without its closing tags.
    for (const int scale : layout::kPictureScales) {
        pictureScale() = scale;
        for (const auto& row : layout::kPictures) {
            if (!writePicture(out, row, list)) return 1;
        }
    }
    // The icon ignores the picture scale. The scale is reset to 1 before the icon is drawn.
    pictureScale() = 1;
    const QString icon = QStringLiteral("icons/tovik.png");
    if (!QDir().mkpath(out.filePath(QStringLiteral("icons"))) ||
        !programIcon().save(out.filePath(icon), "PNG")) {
        std::fprintf(stderr, "tovik_skin_painter: cannot write %s\n", qPrintable(out.filePath(icon)));
        return 1;
    }
    list << "    <file>" << icon << "</file>\n";
    // Closes the tags opened at the start of the resource collection file.
    list << "  </qresource>\n</RCC>\n";
    return 0;
}
