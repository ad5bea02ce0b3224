/*
 * Keeps one function code per page. load takes the code from a slot of this page's kind. click
 * toggles an item and clears the page's other items. prepare, before painting, marks the item
 * whose value equals the code.
 */
#include "keymap/FunctionPage.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

bool isFunctionItem(const CSkinControl& c) {
    // A control counts as a function item when its page is the multimedia page or a later one and
    // its value is not negative.
    return km::pageOf(c.id) >= pageNumber(Page::Multimedia) && c.value >= 0;
}

bool FunctionPage::isItem(const CSkinControl& c) const {
    return km::pageOf(c.id) == pageNumber(page_) && isFunctionItem(c);
}

bool FunctionPage::load(AssignKind kind, int hwCode, const ViewList&) {
    if (kind != kind_) return false;
    code_ = hwCode;
    return true;
}

void FunctionPage::click(int id) {
    CSkinControl& item = host_.controlOf(id);
    // If the lookup returns a record with another id, or the control is not an item of this page,
    // nothing changes.
    if (item.id != id || !isItem(item)) return;
    if (item.selected) {
        code_ = -1;
    } else {
        code_ = item.value;
        for (auto& c : host_.allControls()) {
            if (isItem(c)) c.selected = false;
        }
    }
    item.selected = !item.selected;
    host_.refresh();
}

void FunctionPage::prepare() {
    for (auto& c : host_.allControls()) {
        if (isItem(c)) c.selected = c.value == code_;
    }
}

} // namespace tovik::keymap
