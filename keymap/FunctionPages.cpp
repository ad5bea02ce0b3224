// Pages 4 to 7: one fixed keyboard function per page (media and browser keys, mouse actions, keyboard
// functions, power keys), chosen by clicking its item and un-chosen by clicking it again.

#include "keymap/LumarDialogKeyMapSettings.h"

namespace km = tovik::layout::keymap;

namespace {

struct ItemRange {
    int first;
    int last;
};

// Items of pages 4 to 7, by page.
constexpr ItemRange kItemRanges[] = {{401, 418}, {502, 511}, {601, 633}, {701, 703}};

const ItemRange* rangeOfPage(int page) {
    if (page < 4 || page > 7) return nullptr;
    return &kItemRanges[page - 4];
}

} // namespace

bool CLumarDialogKeyMapSettings::isFunctionItem(int id) {
    for (const auto& r : kItemRanges) {
        if (id >= r.first && id <= r.last) return true;
    }
    return false;
}

int* CLumarDialogKeyMapSettings::functionField(int page) {
    switch (page) {
    case 4:
        return &multimediaCode_;
    case 5:
        return &mouseCode_;
    case 6:
        return &functionCode_;
    case 7:
        return &powerCode_;
    default:
        return nullptr;
    }
}

void CLumarDialogKeyMapSettings::chooseFunction(int id) {
    const int page = km::pageOf(id);
    int* field = functionField(page);
    const ItemRange* range = rangeOfPage(page);
    CSkinControl& item = control(id);
    if (!field || !range || item.id != id) return;
    if (item.selected) {
        *field = -1;
    } else {
        *field = item.value;
        for (auto& c : controls()) {
            if (c.id >= range->first && c.id <= range->last) c.selected = false;
        }
    }
    item.selected = !item.selected;
    update();
}

void CLumarDialogKeyMapSettings::prepareFunctionPage() {
    const int* field = functionField(page_);
    const ItemRange* range = rangeOfPage(page_);
    if (!field || !range) return;
    for (auto& c : controls()) {
        if (c.id >= range->first && c.id <= range->last) c.selected = c.value == *field;
    }
}
