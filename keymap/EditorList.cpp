// The list panes of pages 1 to 3: rows over a catalogue or a content list, selection, scrolling
// through the skin scroll bars, new and deleted catalogue entries, and the in-place rename box.

#include <QLineEdit>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::ViewList;

namespace {

// Finds a page's catalogue pane (`catalogue` true) or its content pane. Returns nullptr when the
// layout table has no such pane.
const km::PaneRow* paneOf(int page, bool catalogue) {
    for (const auto& pane : km::panes()) {
        if (pane.page == page && pane.catalogue == catalogue) return &pane;
    }
    return nullptr;
}

// Finds the pane whose row ids run from firstRow up to firstRow + rows, exclusive. For example, a
// pane starting at 221 with 9 rows holds ids 221 to 229.
const km::PaneRow* paneOfRow(int id) {
    for (const auto& pane : km::panes()) {
        if (id >= pane.firstRow && id < pane.firstRow + pane.rows) return &pane;
    }
    return nullptr;
}

// Rows of a content list show what the view shows; the content lists always have this many rows.
constexpr int kContentView[] = {0, 5, 7, 7};

} // namespace

// Returns a page's catalogue, its content list and the two name patterns that proposedName
// numbers. Pages other than 1 to 3 get all nulls, and every caller checks for them.
CLumarDialogKeyMapSettings::PaneLists CLumarDialogKeyMapSettings::listsOf(int page) {
    switch (page) {
    case 1:
        return {&combos_, &comboContent_, "组合键%1", "New Combo %1"};
    case 2:
        return {&macros_, &macroSteps_, "宏定义%1", "New Macro %1"};
    case 3:
        return {&emus_, &emuContent_, "模拟击键%1", "New Emu %1"};
    default:
        return {nullptr, nullptr, nullptr, nullptr};
    }
}

// Row ids of the list panes: page 1's catalogue (121–126), then the catalogue and content rows of
// page 2 (221, 241) and page 3 (321, 341).
bool CLumarDialogKeyMapSettings::isListRow(int id) {
    return (id >= 121 && id <= 126) || (id >= 221 && id <= 229) || (id >= 241 && id <= 249) ||
           (id >= 321 && id <= 329) || (id >= 341 && id <= 349);
}

void CLumarDialogKeyMapSettings::rowClick(int id) {
    // The row index is the id less the pane's first id. For example, id 224 is row 3 of the pane
    // starting at 221.
    const km::PaneRow* pane = paneOfRow(id);
    if (!pane) return;
    if (pane->catalogue) {
        catalogueRowClick(pane->page, id - pane->firstRow);
    } else {
        contentRowClick(pane->page, id - pane->firstRow);
    }
}

void CLumarDialogKeyMapSettings::storeContent(int page) {
    const PaneLists lists = listsOf(page);
    if (!lists.catalogue) return;
    // Writes the content list back as the child of the entry under the cursor, so edits in the
    // content pane survive moving to another entry.
    lists.catalogue->setChild(lists.catalogue->CursorPos, *lists.content);
}

void CLumarDialogKeyMapSettings::catalogueRowClick(int page, int row) {
    const PaneLists lists = listsOf(page);
    const km::PaneRow* pane = paneOf(page, true);
    if (!lists.catalogue || !pane) return;
    ViewList& catalogue = *lists.catalogue;
    // A click on an empty row past the last entry (view start plus row at or beyond the size) does
    // nothing.
    if (catalogue.ViewStartAt + row >= static_cast<int>(catalogue.size())) return;
    storeContent(page);
    CSkinControl& clicked = control(pane->firstRow + row);
    // A click on the row already selected opens the rename box over it with the entry's name,
    // instead of selecting again.
    if (clicked.selected) {
        openRename(clicked, QString::fromStdString(catalogue.itemText(catalogue.CursorPos)));
        return;
    }
    for (int k = 0; k < pane->rows; ++k)
        setSelected(pane->firstRow + k, false);
    clicked.selected = true;
    selectEntry(page, row, false);
}

void CLumarDialogKeyMapSettings::selectEntry(int page, int newCursor, bool byScroll) {
    const PaneLists lists = listsOf(page);
    if (!lists.catalogue) return;
    ViewList& catalogue = *lists.catalogue;
    // The old entry keeps its content before the cursor moves; then the new entry's content is
    // copied out.
    catalogue.setChild(catalogue.CursorPos, *lists.content);
    // A scroll passes the bar position to scrollTo, which moves the view. A click sets the cursor
    // straight to the row.
    if (byScroll) {
        catalogue.scrollTo(newCursor);
    } else {
        catalogue.CursorPos = newCursor;
    }
    *lists.content = catalogue.childAt(catalogue.CursorPos);
    lists.content->SizeOfView = kContentView[page];
    // Page 1 sets no content bar here. On the other pages the content bar restarts for the new
    // content's size.
    if (page != 1)
        setBarRange(contentBar_, static_cast<int>(lists.content->size()), paneOf(page, false)->rows);
    paintRows(page);
    update();
}

void CLumarDialogKeyMapSettings::paintRows(int page) {
    for (bool catalogue : {true, false}) {
        const km::PaneRow* pane = paneOf(page, catalogue);
        const PaneLists lists = listsOf(page);
        if (!pane || !lists.catalogue || (page == 1 && !catalogue)) continue;
        const ViewList& list = catalogue ? *lists.catalogue : *lists.content;
        for (int k = 0; k < pane->rows; ++k) {
            CSkinControl& row = control(pane->firstRow + k);
            const QString text = QString::fromStdString(list.itemText(k));
            row.setText("zh-CN", text);
            row.setText("en-US", text);
            // A row shows selected only when it is the cursor's row and the view really has an
            // entry there, so an empty row is never highlighted.
            row.selected = k == list.CursorPos && list.ViewStartAt + k < static_cast<int>(list.size());
        }
    }
}

// The single rename box is moved over the row, filled with the text, all of it selected, and
// focused. renaming_ stays true until commit or cancel.
void CLumarDialogKeyMapSettings::openRename(const CSkinControl& row, const QString& text) {
    renameEdit_->setGeometry(row.qrect());
    renameEdit_->setText(text);
    renameEdit_->setEnabled(true);
    renameEdit_->show();
    renameEdit_->raise();
    renameEdit_->setFocus();
    renameEdit_->selectAll();
    renaming_ = true;
}

void CLumarDialogKeyMapSettings::commitRename() {
    // committing_ stops re-entry, since hiding the box moves the focus away and the focus leaving
    // the box commits.
    if (committing_) return;
    committing_ = true;
    // The renamed row is found again by its rectangle: the first shown, active control matching
    // the box. If none matches, id stays -1 and nothing is written.
    const QRect box = renameEdit_->geometry();
    int id = -1;
    for (const auto& c : controls()) {
        if (c.isEmpty() || !isActive(c)) continue;
        if (c.qrect() == box) {
            id = c.id;
            break;
        }
    }
    const std::string text = renameEdit_->text().toStdString();
    // A catalogue row renames the entry at its offset from the pane's first id. For example, id
    // 223 names macro entry 2.
    if (id >= 121 && id <= 126) {
        combos_.setItem(id - 121, text);
    } else if (id >= 221 && id <= 229) {
        macros_.setItem(id - 221, text);
    } else if (id >= 321 && id <= 329) {
        emus_.setItem(id - 321, text);
    } else if (id >= 241 && id <= 249) {
        // For a macro delay row, NFKC normalization turns full-width digits into ASCII digits. The
        // number is then clamped to the step-delay range and written as a delay label at the
        // cursor, and the macro entry is stored.
        const int value = tovik::kStepDelay.clamp(
            tovik::typedNumber(renameEdit_->text().normalized(QString::NormalizationForm_KC).toStdString()));
        macroSteps_.setItem(macroSteps_.CursorPos, tovik::delayLabel(value));
        storeContent(2);
    }
    renameEdit_->setEnabled(false);
    renameEdit_->hide();
    update();
    renaming_ = false;
    // Whatever row was renamed, closing the box ends any delay edit.
    editingDelay_ = 0;
    committing_ = false;
}

void CLumarDialogKeyMapSettings::cancelRename() {
    // Cleared before hiding, so that the focus leaving the box commits nothing.
    renaming_ = false;
    editingDelay_ = 0;
    renameEdit_->setEnabled(false);
    renameEdit_->hide();
    update();
}

// Tries the pattern with 1, 2, 3 and so on, and returns the first name no entry has. For example,
// with "New Macro 1" and "New Macro 3" taken, it returns "New Macro 2".
QString CLumarDialogKeyMapSettings::proposedName(const ViewList& catalogue, const char* zh,
                                                 const char* en) const {
    const QString pattern = tr2(zh, en);
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        if (ViewList::findText(catalogue.items(), name.toStdString()) < 0) return name;
    }
}

void CLumarDialogKeyMapSettings::newEntry() {
    const PaneLists lists = listsOf(page_);
    const km::PaneRow* pane = paneOf(page_, true);
    if (!lists.catalogue || !pane) return;
    ViewList& catalogue = *lists.catalogue;
    // An unnamed entry is appended and the bar's range grows by one. The rename box then opens on
    // the cursor's row with a proposed name.
    catalogue.setItem(static_cast<int32_t>(catalogue.size()), std::string());
    catalogueBar_->changeRange(1);
    *lists.content = catalogue.childAt(catalogue.CursorPos);
    lists.content->SizeOfView = kContentView[page_];
    if (page_ != 1) setBarRange(contentBar_, 0, paneOf(page_, false)->rows);
    paintRows(page_);
    update();
    const QString name = proposedName(catalogue, lists.patternZh, lists.patternEn);
    openRename(control(pane->firstRow + catalogue.CursorPos), name);
}

void CLumarDialogKeyMapSettings::addEntryToRecordInto(int page) {
    const PaneLists lists = listsOf(page);
    // Acts only on an existing, empty catalogue. The first entry is added already named, with no
    // rename box, so a capture has an entry to record into.
    if (!lists.catalogue || !lists.catalogue->empty()) return;
    ViewList& catalogue = *lists.catalogue;
    catalogue.setItem(0, proposedName(catalogue, lists.patternZh, lists.patternEn).toStdString());
    catalogueBar_->changeRange(1);
    *lists.content = catalogue.childAt(catalogue.CursorPos);
    lists.content->SizeOfView = kContentView[page];
    paintRows(page);
    update();
}

void CLumarDialogKeyMapSettings::deleteEntry() {
    const PaneLists lists = listsOf(page_);
    const km::PaneRow* pane = paneOf(page_, true);
    if (!lists.catalogue || !pane || lists.catalogue->empty()) return;
    ViewList& catalogue = *lists.catalogue;
    // Rows are repainted first so the selection flags follow the cursor. Only when the cursor's
    // row shows selected is that entry removed.
    paintRows(page_);
    if (control(pane->firstRow + catalogue.CursorPos).selected) {
        catalogue.removeItem(catalogue.CursorPos);
        catalogueBar_->changeRange(-1);
    }
    *lists.content = catalogue.childAt(catalogue.CursorPos);
    lists.content->SizeOfView = kContentView[page_];
    if (page_ != 1)
        setBarRange(contentBar_, static_cast<int>(lists.content->size()), paneOf(page_, false)->rows);
    paintRows(page_);
    update();
}

void CLumarDialogKeyMapSettings::onScroll(CSkinScrollBar* bar, int request, int trackPosition) {
    if (bar != catalogueBar_ && bar != contentBar_) return;
    const PaneLists lists = listsOf(page_);
    if (!lists.catalogue) return;
    // p starts from the bar's position. It moves one for a line, the page size s for a page, or to
    // the thumb's track position.
    int p = bar->position();
    const int s = bar->page();
    switch (request) {
    case CSkinScrollBar::LineUp:
        p -= 1;
        break;
    case CSkinScrollBar::LineDown:
        p += 1;
        break;
    case CSkinScrollBar::PageUp:
        p -= s;
        break;
    case CSkinScrollBar::PageDown:
        p += s;
        break;
    case CSkinScrollBar::ThumbTrack:
        p = trackPosition;
        break;
    default:
        break;
    }
    // Clamped so the last page stays full. For example, with range 0–9 and page 4, p stays within
    // 0–6.
    p = std::max(bar->minimum(), std::min(p, bar->maximum() - s + 1));
    CSkinScrollBar::ScrollInfo info;
    // Only the position is set; the range and page stay as they are.
    info.mask = CSkinScrollBar::Pos;
    info.position = p;
    bar->setScrollInfo(info, true);

    if (bar == catalogueBar_) {
        ViewList& catalogue = *lists.catalogue;
        // A copy is scrolled first to learn whether the absolute cursor (view start plus cursor)
        // would change. If it does, selectEntry stores the old content and loads the new one;
        // otherwise only the view moves.
        ViewList probe = catalogue;
        probe.scrollTo(p);
        const bool moves = probe.ViewStartAt + probe.CursorPos != catalogue.ViewStartAt + catalogue.CursorPos;
        if (moves) {
            selectEntry(page_, p, true);
        } else {
            catalogue.scrollTo(p);
        }
    } else if (page_ != 1) {
        lists.content->scrollTo(p);
    }
    paintRows(page_);
    update();
}
