// The pictures of the backlight editor (131, 132) and the firmware update window (128 to 130), in the
// skin of the other windows, drawn from the two windows' layout tables.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "BacklightLayout.h"
#include "FirmwareLayout.h"

namespace layout = tovik::layout;
namespace bl = tovik::layout::backlight;
namespace fw = tovik::layout::firmware;

namespace {

enum class Face { Normal, Hover, Pressed };

// The dark skin's colours.
const QColor kPanelTop{0x26, 0x29, 0x2f};
const QColor kPanelBottom{0x17, 0x19, 0x1d};
const QColor kHeader{0x1c, 0x1e, 0x23};
const QColor kBorder{0x3c, 0x41, 0x4a};
const QColor kFaceTop{0x34, 0x38, 0x40};
const QColor kFaceBottom{0x27, 0x2a, 0x30};
const QColor kFaceBorder{0x4a, 0x50, 0x5a};
const QColor kHoverTop{0x44, 0x4b, 0x56};
const QColor kHoverBottom{0x33, 0x38, 0x41};
const QColor kAccent{0x2f, 0xb8, 0xff};
const QColor kMarkTop{0xff, 0xbe, 0x55};
const QColor kMarkBottom{0xf0, 0x86, 0x1a};
const QColor kGlyph{0xc8, 0xcb, 0xd0};
const QColor kDanger{0xd9, 0x46, 0x3b};
const QColor kCaseFill{0x10, 0x12, 0x15};
const QColor kTrough{0x0f, 0x11, 0x13};

QColor toColor(layout::Rgb c) {
    return QColor(layout::red(c), layout::green(c), layout::blue(c));
}

QFont face(int pixels, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QRectF toRectF(const layout::Rect& r) {
    return QRectF(r.left, r.top, r.width(), r.height());
}

void fillGradient(QPainter& p, const QRectF& r, qreal radius, QColor top, QColor bottom, QColor border,
                  qreal borderWidth = 1) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(g);
    const qreal half = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(half, half, -half, -half), radius, radius);
}

// A rounded panel on the window's colour key; the outline is drawn hard so no blend of the key colour
// survives next to the panel.
void drawPanel(QPainter& p, layout::Size size, QColor key, int radius, int headerHeight) {
    p.fillRect(0, 0, size.width, size.height, key);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, size.width, size.height), radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient g(0, 0, 0, size.height);
    g.setColorAt(0, kPanelTop);
    g.setColorAt(1, kPanelBottom);
    p.fillPath(outline, g);
    p.save();
    p.setClipPath(outline);
    p.fillRect(0, 0, size.width, headerHeight, kHeader);
    p.fillRect(0, headerHeight, size.width, 1, kBorder);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kBorder, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.75, 0.75, size.width - 1.5, size.height - 1.5), radius, radius);
    p.restore();
    p.setRenderHint(QPainter::Antialiasing, true);
}

void drawButton(QPainter& p, const layout::Rect& rect, Face look) {
    const QRectF r = toRectF(rect).adjusted(3, 3, -3, -3);
    switch (look) {
    case Face::Normal:
        fillGradient(p, r, 6, kFaceTop, kFaceBottom, kFaceBorder);
        break;
    case Face::Hover:
        fillGradient(p, r, 6, kHoverTop, kHoverBottom, kAccent, 1.5);
        break;
    case Face::Pressed:
        fillGradient(p, r, 6, kFaceBottom, kFaceTop, kAccent, 1.5);
        break;
    }
}

void drawCloseButton(QPainter& p, const layout::Rect& rect, Face look) {
    const QRectF r = toRectF(rect);
    const qreal side = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (look != Face::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Face::Pressed ? kDanger.darker(130) : kDanger);
        p.drawRoundedRect(box, 4, 4);
    }
    p.setPen(QPen(look == Face::Normal ? kGlyph : QColor(Qt::white), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF g = box.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}

void drawControls(QPainter& p, std::span<const layout::ControlSpec> controls, Face look) {
    for (const auto& c : controls) {
        if (c.look == layout::Look::Button) drawButton(p, c.rect, look);
        if (c.look == layout::Look::CloseButton) drawCloseButton(p, c.rect, look);
    }
}

// ---- Backlight editor -------------------------------------------------------------------------------

layout::Rect keyboardCase() {
    layout::Rect r{1 << 20, 1 << 20, 0, 0};
    for (const auto& key : bl::keys()) {
        r.left = std::min(r.left, key.left);
        r.top = std::min(r.top, key.top);
        r.right = std::max(r.right, key.right);
        r.bottom = std::max(r.bottom, key.bottom);
    }
    return {r.left - 14, r.top - 14, r.right + 14, r.bottom + 14};
}

// Legends split at the space when they do not fit on one line of the cap.
QString legendFor(const char* name, const QFontMetrics& metrics, int width) {
    QString text = QString::fromUtf8(name);
    if (metrics.horizontalAdvance(text) > width && text.contains(QLatin1Char(' '))) {
        text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    }
    return text;
}

// The cap fills the key's rectangle, so the colour frame the editor draws just outside it reads as the
// key's light.
void drawKeyCap(QPainter& p, int keyIndex, const layout::Rect& rect, bool marked) {
    const QRectF cap = toRectF(rect);
    const QRectF top = cap.adjusted(3, 2, -3, -6);
    if (marked) {
        fillGradient(p, cap, 4, QColor(0x6a, 0x3c, 0x0c), QColor(0x4a, 0x28, 0x06), kMarkBottom, 1.5);
        fillGradient(p, top, 4, QColor(0x5c, 0x3b, 0x16), QColor(0x40, 0x29, 0x0d), kMarkBottom.darker(110));
    } else {
        fillGradient(p, cap, 4, QColor(0x2a, 0x2d, 0x33), QColor(0x1c, 0x1e, 0x22), QColor(0x0b, 0x0c, 0x0e));
        fillGradient(p, top, 4, kFaceTop, kFaceBottom, kFaceBorder);
    }
    const QFont font = face(12, marked);
    p.setFont(font);
    p.setPen(marked ? kMarkTop : kGlyph);
    p.drawText(top.adjusted(2, 2, -2, -2), Qt::AlignCenter,
               legendFor(bl::keyName(keyIndex), QFontMetrics(font), static_cast<int>(top.width()) - 6));
}

// 131 with marked = false; 132, which shows hovered commands and marked keys alike, with marked = true.
QImage backlightPicture(bool marked) {
    QImage image(bl::kSize.width, bl::kSize.height, QImage::Format_RGB32);
    QPainter p(&image);
    drawPanel(p, bl::kSize, toColor(layout::kColourKey), 16, 76);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.setPen(QColor(0xe8, 0xea, 0xee));
    p.setFont(face(28, true));
    p.drawText(QRectF(50, 18, 200, 44), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tovik"));

    fillGradient(p, toRectF(keyboardCase()), 12, QColor(0x1a, 0x1c, 0x20), kCaseFill,
                 QColor(0x33, 0x37, 0x3e), 1.5);
    int keyIndex = 1;
    for (const auto& key : bl::keys())
        drawKeyCap(p, keyIndex++, key, marked);

    drawControls(p, bl::controls(), marked ? Face::Hover : Face::Normal);
    return image;
}

// ---- Firmware update window -------------------------------------------------------------------------

QImage firmwarePicture(Face look) {
    QImage image(fw::kSize.width, fw::kSize.height, QImage::Format_RGB32);
    QPainter p(&image);
    drawPanel(p, fw::kSize, toColor(fw::kColourKey), 12, 54);

    // Wells under the two text fields, which the window lays over them.
    for (const auto& field : {fw::kVersionField, fw::kPathField}) {
        fillGradient(p, toRectF(field).adjusted(-3, -3, 3, 3), 3, toColor(fw::kFieldBackground),
                     toColor(fw::kFieldBackground), kBorder);
    }
    // Trough of the bar; the selected picture holds it filled.
    const QRectF bar = toRectF(fw::kBar);
    fillGradient(p, bar.adjusted(-2, -2, 2, 2), 4, kTrough, QColor(0x1a, 0x1c, 0x20), kBorder);
    if (look == Face::Pressed) {
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0x6f, 0xd3, 0xff));
        g.setColorAt(1, QColor(0x1b, 0x8c, 0xd0));
        p.fillRect(bar, g);
    }
    drawControls(p, fw::controls(), look);
    return image;
}

} // namespace

// Called by the skin painter: picture id to image, or a null image for an id drawn elsewhere.
QImage drawDialogPicture(int id) {
    switch (id) {
    case bl::kBackgroundPicture:
        return backlightPicture(false);
    case bl::kSelectedPicture:
        return backlightPicture(true);
    case fw::kBackgroundPicture:
        return firmwarePicture(Face::Normal);
    case fw::kHoverPicture:
        return firmwarePicture(Face::Hover);
    case fw::kSelectedPicture:
        return firmwarePicture(Face::Pressed);
    default:
        return {};
    }
}
