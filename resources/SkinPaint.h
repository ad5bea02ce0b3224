#pragma once

// The skin's colours and the drawing helpers every picture of the skin painter shares.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

#include "skin/SkinColor.h"
#include "skin/SkinLayout.h"

namespace tovik::skin {

namespace layout = tovik::layout;

// One dark skin for every window.
struct Palette {
    QColor key = toColor(layout::kColourKey);
    QColor panelTop{0x26, 0x29, 0x2f};
    QColor panelBottom{0x17, 0x19, 0x1d};
    QColor header{0x1c, 0x1e, 0x23};
    QColor border{0x3c, 0x41, 0x4a};
    QColor faceTop{0x34, 0x38, 0x40};
    QColor faceBottom{0x27, 0x2a, 0x30};
    QColor faceBorder{0x4a, 0x50, 0x5a};
    QColor hoverTop{0x44, 0x4b, 0x56};
    QColor hoverBottom{0x33, 0x38, 0x41};
    QColor accent{0x2f, 0xb8, 0xff};
    QColor markTop{0xff, 0xbe, 0x55};
    QColor markBottom{0xf0, 0x86, 0x1a};
    QColor markText{0x1a, 0x14, 0x0c};
    QColor glyph{0xc8, 0xcb, 0xd0};
    QColor danger{0xd9, 0x46, 0x3b};
    QColor caseFill{0x10, 0x12, 0x15};
    QColor strip{0xd4, 0xd8, 0xde};
    QColor trough{0x0f, 0x11, 0x13};
};
inline const Palette kP;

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

} // namespace tovik::skin
