/*
 * Implements the ViewList operations that address items by a row relative to ViewStartAt, and
 * keeps the view fields consistent after each change. Every row goes through indexOf, which turns
 * it into an absolute index or -1. Items and children are inserted and erased together, so they
 * keep one length. append, removeItem, scrollTo and selectOrAddDefault move ViewStartAt and
 * CursorPos, doing the arithmetic in 64 bits and clamping the result with toInt32.
 */
#include "model/ViewList.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tovik {

namespace {

// View fields may come from a file with any value; the arithmetic on them is done
// in 64 bits and brought back into range instead of overflowing.
int32_t toInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

std::ptrdiff_t ViewList::indexOf(int32_t row) const {
    // The 64-bit sum cannot overflow. ViewStartAt 2 with row -3 gives -1, which addresses no item.
    const int64_t index = int64_t{ViewStartAt} + row;
    if (index < 0 || index >= static_cast<int64_t>(items_.size())) return -1;
    return static_cast<std::ptrdiff_t>(index);
}

std::string ViewList::itemText(int32_t row) const {
    const auto i = indexOf(row);
    return i < 0 ? std::string() : items_[i];
}

ViewList ViewList::childAt(int32_t row) const {
    const auto i = indexOf(row);
    if (i >= 0) return children_[i];
    ViewList empty;
    // The empty result takes this list's SizeOfView, as the children made by append and insertItem
    // do.
    empty.SizeOfView = SizeOfView;
    return empty;
}

void ViewList::setItem(int32_t row, const std::string& text) {
    const auto i = indexOf(row);
    // Any row outside the items, negative rows included, appends at the end instead of doing
    // nothing.
    if (i < 0) {
        append(text);
        return;
    }
    items_[i] = text;
}

void ViewList::insertItem(int32_t row, const std::string& text) {
    const auto i = indexOf(row);
    if (i < 0) {
        append(text);
        return;
    }
    // The view fields do not move, so the selected row may now show the inserted item.
    ViewList child;
    child.SizeOfView = SizeOfView;
    items_.insert(items_.begin() + i, text);
    children_.insert(children_.begin() + i, std::move(child));
}

void ViewList::setChild(int32_t row, const ViewList& child) {
    const auto i = indexOf(row);
    if (i >= 0) children_[i] = child;
}

void ViewList::setChild(int32_t row, ViewList&& child) {
    const auto i = indexOf(row);
    if (i >= 0) children_[i] = std::move(child);
}

void ViewList::append(const std::string& text) {
    ViewList child;
    child.SizeOfView = SizeOfView;
    items_.push_back(text);
    children_.push_back(std::move(child));

    // Items from the first shown one to the end, the new one included.
    const int64_t n = static_cast<int64_t>(items_.size()) - ViewStartAt;
    // While the items from ViewStartAt fit the view, only the cursor moves, onto the new last
    // item. Otherwise the view scrolls so that the new item sits on the last row. Example:
    // SizeOfView 5, ViewStartAt 0 and 7 items after the append give n 7, ViewStartAt 2 and
    // CursorPos 4, so items 2 to 6 are shown.
    if (n - SizeOfView < 1) {
        CursorPos = toInt32(n - 1);
    } else {
        ViewStartAt = toInt32(int64_t{ViewStartAt} + n - SizeOfView);
        CursorPos = toInt32(int64_t{SizeOfView} - 1);
    }
}

void ViewList::removeItem(int32_t row) {
    if (items_.empty()) return;
    auto i = indexOf(row);
    if (i < 0) {
        // A row before the start counts as beyond the end, as in an unsigned comparison.
        i = static_cast<std::ptrdiff_t>(items_.size()) - 1;
    }
    items_.erase(items_.begin() + i);
    children_.erase(children_.begin() + i);

    const int64_t count = static_cast<int64_t>(items_.size());
    if (count == 0) {
        ViewStartAt = 0;
        CursorPos = 0;
        return;
    }
    // The view start and then the cursor are pulled back inside the remaining items. With 3 items
    // left, ViewStartAt 3 becomes 2 and CursorPos becomes at most 0.
    if (ViewStartAt >= count) ViewStartAt = toInt32(count - 1);
    if (CursorPos >= count - ViewStartAt) CursorPos = toInt32(count - ViewStartAt - 1);
}

void ViewList::clear() {
    items_.clear();
    children_.clear();
    ViewStartAt = 0;
    CursorPos = 0;
    // SizeOfView is kept; only the content, the view position and the playback fields return to
    // their start values.
    Cycles = 1;
    IsAutoInterval = false;
    Delay = 30;
    PlayMode = 0;
}

void ViewList::assign(const ViewList& other) {
    if (this == &other) return;
    *this = other;
}

void ViewList::scrollTo(int32_t index) {
    const int64_t count = static_cast<int64_t>(items_.size());
    if (count == 0) {
        // Nothing to select; a view at -1 would hide every later item.
        ViewStartAt = 0;
        CursorPos = 0;
        return;
    }
    // An index out of range selects the nearest end: -4 selects item 0, and 99 in a list of 10
    // selects item 9.
    const int64_t target = std::clamp<int64_t>(index, 0, count - 1);
    // A target already inside the window only moves the cursor; otherwise the view starts at the
    // target with the cursor on its first row. With ViewStartAt 4 and SizeOfView 3, target 5 gives
    // CursorPos 1, while target 9 gives ViewStartAt 9 and CursorPos 0.
    if (ViewStartAt <= target && target < int64_t{ViewStartAt} + SizeOfView) {
        CursorPos = toInt32(target - ViewStartAt);
    } else {
        ViewStartAt = toInt32(target);
        CursorPos = 0;
    }
}

bool ViewList::sameContent(const ViewList& a, const ViewList& b) {
    return a.items_ == b.items_ && a.Cycles == b.Cycles && a.IsAutoInterval == b.IsAutoInterval &&
           a.Delay == b.Delay && a.PlayMode == b.PlayMode;
}

int32_t ViewList::findText(const std::vector<std::string>& texts, const std::string& text) {
    const auto it = std::find(texts.begin(), texts.end(), text);
    return it == texts.end() ? -1 : static_cast<int32_t>(it - texts.begin());
}

void ViewList::selectOrAddDefault(ViewList& catalogue, const ViewList& content) {
    const auto& entries = catalogue.children_;
    // Entries are matched by their child lists' content, not by their texts, and the first match
    // wins.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ViewList& entry) { return sameContent(entry, content); });
    if (found != entries.end()) {
        const int64_t n = found - entries.begin();
        // The same window test as in scrollTo: an entry outside the shown rows becomes the first
        // row shown.
        if (n < catalogue.ViewStartAt || n >= int64_t{catalogue.ViewStartAt} + catalogue.SizeOfView) {
            catalogue.ViewStartAt = toInt32(n);
            catalogue.CursorPos = 0;
        } else {
            catalogue.CursorPos = toInt32(n - catalogue.ViewStartAt);
        }
        return;
    }
    // With no match, a new entry "default" is appended even when an entry of that name already
    // exists.
    catalogue.append("default");
    // The append leaves the new entry selected.
    const int64_t selected = int64_t{catalogue.ViewStartAt} + catalogue.CursorPos;
    // The index is checked before the child is overwritten with a copy of the content, which
    // includes its view fields.
    if (selected >= 0 && selected < static_cast<int64_t>(catalogue.children_.size()))
        catalogue.children_[static_cast<std::size_t>(selected)] = content;
}

} // namespace tovik
