// The key assignment editor's page pictures (107 to 127): for each of the seven pages a normal, a
// hover and a pressed picture, each holding the frame and that page's controls at their rectangles.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "resources/SkinPaint.h"
#include "skin/KeyMapLayout.h"

namespace layout = tovik::layout;
namespace km = tovik::layout::keymap;

using namespace tovik::skin;

namespace {

enum class Face { Normal, Hover, Pressed };

constexpr int kHeader = 48;
const QColor kWell{0x12, 0x14, 0x17};
const QColor kRowHover{0x2c, 0x3a, 0x48};
const QColor kRowSelected{0x1f, 0x6a, 0x96};

// The sheet under the tabs that holds the page's controls.
void drawSheet(QPainter& p) {
    fillGradient(p, QRectF(20, 92, 570, 226), 8, QColor(0x22, 0x25, 0x2b), QColor(0x1b, 0x1d, 0x22),
                 kP.border);
}

void drawWell(QPainter& p, const QRectF& r) {
    fillGradient(p, r, 4, kWell, kWell, kP.border);
}

void drawButton(QPainter& p, const layout::Rect& rect, Face face) {
    const QRectF r = toRectF(rect).adjusted(2, 2, -2, -2);
    switch (face) {
    case Face::Normal:
        fillGradient(p, r, 6, kP.faceTop, kP.faceBottom, kP.faceBorder);
        break;
    case Face::Hover:
        fillGradient(p, r, 6, kP.hoverTop, kP.hoverBottom, kP.accent, 1.5);
        break;
    case Face::Pressed:
        fillGradient(p, r, 6, QColor(0x1f, 0x6a, 0x96), QColor(0x16, 0x4c, 0x6c), kP.accent, 1.5);
        break;
    }
}

void drawTab(QPainter& p, const layout::Rect& rect, Face face, bool current) {
    const QRectF r = toRectF(rect).adjusted(1, 1, -1, 0);
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, 0, 0, 8), 7, 7);
    p.save();
    p.setClipRect(r);
    QColor top = kP.faceTop, bottom = kP.faceBottom, border = kP.faceBorder;
    if (current || face == Face::Pressed) {
        top = QColor(0x2c, 0x30, 0x37);
        bottom = QColor(0x22, 0x25, 0x2b);
        border = kP.accent;
    } else if (face == Face::Hover) {
        top = kP.hoverTop;
        bottom = kP.hoverBottom;
        border = kP.accent;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, 1.2));
    p.setBrush(g);
    p.drawPath(path);
    if (current) p.fillRect(QRectF(r.left() + 10, r.top() + 2, r.width() - 20, 3), kP.accent);
    p.restore();
}

void drawClose(QPainter& p, const layout::Rect& rect, Face face) {
    const QRectF box = toRectF(rect);
    if (face != Face::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(face == Face::Pressed ? kP.danger.darker(130) : kP.danger);
        p.drawRoundedRect(box, 4, 4);
    }
    p.setPen(QPen(face == Face::Normal ? kP.glyph : QColor(Qt::white), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF g = box.adjusted(6, 6, -6, -6);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
}

void drawRadio(QPainter& p, const layout::Rect& rect, Face face) {
    const QRectF r = toRectF(rect);
    const qreal side = std::min(r.width(), r.height()) - 4;
    const QRectF c(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    p.setPen(QPen(face == Face::Normal ? kP.faceBorder.lighter(130) : kP.accent, 1.6));
    p.setBrush(face == Face::Hover ? kP.hoverBottom : kWell);
    p.drawEllipse(c);
    if (face == Face::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 230, 90));
        p.drawEllipse(c.adjusted(side * 0.25, side * 0.25, -side * 0.25, -side * 0.25));
    }
}

void drawRow(QPainter& p, const layout::Rect& rect, Face face) {
    if (face == Face::Normal) return;
    p.fillRect(toRectF(rect), face == Face::Hover ? kRowHover : kRowSelected);
}

void drawItem(QPainter& p, const layout::Rect& rect, Face face) {
    const QRectF r = toRectF(rect).adjusted(0, 0, 0, 0);
    switch (face) {
    case Face::Normal:
        p.fillRect(r, QColor(0x26, 0x29, 0x2f));
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), QColor(0x1a, 0x1c, 0x20));
        break;
    case Face::Hover:
        p.fillRect(r, kRowHover);
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), kP.accent);
        break;
    case Face::Pressed:
        p.fillRect(r, QColor(0x5c, 0x3b, 0x16));
        p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), kP.markBottom);
        break;
    }
}

// ---- Glyphs -----------------------------------------------------------------------------------------

void speaker(QPainter& p, const QRectF& g) {
    QPolygonF s;
    s << QPointF(g.left(), g.top() + g.height() * 0.35)
      << QPointF(g.left() + g.width() * 0.2, g.top() + g.height() * 0.35)
      << QPointF(g.left() + g.width() * 0.45, g.top() + g.height() * 0.12)
      << QPointF(g.left() + g.width() * 0.45, g.bottom() - g.height() * 0.12)
      << QPointF(g.left() + g.width() * 0.2, g.bottom() - g.height() * 0.35)
      << QPointF(g.left(), g.bottom() - g.height() * 0.35);
    p.drawPolygon(s);
}

QPolygonF triangleRight(qreal x, qreal y, qreal w, qreal h) {
    QPolygonF t;
    t << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
    return t;
}
QPolygonF triangleLeft(qreal x, qreal y, qreal w, qreal h) {
    QPolygonF t;
    t << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
    return t;
}

void drawGlyph(QPainter& p, km::Glyph glyph, const QRectF& g, QColor ink) {
    p.save();
    const QPen line(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    const qreal x = g.left(), y = g.top(), w = g.width(), h = g.height();
    const QPointF c = g.center();
    auto solid = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
    };
    switch (glyph) {
    case km::Glyph::MediaSelect: {
        // A note.
        solid();
        p.drawEllipse(QRectF(x + w * 0.12, y + h * 0.62, w * 0.32, h * 0.26));
        p.drawEllipse(QRectF(x + w * 0.56, y + h * 0.52, w * 0.32, h * 0.26));
        p.setPen(line);
        p.drawLine(QPointF(x + w * 0.42, y + h * 0.72), QPointF(x + w * 0.42, y + h * 0.12));
        p.drawLine(QPointF(x + w * 0.86, y + h * 0.62), QPointF(x + w * 0.86, y + h * 0.02));
        p.drawLine(QPointF(x + w * 0.42, y + h * 0.12), QPointF(x + w * 0.86, y + h * 0.02));
        break;
    }
    case km::Glyph::PlayPause:
        solid();
        p.drawPolygon(triangleRight(x, y + h * 0.15, w * 0.45, h * 0.7));
        p.drawRect(QRectF(x + w * 0.6, y + h * 0.15, w * 0.13, h * 0.7));
        p.drawRect(QRectF(x + w * 0.82, y + h * 0.15, w * 0.13, h * 0.7));
        break;
    case km::Glyph::Stop:
        solid();
        p.drawRect(QRectF(x + w * 0.2, y + h * 0.2, w * 0.6, h * 0.6));
        break;
    case km::Glyph::Next:
        solid();
        p.drawPolygon(triangleRight(x + w * 0.05, y + h * 0.2, w * 0.38, h * 0.6));
        p.drawPolygon(triangleRight(x + w * 0.43, y + h * 0.2, w * 0.38, h * 0.6));
        p.drawRect(QRectF(x + w * 0.83, y + h * 0.2, w * 0.12, h * 0.6));
        break;
    case km::Glyph::Previous:
        solid();
        p.drawRect(QRectF(x + w * 0.05, y + h * 0.2, w * 0.12, h * 0.6));
        p.drawPolygon(triangleLeft(x + w * 0.19, y + h * 0.2, w * 0.38, h * 0.6));
        p.drawPolygon(triangleLeft(x + w * 0.57, y + h * 0.2, w * 0.38, h * 0.6));
        break;
    case km::Glyph::VolumeDown:
    case km::Glyph::VolumeUp:
    case km::Glyph::Mute: {
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        speaker(p, QRectF(x, y + h * 0.1, w, h * 0.8));
        p.setPen(line);
        const qreal sx = x + w * 0.62, sy = c.y();
        if (glyph == km::Glyph::Mute) {
            p.drawLine(QPointF(sx, sy - h * 0.16), QPointF(sx + w * 0.32, sy + h * 0.16));
            p.drawLine(QPointF(sx, sy + h * 0.16), QPointF(sx + w * 0.32, sy - h * 0.16));
        } else {
            p.drawLine(QPointF(sx, sy), QPointF(sx + w * 0.34, sy));
            if (glyph == km::Glyph::VolumeUp)
                p.drawLine(QPointF(sx + w * 0.17, sy - h * 0.17), QPointF(sx + w * 0.17, sy + h * 0.17));
        }
        break;
    }
    case km::Glyph::Back:
    case km::Glyph::Forward: {
        const bool back = glyph == km::Glyph::Back;
        const qreal l = x + w * 0.12, r = x + w * 0.88;
        p.drawLine(QPointF(l, c.y()), QPointF(r, c.y()));
        const QPointF tip = back ? QPointF(l, c.y()) : QPointF(r, c.y());
        const qreal d = back ? w * 0.3 : -w * 0.3;
        p.drawLine(tip, QPointF(tip.x() + d, c.y() - h * 0.28));
        p.drawLine(tip, QPointF(tip.x() + d, c.y() + h * 0.28));
        break;
    }
    case km::Glyph::BrowserStop: {
        // An octagon with a cross.
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
            oct << QPointF(c.x() + std::cos(a) * w * 0.46, c.y() + std::sin(a) * h * 0.46);
        }
        p.drawPolygon(oct);
        p.drawLine(QPointF(c.x() - w * 0.17, c.y() - h * 0.17), QPointF(c.x() + w * 0.17, c.y() + h * 0.17));
        p.drawLine(QPointF(c.x() + w * 0.17, c.y() - h * 0.17), QPointF(c.x() - w * 0.17, c.y() + h * 0.17));
        break;
    }
    case km::Glyph::Refresh: {
        const QRectF arc = g.adjusted(w * 0.1, h * 0.1, -w * 0.1, -h * 0.1);
        p.drawArc(arc, 60 * 16, 280 * 16);
        const QPointF end(c.x() + std::cos(60 * M_PI / 180) * arc.width() / 2,
                          c.y() - std::sin(60 * M_PI / 180) * arc.height() / 2);
        solid();
        QPolygonF head;
        head << end + QPointF(-w * 0.02, -h * 0.2) << end + QPointF(w * 0.22, h * 0.02)
             << end + QPointF(-w * 0.08, h * 0.14);
        p.drawPolygon(head);
        break;
    }
    case km::Glyph::Favourites: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double a = (-90.0 + 36.0 * i) * M_PI / 180.0;
            const double r = (i % 2 == 0) ? 0.5 : 0.22;
            star << QPointF(c.x() + std::cos(a) * w * r, c.y() + h * 0.04 + std::sin(a) * h * r);
        }
        solid();
        p.drawPolygon(star);
        break;
    }
    case km::Glyph::Search:
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(x + w * 0.08, y + h * 0.08, w * 0.55, h * 0.55));
        p.drawLine(QPointF(x + w * 0.56, y + h * 0.56), QPointF(x + w * 0.92, y + h * 0.92));
        break;
    case km::Glyph::Mail:
        p.drawRect(QRectF(x + w * 0.05, y + h * 0.2, w * 0.9, h * 0.6));
        p.drawLine(QPointF(x + w * 0.05, y + h * 0.2), QPointF(c.x(), y + h * 0.55));
        p.drawLine(QPointF(x + w * 0.95, y + h * 0.2), QPointF(c.x(), y + h * 0.55));
        break;
    case km::Glyph::Home: {
        QPolygonF roof;
        roof << QPointF(x + w * 0.05, y + h * 0.48) << QPointF(c.x(), y + h * 0.08)
             << QPointF(x + w * 0.95, y + h * 0.48);
        p.drawPolyline(roof);
        p.drawRect(QRectF(x + w * 0.2, y + h * 0.45, w * 0.6, h * 0.48));
        solid();
        p.drawRect(QRectF(x + w * 0.42, y + h * 0.62, w * 0.16, h * 0.31));
        break;
    }
    case km::Glyph::Computer:
        p.drawRoundedRect(QRectF(x + w * 0.05, y + h * 0.08, w * 0.9, h * 0.6), 2, 2);
        p.drawLine(QPointF(c.x(), y + h * 0.68), QPointF(c.x(), y + h * 0.85));
        p.drawLine(QPointF(x + w * 0.25, y + h * 0.88), QPointF(x + w * 0.75, y + h * 0.88));
        break;
    case km::Glyph::Calculator: {
        p.drawRoundedRect(QRectF(x + w * 0.15, y + h * 0.02, w * 0.7, h * 0.96), 2, 2);
        solid();
        p.drawRect(QRectF(x + w * 0.27, y + h * 0.12, w * 0.46, h * 0.18));
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                p.drawRect(
                    QRectF(x + w * (0.27 + col * 0.17), y + h * (0.42 + row * 0.17), w * 0.1, h * 0.1));
        }
        break;
    }
    case km::Glyph::Wake: {
        // A sun.
        solid();
        p.drawEllipse(c, w * 0.2, h * 0.2);
        p.setPen(line);
        for (int i = 0; i < 8; ++i) {
            const double a = 45.0 * i * M_PI / 180.0;
            p.drawLine(QPointF(c.x() + std::cos(a) * w * 0.32, c.y() + std::sin(a) * h * 0.32),
                       QPointF(c.x() + std::cos(a) * w * 0.47, c.y() + std::sin(a) * h * 0.47));
        }
        break;
    }
    case km::Glyph::Sleep: {
        QPainterPath moon;
        moon.addEllipse(g.adjusted(w * 0.08, h * 0.08, -w * 0.08, -h * 0.08));
        QPainterPath bite;
        bite.addEllipse(g.adjusted(w * 0.36, -h * 0.05, w * 0.15, -h * 0.25));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case km::Glyph::Power:
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(g.adjusted(w * 0.08, h * 0.12, -w * 0.08, -h * 0.04), 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), y + h * 0.02), QPointF(c.x(), c.y()));
        break;
    case km::Glyph::None:
        break;
    }
    p.restore();
}

void drawIcon(QPainter& p, const km::EditorControlRow& c, Face face) {
    const QRectF r = toRectF(c.rect).adjusted(1, 1, -1, -1);
    QColor ink = kP.glyph;
    switch (face) {
    case Face::Normal:
        fillGradient(p, r, 6, kP.faceTop, kP.faceBottom, kP.faceBorder);
        break;
    case Face::Hover:
        fillGradient(p, r, 6, kP.hoverTop, kP.hoverBottom, kP.accent, 1.5);
        ink = Qt::white;
        break;
    case Face::Pressed:
        fillGradient(p, r, 6, kP.markTop, kP.markBottom, QColor(0xff, 0xd2, 0x8a), 1.5);
        ink = kP.markText;
        break;
    }
    drawGlyph(p, c.glyph, r.adjusted(7, 7, -7, -7), ink);
}

void drawPower(QPainter& p, const km::EditorControlRow& c, Face face) {
    const QRectF r = toRectF(c.rect).adjusted(2, 1, -2, -1);
    QColor ink = kP.glyph;
    switch (face) {
    case Face::Normal:
        fillGradient(p, r, 6, kP.faceTop, kP.faceBottom, kP.faceBorder);
        break;
    case Face::Hover:
        fillGradient(p, r, 6, kP.hoverTop, kP.hoverBottom, kP.accent, 1.5);
        ink = Qt::white;
        break;
    case Face::Pressed:
        fillGradient(p, r, 6, QColor(0x5c, 0x3b, 0x16), QColor(0x40, 0x29, 0x0d), kP.markBottom, 1.5);
        ink = kP.markTop;
        break;
    }
    // The glyph sits left of the centred caption.
    drawGlyph(p, c.glyph, QRectF(r.left() + 4, r.top() + 8, 12, 12), ink);
}

void drawControl(QPainter& p, const km::EditorControlRow& c, Face face, int page) {
    switch (c.look) {
    case km::Look::Button:
        drawButton(p, c.rect, face);
        break;
    case km::Look::Tab:
        drawTab(p, c.rect, face, c.id - km::kFirstTab + 1 == page);
        break;
    case km::Look::Close:
        drawClose(p, c.rect, face);
        break;
    case km::Look::Radio:
        drawRadio(p, c.rect, face);
        break;
    case km::Look::Row:
        drawRow(p, c.rect, face);
        break;
    case km::Look::Icon:
        drawIcon(p, c, face);
        break;
    case km::Look::Item:
        drawItem(p, c.rect, face);
        break;
    case km::Look::Power:
        drawPower(p, c, face);
        break;
    case km::Look::Frame:
        fillGradient(p, toRectF(c.rect).adjusted(1, 1, -1, -1), 4, QColor(0x1a, 0x1c, 0x20),
                     QColor(0x1a, 0x1c, 0x20), kP.faceBorder);
        break;
    case km::Look::None:
        break;
    }
}

// Wells under the list panes, the edit boxes and the scroll bars of a page.
void drawPageWells(QPainter& p, int page) {
    const km::PageChildren& children = km::pageChildren(page);
    for (const auto& pane : km::panes()) {
        if (pane.page != page || (page == 1 && !pane.catalogue)) continue;
        const layout::Rect first = km::rowRect(pane, 0);
        const layout::Rect last = km::rowRect(pane, pane.rows - 1);
        const km::BarPlacement& bar = pane.catalogue ? children.catalogueBar : children.contentBar;
        const int right = bar.shown ? bar.rect.left + 16 : first.right;
        drawWell(p,
                 QRectF(first.left - 3, first.top - 3, right - first.left + 6, last.bottom - first.top + 6));
    }
    auto edit = [&](const layout::Rect& r) { drawWell(p, toRectF(r).adjusted(-3, -3, 3, 3)); };
    if (children.count.shown) edit(km::kCountEditRect);
    if (children.interval.shown) edit(km::kIntervalEditRect);
    if (children.keysBox.shown) edit(km::kKeysBoxRect);
    if (page == 1) {
        // The chosen key's plate.
        drawWell(p, QRectF(48, 188, 138, 32));
    }
    if (page == 4) {
        p.fillRect(QRectF(46, 140, 500, 1), kP.border);
        p.fillRect(QRectF(46, 239, 500, 1), kP.border);
    }
}

QImage pagePicture(int page, Face face) {
    QImage image = blankPicture(km::kSize);
    QPainter p(&image);
    drawPanel(p, km::kSize, 14, kHeader);
    drawSheet(p);
    drawPageWells(p, page);
    for (const auto& c : km::controls()) {
        const int owner = km::pageOf(c.id);
        if (owner != 0 && owner != page) continue;
        drawControl(p, c, face, page);
    }
    p.end();
    return onColourKey(image, kP.key, kP.border);
}

} // namespace

// Called by the skin painter: the editor's picture for an id in 107..127, else a null image.
QImage drawKeyMapPicture(int id) {
    const int first = km::kFirstPicture;
    const int last = km::pressedPicture(km::kPageCount);
    if (id < first || id > last) return {};
    const int page = (id - first) / 3 + 1;
    const Face faces[] = {Face::Normal, Face::Hover, Face::Pressed};
    return pagePicture(page, faces[(id - first) % 3]);
}
