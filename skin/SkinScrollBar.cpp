#include "skin/SkinScrollBar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

#include "skin/MessageSink.h"
#include "skin/ScrollBarSkinLayout.h"
#include "skin/SkinPictures.h"

namespace sb = tovik::layout::scroll_bar_skin;

namespace {

// The skin's columns for each part, per orientation.
struct Columns {
    int lineUp;
    int lineDown;
    int thumb;
    int track;
};
constexpr Columns kVerticalColumns{sb::UpArrow, sb::DownArrow, sb::VerticalThumb, sb::VerticalTrack};
constexpr Columns kHorizontalColumns{sb::LeftArrow, sb::RightArrow, sb::HorizontalThumb, sb::HorizontalTrack};

// Length of the thumb's ends, drawn as they are; the middle of the cell is tiled between them.
constexpr int kThumbEnd = 3;
// A thumb is never shorter than this.
constexpr int kMinThumb = 6;

int toInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

CSkinScrollBar::CSkinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    // Hover looks follow every pointer movement, not only drags.
    setMouseTracking(true);
}

void CSkinScrollBar::setSkin(const QPixmap& skin) {
    const int scale = std::max(1, qRound(skin.devicePixelRatio()));
    const int w = skin.isNull() ? 0 : skin.width() / scale / sb::kColumns;
    if (scale > 1) {
        // A denser copy of the skin already given; one that does not match it is not used.
        if (w != cell_ || skin.height() < sb::kRows * w * scale) return;
    } else {
        cells_.clear();
    }
    if (w <= 0 || skin.height() < sb::kRows * w * scale) {
        skin_ = QPixmap();
        cell_ = 0;
        update();
        return;
    }
    if (scale == 1) skin_ = skin;
    cell_ = w;
    const int side = w * scale;
    Cells& cells = cells_[scale];
    for (int row = 0; row < sb::kRows; ++row) {
        for (int column = 0; column < sb::kColumns; ++column) {
            QPixmap cell = skin.copy(column * side, row * side, side, side);
            cell.setDevicePixelRatio(scale);
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = cell;
        }
    }
    // One cell thick; position and length stay.
    if (vertical()) {
        setFixedWidth(w);
    } else {
        setFixedHeight(w);
    }
    update();
}

const QPixmap& CSkinScrollBar::cellPixmap(int column, int row) const {
    // The densest skin up to this screen's density.
    static const QPixmap none;
    if (cells_.empty()) return none;
    auto it = cells_.upper_bound(tovik::layout::pictureScaleFor(devicePixelRatioF()));
    if (it != cells_.begin()) --it;
    return it->second[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int CSkinScrollBar::setScrollInfo(const ScrollInfo& info, bool redraw) {
    if (info.mask & PageSize) page_ = info.page;
    if (info.mask & Pos) position_ = info.position;
    if (info.mask & Range) {
        minimum_ = info.minimum;
        maximum_ = info.maximum;
    }
    if (redraw) {
        // The track and the thumb; the arrows do not change.
        const Geometry g = layout(false);
        update(span(g.arrow, g.length - g.arrow));
    }
    return 1;
}

int CSkinScrollBar::getScrollInfo(ScrollInfo& info) const {
    if (info.mask & PageSize) info.page = page_;
    if (info.mask & Pos) info.position = position_;
    if (info.mask & TrackPos) info.trackPosition = trackPosition_;
    if (info.mask & Range) {
        info.minimum = minimum_;
        info.maximum = maximum_;
    }
    return 1;
}

void CSkinScrollBar::changeRange(int n) {
    ScrollInfo info;
    getScrollInfo(info);
    info.maximum += n;
    if (info.maximum < 0) info.maximum = info.page - 1;
    const int last = info.maximum - info.minimum - info.page + 1;
    if (info.position > last) info.position = last;
    if (info.position < info.minimum) info.position = info.minimum;
    info.mask = Range | PageSize | Pos;
    setScrollInfo(info, true);
}

CSkinScrollBar::Geometry CSkinScrollBar::layout(bool forHitTest) const {
    Geometry g;
    const int w = cell_;
    g.length = length();
    g.track = std::max(0, g.length - 2 * w);
    const long long range = static_cast<long long>(maximum_) - minimum_ + 1;
    g.span = toInt(range - page_);
    // Drawn only when there is something to scroll; hit-tested whenever the track has room.
    const bool hasThumb = g.track > 5 && (forHitTest || g.span != 0);
    if (hasThumb) {
        const long long t = range != 0 ? static_cast<long long>(page_) * g.track / range : 0;
        g.thumb = t < kMinThumb ? kMinThumb : toInt(t);
    }
    g.arrow = g.track == 0 ? g.length / 2 : w;
    const long long p = dragging_ ? trackPosition_ : position_;
    g.offset = g.span != 0 ? toInt(p * (g.track - g.thumb) / g.span) : (g.track - g.thumb) / 2;
    return g;
}

CSkinScrollBar::Geometry CSkinScrollBar::geometryForDrawing() const {
    return layout(false);
}

QRect CSkinScrollBar::span(int start, int end) const {
    const int extent = std::max(0, end - start);
    return vertical() ? QRect(0, start, cell_, extent) : QRect(start, 0, extent, cell_);
}

QRect CSkinScrollBar::partRect(int part) const {
    const Geometry g = layout(false);
    const int thumbStart = g.arrow + g.offset;
    const int thumbEnd = thumbStart + g.thumb;
    switch (part) {
    case LineUp:
        return span(0, g.arrow);
    case PageUp:
        return span(g.arrow, thumbStart);
    case ThumbTrack:
        return span(thumbStart, thumbEnd);
    case PageDown:
        return span(thumbEnd, g.length - g.arrow);
    case LineDown:
        return span(g.length - g.arrow, g.length);
    default:
        return {};
    }
}

int CSkinScrollBar::hitTest(QPoint point) const {
    const int c = along(point);
    if (c < 0) return NoPart;
    const Geometry g = layout(true);
    if (c < g.arrow) return LineUp;
    if (c < g.arrow + g.offset) return PageUp;
    if (c < g.arrow + g.offset + g.thumb) return ThumbTrack;
    if (c < g.length - g.arrow) return PageDown;
    return LineDown;
}

int CSkinScrollBar::arrowRow(int part) const {
    if (pressedPart_ == part) return pointerOutside_ ? NormalRow : PressedRow;
    return hotPart_ == part ? HotRow : NormalRow;
}

void CSkinScrollBar::drawThumb(QPainter& painter, const QRect& rect, int row) const {
    const Columns& columns = vertical() ? kVerticalColumns : kHorizontalColumns;
    const QPixmap& cell = cellPixmap(columns.thumb, row);
    const int w = cell_;
    const int t = vertical() ? rect.height() : rect.width();
    // Cell pieces and where they go, along the bar: start, end, middle.
    auto piece = [&](int from, int extent) {
        return vertical() ? QRect(0, from, w, extent) : QRect(from, 0, extent, w);
    };
    auto place = [&](int from, int extent) { return piece(from, extent).translated(rect.topLeft()); };
    // Pieces of the cell in its own pixels.
    const qreal ratio = cell.devicePixelRatio();
    auto source = [&](int from, int extent) {
        const QRect r = piece(from, extent);
        return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    };
    painter.drawPixmap(QRectF(place(0, kThumbEnd)), cell, source(0, kThumbEnd));
    painter.drawPixmap(QRectF(place(t - kThumbEnd, kThumbEnd)), cell, source(w - kThumbEnd, kThumbEnd));
    const QRect middle = place(kThumbEnd, t - 2 * kThumbEnd);
    if (middle.isEmpty()) return;
    if (w > 2 * kThumbEnd) {
        QPixmap tile = cell.copy(source(kThumbEnd, w - 2 * kThumbEnd).toRect());
        tile.setDevicePixelRatio(ratio);
        painter.drawTiledPixmap(middle, tile);
    } else {
        // A cell too small to have a middle: stretch it.
        painter.drawPixmap(middle, cell);
    }
}

void CSkinScrollBar::paintEvent(QPaintEvent*) {
    if (!hasSkin()) return;
    QPainter painter(this);
    const Columns& columns = vertical() ? kVerticalColumns : kHorizontalColumns;
    const Geometry g = layout(false);

    // Arrows are stretched when the bar is too short for two whole cells.
    painter.drawPixmap(partRect(LineUp), cellPixmap(columns.lineUp, arrowRow(LineUp)));
    painter.drawPixmap(partRect(LineDown), cellPixmap(columns.lineDown, arrowRow(LineDown)));

    if (g.thumb > 0) {
        const int row = dragging_ ? PressedRow : hotPart_ == ThumbTrack ? HotRow : NormalRow;
        drawThumb(painter, partRect(ThumbTrack), row);
    }

    // The track has no hot or pressed look; tiles start at each part's own corner.
    const QPixmap& track = cellPixmap(columns.track, NormalRow);
    for (int part : {PageUp, PageDown}) {
        const QRect r = partRect(part);
        if (!r.isEmpty()) painter.drawTiledPixmap(r, track);
    }
}

bool CSkinScrollBar::notify(int code, int trackPosition) {
    QWidget* target = parentWidget();
    if (!target) return true;
    QPointer<CSkinScrollBar> alive(this);
    // Positions travel in 16 bits, as scroll notifications carry them; getScrollInfo has all 32.
    const uintptr_t wParam =
        (static_cast<uintptr_t>(static_cast<uint16_t>(trackPosition)) << 16) | static_cast<uint16_t>(code);
    MessageEvent event(vertical() ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<intptr_t>(this));
    QCoreApplication::sendEvent(target, &event);
    return !alive.isNull();
}

void CSkinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Qt grabs the pointer for the widget until the release.
    const QPoint point = event->position().toPoint();
    lastPointer_ = point;
    const int part = hitTest(point);
    if (part == NoPart) return;
    if (part == ThumbTrack) {
        dragging_ = true;
        pressPoint_ = point;
        dragStartPosition_ = trackPosition_ = position_;
        update();
        return;
    }
    pressedPart_ = part;
    if (!notify(part)) return;
    delayTimer_.start(kRepeatDelayMs, Qt::PreciseTimer, this);
    pointerOutside_ = false;
    update();
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    pointerMoved(event->position().toPoint());
}

void CSkinScrollBar::pointerMoved(QPoint point) {
    if (dragging_) {
        lastPointer_ = point;
        const Geometry g = layout(false);
        const long long delta = along(point) - along(pressPoint_);
        long long next = g.track != g.thumb ? delta * g.span / (g.track - g.thumb) : 0;
        next += dragStartPosition_;
        const long long last = static_cast<long long>(maximum_) - minimum_ - page_ + 1;
        if (next < minimum_) {
            next = minimum_;
        } else {
            next = std::min(next, last);
        }
        if (next == trackPosition_) return;
        trackPosition_ = toInt(next);
        update();
        notify(ThumbTrack, trackPosition_);
        return;
    }
    if (pressedPart_ != NoPart) {
        // The repetition pauses while the pointer is off the pressed part, and the arrow looks unpressed.
        lastPointer_ = point;
        const bool outside = !partRect(pressedPart_).contains(point);
        if (outside != pointerOutside_) {
            pointerOutside_ = outside;
            update();
        }
        return;
    }
    const int part = hitTest(point);
    if (part != hotPart_) {
        hotPart_ = part;
        update();
    }
}

void CSkinScrollBar::leaveEvent(QEvent* event) {
    // A move to nowhere returns the hot part to normal. Qt reports the pointer leaving without being
    // asked, and not while the button holds the grab.
    if (!dragging_) pointerMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    if (!dragging_) {
        // The last step went out with the press or the last tick; the release sends nothing.
        if (pressedPart_ == NoPart) return;
        stopRepeat();
        pressedPart_ = NoPart;
        pointerOutside_ = false;
        update();
        return;
    }
    dragging_ = false;
    if (!notify(ThumbPosition, trackPosition_)) return;
    trackPosition_ = -1;
    hotPart_ = rect().contains(point) ? hitTest(point) : NoPart;
    update();
}

void CSkinScrollBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is not a second press: it neither steps nor starts a drag.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CSkinScrollBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() == delayTimer_.timerId()) {
        delayTimer_.stop();
        repeating_ = true;
        repeatTimer_.start(kRepeatIntervalMs, Qt::PreciseTimer, this);
        repeatStep();
    } else if (event->timerId() == repeatTimer_.timerId()) {
        repeatStep();
    } else {
        QWidget::timerEvent(event);
    }
}

void CSkinScrollBar::repeatStep() {
    if (pointerOutside_ || pressedPart_ < LineUp || pressedPart_ > PageDown) return;
    switch (pressedPart_) {
    case LineUp:
        if (position_ == minimum_) {
            repeatTimer_.stop();
        } else {
            notify(LineUp);
        }
        break;
    case LineDown:
        if (position_ == maximum_) {
            repeatTimer_.stop();
        } else {
            notify(LineDown);
        }
        break;
    default:
        // Paging stops once the thumb has reached the pointer, or has stepped past it (a page can be
        // longer than the thumb), rather than running on to the end of the list.
        if (hitTest(lastPointer_) != pressedPart_) {
            repeatTimer_.stop();
        } else {
            notify(pressedPart_);
        }
        break;
    }
}

void CSkinScrollBar::stopRepeat() {
    delayTimer_.stop();
    repeatTimer_.stop();
    repeating_ = false;
}
