#pragma once

// The skin's colours and the drawing helpers every picture of the skin painter shares.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include "skin/SkinColor.h"
#include "skin/SkinLayout.h"
#include "skin/SkinPalette.h"

namespace tovik::skin {

namespace layout = tovik::layout;

inline QFont face(int pixels, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

inline QRectF toRectF(const layout::Rect& r) {
    return QRectF(r.left, r.top, r.width(), r.height());
}

inline void fillGradient(QPainter& p, const QRectF& r, qreal radius, QColor top, QColor bottom, QColor border,
                         qreal borderWidth = 1) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(g);
    const qreal half = borderWidth / 2;
    p.drawRoundedRect(r.adjusted(half, half, -half, -half), radius, radius);
}

// The device pixel ratio the pictures are being drawn for. Every picture is drawn in the window's
// logical coordinates; at a ratio above 1 its pixels are that much denser, so edges and legends are
// drawn at the screen's own resolution instead of being enlarged afterwards.
inline qreal& pictureScale() {
    static qreal scale = 1;
    return scale;
}

// A picture drawn on transparency, made opaque for a keyed window: a pixel the drawing covers at least
// half of keeps its colour, laid over `backdrop` where it is partly covered; every other pixel becomes
// exactly the key colour. So the smooth edges blend with the panel's own border, never with the key.
inline QImage onColourKey(const QImage& drawn, QColor key, QColor backdrop) {
    const QImage source = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(source.devicePixelRatio());
    const QRgb keyed = key.rgb();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            if (a < 128) {
                line[x] = keyed;
                continue;
            }
            const int rest = 255 - a;
            line[x] = qRgb(qRed(p) + (backdrop.red() * rest + 127) / 255,
                           qGreen(p) + (backdrop.green() * rest + 127) / 255,
                           qBlue(p) + (backdrop.blue() * rest + 127) / 255);
        }
    }
    return out;
}

// A new picture of `size` logical pixels to draw on, at the current picture scale: transparent until
// the panel covers it.
inline QImage blankPicture(layout::Size size) {
    const qreal scale = pictureScale();
    QImage image(qRound(size.width * scale), qRound(size.height * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

// The window's body: a rounded panel with a header band and a smooth border, drawn on transparency.
inline void drawPanel(QPainter& p, layout::Size size, int radius, int headerHeight) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, size.width, size.height), radius, radius);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, size.height);
    g.setColorAt(0, kP.panelTop);
    g.setColorAt(1, kP.panelBottom);
    p.fillPath(outline, g);
    p.save();
    p.setClipPath(outline);
    p.fillRect(0, 0, size.width, headerHeight, kP.header);
    p.fillRect(0, headerHeight, size.width, 1, kP.border);
    p.restore();
    p.setPen(QPen(kP.border, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.75, 0.75, size.width - 1.5, size.height - 1.5), radius, radius);
}

} // namespace tovik::skin
