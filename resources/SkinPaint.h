#pragma once

// The skin's colours and the drawing helpers every picture of the skin painter shares.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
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

} // namespace tovik::skin
