// The pictures of the backlight editor (131, 132) and the firmware update window (128 to 130), in the
// skin of the other windows, drawn from the two windows' layout tables.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "resources/SkinPaint.h"
#include "skin/BacklightLayout.h"
#include "skin/FirmwareLayout.h"
#include "skin/SkinColor.h"

namespace layout = tovik::layout;
namespace bl = tovik::layout::backlight;
namespace fw = tovik::layout::firmware;

using namespace tovik::skin;

namespace {

enum class Face { Normal, Hover, Pressed };

void drawButton(QPainter& p, const layout::Rect& rect, Face look) {
    const QRectF r = toRectF(rect).adjusted(3, 3, -3, -3);
    switch (look) {
    case Face::Normal:
        fillGradient(p, r, 6, kP.faceTop, kP.faceBottom, kP.faceBorder);
        break;
    case Face::Hover:
        fillGradient(p, r, 6, kP.hoverTop, kP.hoverBottom, kP.accent, 1.5);
        break;
    case Face::Pressed:
        fillGradient(p, r, 6, kP.faceBottom, kP.faceTop, kP.accent, 1.5);
        break;
    }
}

void drawCloseButton(QPainter& p, const layout::Rect& rect, Face look) {
    const QRectF r = toRectF(rect);
    const qreal side = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (look != Face::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Face::Pressed ? kP.danger.darker(130) : kP.danger);
        p.drawRoundedRect(box, 4, 4);
    }
    p.setPen(QPen(look == Face::Normal ? kP.glyph : QColor(Qt::white), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF g = box.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}

void drawControls(QPainter& p, std::span<const layout::ControlRow> controls, Face look) {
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
        fillGradient(p, cap, 4, QColor(0x6a, 0x3c, 0x0c), QColor(0x4a, 0x28, 0x06), kP.markBottom, 1.5);
        fillGradient(p, top, 4, QColor(0x5c, 0x3b, 0x16), QColor(0x40, 0x29, 0x0d),
                     kP.markBottom.darker(110));
    } else {
        fillGradient(p, cap, 4, QColor(0x2a, 0x2d, 0x33), QColor(0x1c, 0x1e, 0x22), QColor(0x0b, 0x0c, 0x0e));
        fillGradient(p, top, 4, kP.faceTop, kP.faceBottom, kP.faceBorder);
    }
    const QFont font = face(12, marked);
    p.setFont(font);
    p.setPen(marked ? kP.markTop : kP.glyph);
    p.drawText(top.adjusted(2, 2, -2, -2), Qt::AlignCenter,
               legendFor(bl::keyName(keyIndex), QFontMetrics(font), static_cast<int>(top.width()) - 6));
}

// 131 with marked = false; 132, which shows hovered commands and marked keys alike, with marked = true.
QImage backlightPicture(bool marked) {
    QImage image = blankPicture(bl::kSize);
    QPainter p(&image);
    drawPanel(p, bl::kSize, 16, 76);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.setPen(QColor(0xe8, 0xea, 0xee));
    p.setFont(face(28, true));
    p.drawText(QRectF(50, 18, 200, 44), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tovik"));

    fillGradient(p, toRectF(keyboardCase()), 12, QColor(0x1a, 0x1c, 0x20), kP.caseFill,
                 QColor(0x33, 0x37, 0x3e), 1.5);
    int keyIndex = 1;
    for (const auto& key : bl::keys())
        drawKeyCap(p, keyIndex++, key, marked);

    drawControls(p, bl::controls(), marked ? Face::Hover : Face::Normal);
    p.end();
    return onColourKey(image, toColor(layout::kColourKey), kP.border);
}

// ---- Firmware update window -------------------------------------------------------------------------

QImage firmwarePicture(Face look) {
    QImage image = blankPicture(fw::kSize);
    QPainter p(&image);
    drawPanel(p, fw::kSize, 12, 54);

    // Wells under the two text fields, which the window lays over them.
    for (const auto& field : {fw::kVersionField, fw::kPathField}) {
        fillGradient(p, toRectF(field).adjusted(-3, -3, 3, 3), 3, toColor(fw::kFieldBackground),
                     toColor(fw::kFieldBackground), kP.border);
    }
    // Trough of the bar; the selected picture holds it filled.
    const QRectF bar = toRectF(fw::kBar);
    fillGradient(p, bar.adjusted(-2, -2, 2, 2), 4, kP.trough, QColor(0x1a, 0x1c, 0x20), kP.border);
    if (look == Face::Pressed) {
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(0x6f, 0xd3, 0xff));
        g.setColorAt(1, QColor(0x1b, 0x8c, 0xd0));
        p.fillRect(bar, g);
    }
    drawControls(p, fw::controls(), look);
    p.end();
    return onColourKey(image, toColor(fw::kColourKey), kP.border);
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
