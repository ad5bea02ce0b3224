/*
 * These tests exercise ViewList, a list of item texts each paired with a child ViewList, seen
 * through a view of SizeOfView rows from ViewStartAt with the cursor at CursorPos within it. Edits
 * address rows relative to the view, while scrollTo takes absolute indexes. A row that addresses
 * no item appends for setItem and insertItem, removes the last item for removeItem, and changes
 * nothing for reads and setChild. The tests also cover clearing, content comparison that ignores
 * view fields, text search and catalogue selection.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "model/ViewList.h"

namespace tovik {
namespace {

// View fields are set after appending, because append itself moves the view and cursor.
ViewList listOf(int count, int sizeOfView, int viewStartAt = 0, int cursorPos = 0) {
    ViewList l;
    l.SizeOfView = sizeOfView;
    for (int i = 0; i < count; ++i)
        l.append("item" + std::to_string(i));
    l.ViewStartAt = viewStartAt;
    l.CursorPos = cursorPos;
    return l;
}

// arg is the row or index passed to the method under test; the two wanted values are the view
// start and cursor afterwards.
struct ViewCase {
    const char* what;
    int count, sizeOfView, viewStartAt, cursorPos;
    int arg;
    int wantViewStartAt, wantCursorPos;
};

// Append leaves the new item on the cursor row: with 5 items in 5 rows, the sixth makes view start
// 1 and cursor 4, which is index 5. With 0 rows, view start 1 and cursor -1 still address index 0.
// Each new child takes the list's SizeOfView.
TEST(ViewListAppend, KeepsTheNewItemSelectedOnTheLastRow) {
    const ViewCase cases[] = {
        {"first item", 0, 5, 0, 0, 0, 0, 0},
        {"fifth item still fits", 4, 5, 0, 3, 0, 0, 4},
        {"sixth item scrolls by one", 5, 5, 0, 4, 0, 1, 4},
        {"view far back jumps to the end", 20, 5, 2, 0, 0, 16, 4},
        {"view of one row", 3, 1, 2, 0, 0, 3, 0},
        {"no rows: the new item is just above the view", 0, 0, 0, 0, 0, 1, -1},
    };
    for (const auto& c : cases) {
        ViewList l = listOf(c.count, c.sizeOfView, c.viewStartAt, c.cursorPos);
        l.append("new");
        EXPECT_EQ(l.ViewStartAt, c.wantViewStartAt) << c.what;
        EXPECT_EQ(l.CursorPos, c.wantCursorPos) << c.what;
        EXPECT_EQ(l.itemText(l.CursorPos), "new") << c.what;
        EXPECT_EQ(l.children().size(), l.size()) << c.what;
        EXPECT_EQ(l.children().back().SizeOfView, c.sizeOfView) << c.what;
    }
}

TEST(ViewListEdit, SetAndInsertAppendWhenTheRowAddressesNoItem) {
    // One past the end, far past it, negative and INT_MIN all append rather than fail.
    for (int row : {-1, 3, 100, std::numeric_limits<int>::min()}) {
        ViewList set = listOf(3, 5);
        set.setItem(row, "x");
        EXPECT_EQ(set.items().back(), "x") << row;
        EXPECT_EQ(set.size(), 4u) << row;

        ViewList ins = listOf(3, 5);
        ins.insertItem(row, "x");
        EXPECT_EQ(ins.items().back(), "x") << row;
        EXPECT_EQ(ins.children().size(), 4u) << row;
    }
}

TEST(ViewListEdit, RowsAreRelativeToTheView) {
    // Six items with a 3-row view starting at 2, so row 1 is item 3.
    ViewList l = listOf(6, 3, 2, 0);
    ViewList marked;
    marked.append("child content");
    l.setChild(1, marked);
    // setItem replaces only the text; the child set just before stays.
    l.setItem(1, "replaced");
    EXPECT_EQ(l.items()[3], "replaced");
    EXPECT_EQ(l.children()[3], marked) << "setItem keeps the child";

    // Row 0 is index 2; later items shift down with their children, and the view and cursor stay
    // put.
    l.insertItem(0, "inserted");
    EXPECT_EQ(l.items()[2], "inserted");
    EXPECT_EQ(l.items()[4], "replaced");
    EXPECT_EQ(l.children()[4], marked) << "children move with their items";
    EXPECT_EQ(l.children()[2].SizeOfView, 3);
    EXPECT_EQ(l.ViewStartAt, 2);
    EXPECT_EQ(l.CursorPos, 0);
}

TEST(ViewListEdit, ReadsAndChildWritesOutOfRangeTouchNothing) {
    // Out-of-range reads give empty text and an empty child that still carries the list's
    // SizeOfView. setChild there is ignored, so the list still equals its copy.
    ViewList l = listOf(2, 4);
    const ViewList before = l;
    for (int row : {-1, 2, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(l.itemText(row), "");
        const ViewList child = l.childAt(row);
        EXPECT_TRUE(child.empty());
        EXPECT_EQ(child.SizeOfView, 4);
        l.setChild(row, listOf(1, 1));
    }
    EXPECT_EQ(l, before);

    // A view start from a file near the limit must not overflow into a valid row.
    l.ViewStartAt = std::numeric_limits<int>::max();
    // INT_MAX + INT_MAX would wrap; the read must still find no item.
    EXPECT_EQ(l.itemText(std::numeric_limits<int>::max()), "");
    l.ViewStartAt = std::numeric_limits<int>::min();
    EXPECT_EQ(l.itemText(std::numeric_limits<int>::min()), "");
}

// Case "view past the new end": 3 items, a 2-row view from 2, row 0 removes index 2, leaving 2
// items, so view start drops to 1. Case "cursor past the new end": index 4 is removed from 5, so
// the cursor moves back to 2, which is index 3, now the last.
TEST(ViewListRemove, ClampsTheIndexAndTheView) {
    const ViewCase cases[] = {
        {"only item", 1, 5, 0, 0, 0, 0, 0},
        {"row beyond the end removes the last", 4, 5, 0, 3, 9, 0, 2},
        {"negative row removes the last", 4, 5, 0, 1, -1, 0, 1},
        {"view past the new end", 3, 2, 2, 0, 0, 1, 0},
        {"cursor past the new end", 5, 5, 1, 3, 3, 1, 2},
        {"middle item keeps the view", 6, 3, 1, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        ViewList l = listOf(c.count, c.sizeOfView, c.viewStartAt, c.cursorPos);
        l.removeItem(c.arg);
        EXPECT_EQ(l.size(), static_cast<size_t>(c.count - 1)) << c.what;
        EXPECT_EQ(l.children().size(), l.size()) << c.what;
        EXPECT_EQ(l.ViewStartAt, c.wantViewStartAt) << c.what;
        EXPECT_EQ(l.CursorPos, c.wantCursorPos) << c.what;
    }

    ViewList rows = listOf(4, 5);
    // Row 9 addresses nothing, so item3, the last, goes.
    rows.removeItem(9);
    EXPECT_EQ(rows.items(), (std::vector<std::string>{"item0", "item1", "item2"}));
    rows.ViewStartAt = 1;
    // With the view from 1, row 0 is item1.
    rows.removeItem(0);
    EXPECT_EQ(rows.items(), (std::vector<std::string>{"item0", "item2"}));

    ViewList empty = listOf(0, 5, 3, 2);
    empty.removeItem(0);
    EXPECT_EQ(empty.ViewStartAt, 3) << "removing from an empty list does nothing";
}

// Inside the view only the cursor moves: index 4 with view start 2 gives cursor 2. Outside it, the
// item goes to the top row; indexes are clamped to 0 and the last, and an empty list resets to 0,
// 0.
TEST(ViewListScroll, SelectsTheItemMovingTheViewOnlyWhenNeeded) {
    const ViewCase cases[] = {
        {"inside the view moves the cursor", 10, 4, 2, 0, 4, 2, 2},
        {"above the view goes to the top row", 10, 4, 2, 0, 8, 8, 0},
        {"below the view goes to the top row", 10, 4, 5, 1, 1, 1, 0},
        {"negative selects the first", 10, 4, 5, 1, -7, 0, 0},
        {"beyond the end selects the last", 10, 4, 0, 0, 99, 9, 0},
        {"empty list stays at 0", 0, 4, 3, 2, 5, 0, 0},
    };
    for (const auto& c : cases) {
        ViewList l = listOf(c.count, c.sizeOfView, c.viewStartAt, c.cursorPos);
        l.scrollTo(c.arg);
        EXPECT_EQ(l.ViewStartAt, c.wantViewStartAt) << c.what;
        EXPECT_EQ(l.CursorPos, c.wantCursorPos) << c.what;
    }
}

// Items, view position and the playback fields Cycles, IsAutoInterval, Delay and PlayMode return
// to a fresh list's values; only SizeOfView stays.
TEST(ViewListClear, ResetsEverythingButSizeOfView) {
    ViewList l = listOf(3, 6, 1, 1);
    l.Cycles = 4;
    l.IsAutoInterval = true;
    l.Delay = 7;
    l.PlayMode = 2;
    l.clear();
    ViewList want;
    want.SizeOfView = 6;
    EXPECT_EQ(l, want);

    ViewList copy;
    // assign copies everything, view fields included.
    copy.assign(listOf(2, 3, 1, 0));
    EXPECT_EQ(copy, listOf(2, 3, 1, 0));
}

// b differs only in view fields and a child, and still counts as the same content.
TEST(ViewListContent, SameContentComparesItemsAndPlaybackOnly) {
    ViewList a = listOf(3, 5);
    ViewList b = listOf(3, 9, 1, 1);
    b.setChild(0, listOf(2, 2));
    EXPECT_TRUE(ViewList::sameContent(a, b));

    const auto differs = [&](auto change) {
        ViewList c = a;
        change(c);
        return !ViewList::sameContent(a, c);
    };
    EXPECT_TRUE(differs([](ViewList& c) { c.setItem(0, "Item0"); }));
    EXPECT_TRUE(differs([](ViewList& c) { c.append("more"); }));
    EXPECT_TRUE(differs([](ViewList& c) { c.Cycles = 2; }));
    EXPECT_TRUE(differs([](ViewList& c) { c.IsAutoInterval = true; }));
    EXPECT_TRUE(differs([](ViewList& c) { c.Delay = 31; }));
    EXPECT_TRUE(differs([](ViewList& c) { c.PlayMode = 1; }));

    // findText matches exactly and case-sensitively, returning the first match ("b" is at 2 and 3)
    // or -1.
    const std::vector<std::string> texts{"a", "B", "b", "b"};
    EXPECT_EQ(ViewList::findText(texts, "b"), 2);
    EXPECT_EQ(ViewList::findText(texts, "A"), -1);
    EXPECT_EQ(ViewList::findText({}, ""), -1);
}

TEST(ViewListCatalogue, SelectOrAddDefault) {
    ViewList catalogue = listOf(8, 3);
    for (int i = 0; i < 8; ++i) {
        ViewList content = listOf(i + 1, 5);
        content.Delay = 10 * i;
        // Eight appends in a 3-row view leave the view starting at 5, so subtracting ViewStartAt
        // turns entry i into its row.
        catalogue.setChild(i - catalogue.ViewStartAt, content);
    }
    catalogue.ViewStartAt = 0;
    catalogue.CursorPos = 0;

    // Six items with Delay 50 match entry 5's child; the view fields differ and are ignored. Entry
    // 5 lies outside rows 0..2, so it moves to the top row.
    ViewList wanted = listOf(6, 2, 4, 1); // same as entry 5, other view fields
    wanted.Delay = 50;
    ViewList::selectOrAddDefault(catalogue, wanted);
    EXPECT_EQ(catalogue.size(), 8u);
    EXPECT_EQ(catalogue.ViewStartAt, 5) << "entry outside the view comes to the top row";
    EXPECT_EQ(catalogue.CursorPos, 0);

    // Seven items with Delay 60 match entry 6, which is inside the view 5..7, so only the cursor
    // moves to 1.
    wanted = listOf(7, 5);
    wanted.Delay = 60;
    ViewList::selectOrAddDefault(catalogue, wanted);
    EXPECT_EQ(catalogue.ViewStartAt, 5) << "entry inside the view only moves the cursor";
    EXPECT_EQ(catalogue.CursorPos, 1);

    // No entry has PlayMode 2 content, so "default" is appended with this content as its child and
    // selected.
    ViewList fresh = listOf(2, 5);
    fresh.PlayMode = 2;
    ViewList::selectOrAddDefault(catalogue, fresh);
    ASSERT_EQ(catalogue.size(), 9u);
    EXPECT_EQ(catalogue.items().back(), "default");
    EXPECT_EQ(catalogue.children().back(), fresh);
    EXPECT_EQ(catalogue.itemText(catalogue.CursorPos), "default");

    ViewList noRows;
    // With no rows, append leaves the cursor at -1 (see the append test), yet the new entry still
    // gets the content.
    ViewList::selectOrAddDefault(noRows, fresh);
    ASSERT_EQ(noRows.size(), 1u);
    EXPECT_EQ(noRows.children()[0], fresh) << "a catalogue without rows still gets the content";
}

} // namespace
} // namespace tovik
