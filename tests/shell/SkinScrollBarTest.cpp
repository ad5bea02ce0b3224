/*
 * Drives CSkinScrollBar through a parent widget that records every scroll message, and checks its
 * layout, hit testing, painting, timers and scroll-info storage. testSkin paints a skin in which
 * every cell, and each 3-pixel thumb end, has its own colour, so one grabbed pixel shows which
 * cell and which state row was drawn. The fixture's make builds a fresh parent and bar, sizes the
 * bar, gives it the skin and shows it, and range must follow before the bar is tested.
 * ScrollParent decodes each MessageEvent into a Notification. When scrollLikeAList has set react,
 * the parent also answers each notification by moving the bar's position the way a list would, so
 * tests can watch repetition stop at an end.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "skin/MessageSink.h"
#include "skin/ScrollBarSkinLayout.h"
#include "skin/SkinScrollBar.h"
#include "tests/support/WindowTestSupport.h"

namespace sb = tovik::layout::scroll_bar_skin;

namespace {

// Side of one skin cell in pixels; it is both the bar's thickness and the full arrow length in
// these tests.
constexpr int kCell = 16;

// Every cell of the test skin has its own colour; the thumb cells have distinct 3-pixel ends.
QColor cellColour(int column, int row) {
    // Columns step red by 25 and rows step green by 70, which keeps the cells apart; the blue of
    // 90 also sets every cell apart from both thumb-end colours.
    return QColor(column * 25 + 10, row * 70 + 20, 90);
}
QColor thumbStartColour(int row) {
    // Red 250 and blue 10 with the row's green, so a thumb's leading 3 pixels differ from its
    // middle and from its trailing end.
    return QColor(250, row * 70 + 20, 10);
}
QColor thumbEndColour(int row) {
    return QColor(200, row * 70 + 20, 240);
}

// Builds one pixmap of kColumns by kRows cells of kCell pixels. The thumb columns get their
// leading and trailing 3 pixels painted over along their own axis: top and bottom for the vertical
// thumb, left and right for the horizontal one.
QPixmap testSkin() {
    QPixmap skin(kCell * sb::kColumns, kCell * sb::kRows);
    QPainter p(&skin);
    for (int row = 0; row < sb::kRows; ++row) {
        for (int column = 0; column < sb::kColumns; ++column) {
            const QRect cell(column * kCell, row * kCell, kCell, kCell);
            p.fillRect(cell, cellColour(column, row));
            if (column == sb::VerticalThumb) {
                p.fillRect(QRect(cell.left(), cell.top(), kCell, 3), thumbStartColour(row));
                // cell.bottom() is top + 15, so bottom() - 2 starts the cell's last three pixel
                // rows.
                p.fillRect(QRect(cell.left(), cell.bottom() - 2, kCell, 3), thumbEndColour(row));
            } else if (column == sb::HorizontalThumb) {
                p.fillRect(QRect(cell.left(), cell.top(), 3, kCell), thumbStartColour(row));
                p.fillRect(QRect(cell.right() - 2, cell.top(), 3, kCell), thumbEndColour(row));
            }
        }
    }
    return skin;
}

// One scroll message as the parent decoded it.
struct Notification {
    uint32_t message;
    int code;
    int position; // high 16 bits, sign-extended
    // The lParam, which holds the sending bar's address; the arrow-repeat test compares it with
    // the bar pointer.
    intptr_t sender;
};

// The parent window: records every scroll notification and, like a list, may move the position.
class ScrollParent : public QWidget {
public:
    std::vector<Notification> notifications;
    std::function<void(CSkinScrollBar&, int code)> react;
    CSkinScrollBar* bar = nullptr;

protected:
    // Takes only MessageEvents and hands everything else to QWidget. It returns true so the
    // message counts as handled. It records the notification before calling react, so the entry is
    // already in the list when the bar's position changes.
    bool event(QEvent* e) override {
        if (e->type() != MessageEvent::eventType()) return QWidget::event(e);
        const auto* m = static_cast<MessageEvent*>(e);
        const int code = static_cast<int>(m->wParam & 0xffff);
        notifications.push_back(
            {m->message, code, static_cast<int16_t>((m->wParam >> 16) & 0xffff), m->lParam});
        if (react && bar) react(*bar, code);
        return true;
    }
};

class SkinScrollBarTest : public ::testing::Test {
protected:
    // Each call replaces the parent, and Qt's parent ownership deletes the previous bar with it,
    // so a test may call make again partway through.
    void make(Qt::Orientation orientation, int length) {
        parent = std::make_unique<ScrollParent>();
        parent->resize(300, 300);
        bar = new CSkinScrollBar(orientation, parent.get());
        parent->bar = bar;
        if (orientation == Qt::Vertical) {
            bar->setGeometry(0, 0, kCell, length);
        } else {
            bar->setGeometry(0, 0, length, kCell);
        }
        // The skin is set after the geometry; setSkin then pins the thickness to one cell.
        bar->setSkin(testSkin());
        parent->show();
    }

    void range(int minimum, int maximum, int page, int position) {
        // Sets all fields at once under mask All and asks for a redraw.
        bar->setScrollInfo({CSkinScrollBar::All, minimum, maximum, page, position, 0}, true);
    }

    // A list's answer to the notifications: steps by one or a page, kept inside the range.
    void scrollLikeAList() {
        // Codes above PageDown are ignored. The line codes index kStep, so its first two entries
        // are the up and down steps, and the page codes move by one page.
        parent->react = [](CSkinScrollBar& b, int code) {
            static constexpr int kStep[] = {-1, 1, 0, 0};
            if (code > CSkinScrollBar::PageDown) return;
            const int step = code <= CSkinScrollBar::LineDown
                                 ? kStep[code]
                                 : (code == CSkinScrollBar::PageUp ? -b.page() : b.page());
            // last is the highest position that still shows a full page: 90 for range(0, 99, 10,
            // ...) and 5 for range(0, 5, 1, ...).
            const int last = b.maximum() - b.minimum() - b.page() + 1;
            CSkinScrollBar::ScrollInfo info;
            info.mask = CSkinScrollBar::Pos;
            info.position = std::clamp(b.position() + step, b.minimum(), last);
            // Only the position is written (mask Pos), with a redraw, so the range stays as
            // range() left it.
            b.setScrollInfo(info, true);
        };
    }

    // Grabs the whole bar on every call, so each pixel check sees the state left by the events
    // before it.
    QRgb pixel(QPoint p) { return bar->grab().toImage().pixel(p); }
    std::size_t count() const { return parent->notifications.size(); }
    const Notification& last() const { return parent->notifications.back(); }

    std::unique_ptr<ScrollParent> parent;
    CSkinScrollBar* bar = nullptr;
};

} // namespace

// Each case lays out a vertical bar from scratch. At length 200 the track between the two 16-pixel
// arrows is 168 pixels. A 16-pixel thumb leaves 152 of them for the positions 0 to 90, so position
// 45 lands 76 pixels in and position 90 lands at 152.
TEST_F(SkinScrollBarTest, PartsLieWhereTheRangeAndPositionPutThem) {
    struct Case {
        int length, maximum, page, position;
        int arrow, thumb, offset; // as drawn
    };
    const Case cases[] = {
        {200, 99, 10, 0, 16, 16, 0},    {200, 99, 10, 45, 16, 16, 76}, // 45 * (168 - 16) / 90
        {200, 99, 10, 90, 16, 16, 152},                                // the thumb ends where the track does
        {200, 999, 1, 0, 16, 6, 0},                                    // a thumb of 0 pixels is drawn 6 long
        {200, 9, 10, 0, 16, 0, 84},                                    // everything fits: no thumb
        {20, 99, 10, 0, 10, 0, 0}, // shorter than two cells: the arrows share the length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.length << " " << c.maximum << " " << c.page << " " << c.position);
        make(Qt::Vertical, c.length);
        range(0, c.maximum, c.page, c.position);
        const auto g = bar->geometryForDrawing();
        EXPECT_EQ(g.arrow, c.arrow);
        EXPECT_EQ(g.thumb, c.thumb);
        EXPECT_EQ(g.offset, c.offset);
        // The thumb begins after the up arrow plus its offset into the track: 16 + 76 = 92.
        const int thumbStart = c.arrow + c.offset;
        EXPECT_EQ(bar->partRect(CSkinScrollBar::LineUp), QRect(0, 0, kCell, c.arrow));
        EXPECT_EQ(bar->partRect(CSkinScrollBar::ThumbTrack).top(), thumbStart);
        EXPECT_EQ(bar->partRect(CSkinScrollBar::ThumbTrack).height(), c.thumb);
        EXPECT_EQ(bar->partRect(CSkinScrollBar::LineDown), QRect(0, c.length - c.arrow, kCell, c.arrow));
        // Hit test at the edges of each part; a point on a part's end belongs to the next.
        EXPECT_EQ(bar->hitTest({5, -1}), CSkinScrollBar::NoPart);
        EXPECT_EQ(bar->hitTest({5, c.arrow - 1}), CSkinScrollBar::LineUp);
        EXPECT_EQ(bar->hitTest({5, c.length - c.arrow}), CSkinScrollBar::LineDown);
        EXPECT_EQ(bar->hitTest({5, c.length + 50}), CSkinScrollBar::LineDown);
        if (c.thumb > 0) {
            EXPECT_EQ(bar->hitTest({5, thumbStart}), CSkinScrollBar::ThumbTrack);
            EXPECT_EQ(bar->hitTest({5, thumbStart + c.thumb - 1}), CSkinScrollBar::ThumbTrack);
            // The pixel just past the thumb is PageDown unless the thumb already meets the down
            // arrow. At offset 152 that happens: 16 + 152 + 16 = 184 = 200 - 16.
            EXPECT_EQ(bar->hitTest({5, thumbStart + c.thumb}), thumbStart + c.thumb < c.length - c.arrow
                                                                   ? CSkinScrollBar::PageDown
                                                                   : CSkinScrollBar::LineDown);
            if (c.offset > 0) {
                EXPECT_EQ(bar->hitTest({5, thumbStart - 1}), CSkinScrollBar::PageUp);
            }
        }
    }
}

TEST_F(SkinScrollBarTest, WhenEverythingFitsTheHitTestStillFindsAThumbAndAPressDragsIt) {
    make(Qt::Vertical, 200);
    // Ten positions in a page of ten: the whole range fits.
    range(0, 9, 10, 0);
    EXPECT_TRUE(bar->partRect(CSkinScrollBar::ThumbTrack).isEmpty());
    // No thumb drawn: the track shows all along.
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalTrack, 0));
    // Points between the arrows, 16 to 183, all count as thumb although no thumb is drawn.
    for (int y : {16, 100, 183})
        EXPECT_EQ(bar->hitTest({5, y}), CSkinScrollBar::ThumbTrack) << y;

    mousePress(*bar, {5, 100});
    EXPECT_TRUE(bar->dragging());
    // The press starts a drag without sending anything; only the release reports, with
    // ThumbPosition.
    EXPECT_EQ(count(), 0u);
    mouseRelease(*bar, {5, 100});
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(last().code, CSkinScrollBar::ThumbPosition);
}

// Each skin row is a state: row 0 normal, row 1 hot, row 2 pressed.
TEST_F(SkinScrollBarTest, PaintsArrowsThumbAndTrackFromTheSkinInTheirStates) {
    make(Qt::Vertical, 200);
    range(0, 99, 10, 45); // thumb from 92 to 108
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::UpArrow, 0));
    EXPECT_EQ(QColor(pixel({8, 192})), cellColour(sb::DownArrow, 0));
    EXPECT_EQ(QColor(pixel({8, 50})), cellColour(sb::VerticalTrack, 0));
    EXPECT_EQ(QColor(pixel({8, 150})), cellColour(sb::VerticalTrack, 0));
    EXPECT_EQ(QColor(pixel({8, 92})), thumbStartColour(0));
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalThumb, 0));
    // y 107 is the last pixel of the thumb spanning 92 to 107, inside its 3-pixel end.
    EXPECT_EQ(QColor(pixel({8, 107})), thumbEndColour(0));

    // Hover: the thumb and the arrows have a hot look, the track has none.
    mouseMove(*bar, {8, 100});
    EXPECT_EQ(bar->hotPart(), CSkinScrollBar::ThumbTrack);
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalThumb, 1));
    mouseMove(*bar, {8, 190});
    // Moving onto the down arrow returns the thumb to normal and makes the arrow hot.
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalThumb, 0));
    EXPECT_EQ(QColor(pixel({8, 192})), cellColour(sb::DownArrow, 1));
    mouseMove(*bar, {8, 150});
    // The track keeps row 0 even under the pointer.
    EXPECT_EQ(QColor(pixel({8, 150})), cellColour(sb::VerticalTrack, 0));
    EXPECT_EQ(QColor(pixel({8, 192})), cellColour(sb::DownArrow, 0));
    // Leaving the bar returns the hot part to normal.
    mouseMove(*bar, {8, 8});
    // The Leave event is sent by hand after the move has made the up arrow the hot part, so
    // leaving has a hot part to clear.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(bar->hotPart(), CSkinScrollBar::NoPart);
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::UpArrow, 0));

    // A pressed arrow, and while dragged a pressed thumb.
    mousePress(*bar, {8, 8});
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::UpArrow, 2));
    mouseRelease(*bar, {8, 8});
    mousePress(*bar, {8, 100});
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalThumb, 2));
    mouseRelease(*bar, {8, 100});
    // After the release the pointer is still on the thumb, so it drops from pressed to hot rather
    // than to normal.
    EXPECT_EQ(QColor(pixel({8, 100})), cellColour(sb::VerticalThumb, 1));
}

TEST_F(SkinScrollBarTest, ShortBarsStretchTheirArrowsAndLongThumbsTileTheirMiddle) {
    // At length 20 each arrow gets 10 pixels and is drawn stretched over them; y 9 and y 10 lie on
    // either side of the split.
    make(Qt::Vertical, 20);
    range(0, 99, 10, 0);
    EXPECT_EQ(QColor(pixel({8, 2})), cellColour(sb::UpArrow, 0));
    EXPECT_EQ(QColor(pixel({8, 9})), cellColour(sb::UpArrow, 0));
    EXPECT_EQ(QColor(pixel({8, 10})), cellColour(sb::DownArrow, 0));
    EXPECT_EQ(bar->hitTest({5, 9}), CSkinScrollBar::LineUp);
    EXPECT_EQ(bar->hitTest({5, 10}), CSkinScrollBar::LineDown);

    make(Qt::Vertical, 200);
    range(0, 19, 10, 0); // thumb 84 long: two ends and the middle tiled between them
    const QImage shot = bar->grab().toImage();
    // The thumb starts at 16, just after the up arrow. Its 84 pixels are page 10 out of 20
    // positions times the 168-pixel track.
    EXPECT_EQ(QColor(shot.pixel(8, 16)), thumbStartColour(0));
    EXPECT_EQ(QColor(shot.pixel(8, 18)), thumbStartColour(0));
    // Between the 3-pixel ends, from y 19 to 96, every pixel is the thumb cell's middle colour.
    for (int y = 19; y < 16 + 84 - 3; ++y)
        ASSERT_EQ(QColor(shot.pixel(8, y)), cellColour(sb::VerticalThumb, 0)) << y;
    EXPECT_EQ(QColor(shot.pixel(8, 16 + 84 - 1)), thumbEndColour(0));
    // y 100 is the first pixel after the thumb.
    EXPECT_EQ(QColor(shot.pixel(8, 16 + 84)), cellColour(sb::VerticalTrack, 0));
}

TEST_F(SkinScrollBarTest, TheSkinMakesTheBarOneCellThickAndABadSkinDrawsNothing) {
    // Bars built by hand instead of through make, so the geometry set before the skin can be
    // checked.
    parent = std::make_unique<ScrollParent>();
    CSkinScrollBar vertical(Qt::Vertical, parent.get());
    vertical.setGeometry(5, 7, 40, 200);
    vertical.setSkin(testSkin());
    // The requested width of 40 is cut to one cell, 16, while the position and length stay.
    EXPECT_EQ(vertical.geometry(), QRect(5, 7, kCell, 200));
    CSkinScrollBar horizontal(Qt::Horizontal, parent.get());
    horizontal.setGeometry(5, 7, 200, 40);
    horizontal.setSkin(testSkin());
    EXPECT_EQ(horizontal.geometry(), QRect(5, 7, 200, kCell));
    EXPECT_EQ(horizontal.cellSize(), kCell);

    // Too short for three rows of cells.
    CSkinScrollBar bad(Qt::Vertical, parent.get());
    // Two rows of cells instead of kRows are refused, and so is an empty pixmap.
    bad.setSkin(testSkin().copy(0, 0, kCell * sb::kColumns, kCell * 2));
    EXPECT_FALSE(bad.hasSkin());
    bad.setSkin(QPixmap());
    EXPECT_FALSE(bad.hasSkin());
}

TEST_F(SkinScrollBarTest, HoldingAnArrowStepsAtOnceThenAfterTheDelayThenRepeatedlyUntilTheEnd) {
    make(Qt::Vertical, 200);
    range(0, 5, 1, 0);
    // With range(0, 5, 1, 0) and a list-like parent, each LineDown moves the position by one, up
    // to 5.
    scrollLikeAList();
    QElapsedTimer held;
    held.start();
    mousePress(*bar, {8, 192});
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(last().code, CSkinScrollBar::LineDown);
    EXPECT_EQ(last().message, WM_VSCROLL);
    // The message id marks a vertical notification, and the sender is this bar.
    EXPECT_EQ(last().sender, reinterpret_cast<intptr_t>(bar));
    EXPECT_EQ(bar->position(), 1);
    EXPECT_FALSE(bar->repeating());

    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 2; }, 3000));
    // Allows 10 ms of timer slack below the delay.
    EXPECT_GE(held.elapsed(), CSkinScrollBar::kRepeatDelayMs - 10);
    EXPECT_TRUE(bar->repeating());
    // Then one step per tick until the position reaches the maximum, where the repetition stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->position() == 5; }, 3000));
    // Five notifications: the press's step to 1 and four repeats up to 5.
    EXPECT_EQ(count(), 5u);
    // Three more intervals pass at the maximum without any further notification.
    QTest::qWait(3 * CSkinScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(count(), 5u);

    // The release sends nothing.
    mouseRelease(*bar, {8, 192});
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(bar->pressedPart(), CSkinScrollBar::NoPart);
    EXPECT_FALSE(bar->repeating());
    for (const auto& n : parent->notifications)
        EXPECT_EQ(n.code, CSkinScrollBar::LineDown);
}

TEST_F(SkinScrollBarTest, LeavingThePressedArrowPausesTheRepetitionAndShowsItUnpressed) {
    make(Qt::Vertical, 200);
    // No react here, so the position stays at 500 and every notification is a plain LineUp.
    range(0, 1000, 10, 500);
    mousePress(*bar, {8, 8});
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(last().code, CSkinScrollBar::LineUp);
    // Moving to y 100 with the button held leaves the arrow, which marks the pointer outside and
    // draws the arrow in its normal row.
    mouseMove(*bar, {8, 100}, Qt::LeftButton);
    EXPECT_TRUE(bar->pointerOutside());
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::UpArrow, 0));
    // Past the delay and two intervals, the repetition still counts as running but sends nothing
    // while the pointer is away.
    QTest::qWait(CSkinScrollBar::kRepeatDelayMs + 2 * CSkinScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(bar->repeating());

    mouseMove(*bar, {8, 8}, Qt::LeftButton);
    EXPECT_FALSE(bar->pointerOutside());
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::UpArrow, 2));
    // Back on the arrow, it shows pressed again and the repeats resume.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 2; }, 2000));
    EXPECT_EQ(last().code, CSkinScrollBar::LineUp);
    mouseRelease(*bar, {8, 8});
    const std::size_t after = count();
    // After the release no further notifications arrive.
    QTest::qWait(2 * CSkinScrollBar::kRepeatIntervalMs);
    EXPECT_EQ(count(), after);
}

// A press on the track below the thumb pages down once at once, then repeats until the thumb
// reaches the pointer. Position p puts the thumb's top at 16 + p * 152 / 90, with the thumb 16
// pixels long.
TEST_F(SkinScrollBarTest, HoldingOnTheTrackPagesUntilTheThumbReachesThePointer) {
    struct Case {
        int y;
        int finalPosition;
    };
    const Case cases[] = {
        {140, 70}, // the thumb (134 to 150 at 70) comes to lie under the pointer
        {150, 80}, // the thumb steps past the pointer (151 to 167 at 80): paging stops there too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        make(Qt::Vertical, 200);
        range(0, 99, 10, 0);
        scrollLikeAList();
        mousePress(*bar, {8, c.y});
        EXPECT_EQ(last().code, CSkinScrollBar::PageDown);
        EXPECT_EQ(bar->position(), 10);
        // Each page is 10 positions, so the position climbs by tens from 10 to its final value.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->position() == c.finalPosition; }, 4000));
        const std::size_t sent = count();
        // Waiting three intervals shows that the paging has stopped rather than slowed.
        QTest::qWait(3 * CSkinScrollBar::kRepeatIntervalMs);
        EXPECT_EQ(count(), sent);
        EXPECT_EQ(bar->position(), c.finalPosition);
        mouseRelease(*bar, {8, c.y});
    }
}

// A drag maps pixel movement from the press point to positions, 90 positions over the 152 pixels
// the thumb can travel, truncated.
TEST_F(SkinScrollBarTest, DraggingTheThumbTracksAndReleasingReportsThePosition) {
    make(Qt::Vertical, 200);
    range(0, 99, 10, 45); // thumb from 92 to 108; 90 positions over 152 pixels
    mousePress(*bar, {8, 100});
    EXPECT_TRUE(bar->dragging());
    EXPECT_EQ(bar->trackPosition(), 45);
    // The press only starts the drag: trackPosition begins at the stored 45 and nothing is sent.
    EXPECT_EQ(count(), 0u);

    struct Step {
        int y;
        int trackPosition;
        bool notified;
    };
    const Step steps[] = {
        {138, 67, true},  // 38 * 90 / 152 = 22
        {139, 68, true},  // 39 * 90 / 152 = 23
        {139, 68, false}, // no change, no notification
        {101, 45, true},  // 1 pixel is less than a position
        {400, 90, true},  // limited to maximum - minimum - page + 1
        {-300, 0, true},  // and to the minimum
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.y);
        const std::size_t before = count();
        mouseMove(*bar, {8, s.y}, Qt::LeftButton);
        EXPECT_EQ(bar->trackPosition(), s.trackPosition);
        // Each move that changes trackPosition sends exactly one ThumbTrack carrying the new value
        // in the high word.
        EXPECT_EQ(count(), before + (s.notified ? 1 : 0));
        if (s.notified) {
            EXPECT_EQ(last().code, CSkinScrollBar::ThumbTrack);
            EXPECT_EQ(last().position, s.trackPosition);
        }
    }
    // The drawn thumb follows the track position while the stored position stays.
    mouseMove(*bar, {8, 138}, Qt::LeftButton);
    // 16 + 67 * 152 / 90 = 16 + 113 = 129: the drawn thumb follows the track position.
    EXPECT_EQ(bar->partRect(CSkinScrollBar::ThumbTrack).top(), 16 + 67 * 152 / 90);
    EXPECT_EQ(bar->position(), 45);

    mouseRelease(*bar, {8, 138});
    EXPECT_EQ(last().code, CSkinScrollBar::ThumbPosition);
    EXPECT_EQ(last().position, 67);
    EXPECT_FALSE(bar->dragging());
    // -1 marks that no drag is running, which is also what getScrollInfo reports outside a drag.
    EXPECT_EQ(bar->trackPosition(), -1);
    // The parent did not take the position: the thumb is back where the position puts it.
    EXPECT_EQ(bar->partRect(CSkinScrollBar::ThumbTrack).top(), 92);
}

// A double click on the down arrow and a right-button press and release send nothing, leave no
// part pressed and start no drag.
TEST_F(SkinScrollBarTest, DoubleClicksAndOtherButtonsDoNothing) {
    make(Qt::Vertical, 200);
    range(0, 99, 10, 45);
    const QPoint arrow(8, 192);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(arrow), bar->mapToGlobal(QPointF(arrow)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &doubleClick);
    mouseRelease(*bar, arrow);
    mousePress(*bar, arrow, Qt::RightButton);
    mouseRelease(*bar, arrow, Qt::RightButton);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(bar->pressedPart(), CSkinScrollBar::NoPart);
    EXPECT_FALSE(bar->dragging());
}

// setScrollInfo copies only the fields its mask names, so maximum 999 is ignored under Pos.
TEST_F(SkinScrollBarTest, ScrollInfoIsStoredAsTheMaskSaysAndRangeChangesKeepThePositionInside) {
    make(Qt::Vertical, 200);
    range(0, 20, 10, 11);
    CSkinScrollBar::ScrollInfo onlyPosition;
    onlyPosition.mask = CSkinScrollBar::Pos;
    onlyPosition.position = 3;
    onlyPosition.maximum = 999;
    EXPECT_EQ(bar->setScrollInfo(onlyPosition, false), 1);
    CSkinScrollBar::ScrollInfo info;
    EXPECT_EQ(bar->getScrollInfo(info), 1);
    EXPECT_EQ(info.position, 3);
    EXPECT_EQ(info.maximum, 20);
    EXPECT_EQ(info.page, 10);
    // No drag is running, so the track position reads -1.
    EXPECT_EQ(info.trackPosition, -1);
    // The bar keeps what its parent stores, also outside the range.
    onlyPosition.position = 500;
    bar->setScrollInfo(onlyPosition, true);
    EXPECT_EQ(bar->position(), 500);

    struct Case {
        int minimum, maximum, page, position, n;
        int newMaximum, newPosition;
    };
    const Case cases[] = {
        {0, 20, 10, 11, 5, 25, 11}, // growing keeps the position
        {0, 20, 10, 11, -5, 15, 6}, // shrinking pulls it back to the last page
        {0, 3, 10, 0, -10, 9, 0},   // below zero: one page
        {5, 20, 4, 2, 0, 20, 5},    // below the minimum
        {0, 20, 30, 4, 0, 20, 0},   // a page larger than the range: last page before 0, then the minimum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " " << c.n);
        range(c.minimum, c.maximum, c.page, c.position);
        // changeRange adds n to the maximum and then brings the position back inside. A position
        // past the last page (max - min - page + 1) moves to that page, and one below the minimum
        // moves to the minimum. For example, shrinking 20 by 5 gives 15, whose last page starts at
        // 6.
        bar->changeRange(c.n);
        EXPECT_EQ(bar->maximum(), c.newMaximum);
        EXPECT_EQ(bar->position(), c.newPosition);
        EXPECT_EQ(bar->minimum(), c.minimum);
        EXPECT_EQ(bar->page(), c.page);
    }
}

TEST_F(SkinScrollBarTest, AHorizontalBarLiesAlongXDrawsItsOwnCellsAndSendsHorizontalNotifications) {
    make(Qt::Horizontal, 200);
    // Same numbers as the vertical case, laid along x.
    range(0, 99, 10, 45); // thumb from 92 to 108 along x
    EXPECT_EQ(bar->partRect(CSkinScrollBar::LineUp), QRect(0, 0, 16, kCell));
    EXPECT_EQ(bar->partRect(CSkinScrollBar::ThumbTrack), QRect(92, 0, 16, kCell));
    EXPECT_EQ(bar->hitTest({100, 5}), CSkinScrollBar::ThumbTrack);
    // On a horizontal bar only x decides the part, so y 100 still hits the left arrow at x 5.
    EXPECT_EQ(bar->hitTest({5, 100}), CSkinScrollBar::LineUp);
    EXPECT_EQ(QColor(pixel({8, 8})), cellColour(sb::LeftArrow, 0));
    EXPECT_EQ(QColor(pixel({192, 8})), cellColour(sb::RightArrow, 0));
    EXPECT_EQ(QColor(pixel({50, 8})), cellColour(sb::HorizontalTrack, 0));
    EXPECT_EQ(QColor(pixel({92, 8})), thumbStartColour(0));
    EXPECT_EQ(QColor(pixel({100, 8})), cellColour(sb::HorizontalThumb, 0));
    EXPECT_EQ(QColor(pixel({107, 8})), thumbEndColour(0));

    mousePress(*bar, {192, 8});
    mouseRelease(*bar, {192, 8});
    ASSERT_EQ(count(), 1u);
    // The message id marks a horizontal notification.
    EXPECT_EQ(last().message, WM_HSCROLL);
    EXPECT_EQ(last().code, CSkinScrollBar::LineDown);

    mousePress(*bar, {100, 8});
    mouseMove(*bar, {138, 8}, Qt::LeftButton);
    EXPECT_EQ(last().code, CSkinScrollBar::ThumbTrack);
    // Same drag arithmetic as the vertical bar: 38 pixels become position 67.
    EXPECT_EQ(last().position, 67);
    mouseRelease(*bar, {138, 8});
    EXPECT_EQ(last().code, CSkinScrollBar::ThumbPosition);
}
