#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

// Scroll notifications sent to the parent window, as MessageEvent (MessageSink.h): wParam carries
// the part code in its low 16 bits and, for ThumbPosition and ThumbTrack, the track position in its
// high 16 bits; lParam is the bar that sent it.
inline constexpr uint32_t WM_HSCROLL = 0x114;
inline constexpr uint32_t WM_VSCROLL = 0x115;

// A scroll bar drawn entirely from one skin picture that keeps its own scroll state, so that lists in
// the owner-drawn windows scroll in the program's style.
//
// It is a plain QWidget rather than a QScrollBar: QScrollBar clamps its value to its range, pages by
// its own rules and lays out its thumb and arrows through the style, while this bar must keep whatever
// position its parent stores, size and place its thumb by its own formulas, hit-test with a thumb
// that may differ from the one it draws, and tell its parent about each step with the part codes
// below. Keeping the state here makes all of that exact.
class CSkinScrollBar : public QWidget {
    Q_OBJECT
public:
    // Parts of the bar; also the codes of the scroll notifications.
    enum Part {
        NoPart = -1,
        LineUp = 0,        // up or left arrow
        LineDown = 1,      // down or right arrow
        PageUp = 2,        // track before the thumb
        PageDown = 3,      // track after the thumb
        ThumbPosition = 4, // thumb released at a position
        ThumbTrack = 5,    // thumb moved while dragging; the thumb's code in the hit test
    };

    // Which fields of ScrollInfo a call reads or fills.
    enum Mask : uint32_t { Range = 0x1, PageSize = 0x2, Pos = 0x4, TrackPos = 0x10, All = 0x17 };

    struct ScrollInfo {
        uint32_t mask = All;
        int minimum = 0;
        int maximum = 0;
        int page = 0;
        int position = 0;
        int trackPosition = 0;
    };

    // Where the parts lie along the bar, in pixels.
    struct Geometry {
        int length = 0; // L
        int track = 0;  // L - 2w, at least 0
        int span = 0;   // maximum + 1 - minimum - page
        int thumb = 0;  // t
        int arrow = 0;  // a
        int offset = 0; // of the thumb from the end of the first arrow
    };

    explicit CSkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }

    // Stores the skin (a grid of square cells, 9 columns by 3 rows) and makes the bar one cell thick,
    // keeping its position and length. A picture that cannot hold the grid leaves the bar without a
    // skin: it then draws nothing.
    // A skin drawn for a denser screen (its devicePixelRatio above 1) is kept beside the scale-1 one
    // and drawn on screens of that density; its cells have the same size in logical pixels.
    void setSkin(const QPixmap& skin);
    bool hasSkin() const { return cell_ > 0; }
    int cellSize() const { return cell_; }

    // Stores what the mask selects (the track position is the bar's own and is not set); with
    // `redraw`, the track and the thumb are drawn again. Answers 1.
    int setScrollInfo(const ScrollInfo& info, bool redraw);
    // Fills what the mask selects. Answers 1.
    int getScrollInfo(ScrollInfo& info) const;
    // Grows or shrinks the range by n as a list gains or loses items, keeping the position inside it.
    void changeRange(int n);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int page() const { return page_; }
    int position() const { return position_; }
    // The thumb's position while it is dragged, -1 otherwise.
    int trackPosition() const { return trackPosition_; }
    bool dragging() const { return dragging_; }
    int pressedPart() const { return pressedPart_; }
    int hotPart() const { return hotPart_; }
    bool repeating() const { return repeating_; }
    bool pointerOutside() const { return pointerOutside_; }

    // The layout the bar draws with.
    Geometry geometryForDrawing() const;
    // The rectangle of a part (LineUp, LineDown, PageUp, PageDown, or ThumbTrack for the thumb), in
    // client pixels, as drawn.
    QRect partRect(int part) const;
    // The part under a client point, or NoPart before the start of the bar.
    int hitTest(QPoint point) const;

    static constexpr int kRepeatDelayMs = 500;
    static constexpr int kRepeatIntervalMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    enum Row { NormalRow = 0, HotRow = 1, PressedRow = 2 };

    bool vertical() const { return orientation_ == Qt::Vertical; }
    int length() const { return vertical() ? height() : width(); }
    int along(QPoint p) const { return vertical() ? p.y() : p.x(); }
    // The layout with a given thumb length rule: drawing gives no thumb when everything fits, the
    // hit test always has one once the track is long enough.
    Geometry layout(bool forHitTest) const;
    // A rectangle from a stretch along the bar (start, end) across its whole thickness.
    QRect span(int start, int end) const;
    const QPixmap& cellPixmap(int column, int row) const;
    int arrowRow(int part) const;

    void pointerMoved(QPoint point);
    void repeatStep();
    void stopRepeat();
    // Tells the parent; false when the parent's handling destroyed the bar.
    bool notify(int code, int trackPosition = 0);

    void drawThumb(QPainter& painter, const QRect& rect, int row) const;

    Qt::Orientation orientation_;

    QPixmap skin_;
    int cell_ = 0; // w
    // Cells cut from each skin once, by the skin's scale: [row][column].
    using Cells = std::array<std::array<QPixmap, 9>, 3>;
    std::map<int, Cells> cells_;

    int minimum_ = 0;
    int maximum_ = 0;
    int page_ = 0;
    int position_ = 0;
    int trackPosition_ = -1;

    bool dragging_ = false;
    QPoint pressPoint_{0, 0};
    int dragStartPosition_ = 0;
    int pressedPart_ = NoPart;
    bool repeating_ = false;
    bool pointerOutside_ = false;
    int hotPart_ = NoPart;
    // Where the pointer was last seen while the button is held; the paging repeat stops once the thumb
    // has reached it.
    QPoint lastPointer_{-1, -1};

    QBasicTimer delayTimer_;
    QBasicTimer repeatTimer_;
};
