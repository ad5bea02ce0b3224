/*
 * Drives the keymap page's two-level list: a catalogue of named entries, each holding a content
 * list shown beside it with its own rows and scroll bar. `content_` is a working copy of the
 * selected entry's child and must be written back with `setChild` before the catalogue cursor
 * moves, which `selectEntry`, `catalogueRowClick` and `storeContent` do. Row clicks, scroll-bar
 * requests, new and delete each update the lists, then repaint the rows from them and refresh the
 * host.
 */
#include "keymap/CataloguePane.h"

#include <algorithm>

#include "keymap/RenameBox.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

// With the page equal to `rows`, the highest position `scroll` allows is `items`: 10 items in 5
// rows give a maximum of 14 and positions 0 to 10.
void setBarRange(CSkinScrollBar& bar, int items, int rows) {
    CSkinScrollBar::ScrollInfo info;
    info.mask = CSkinScrollBar::Range | CSkinScrollBar::PageSize | CSkinScrollBar::Pos;
    info.minimum = 0;
    info.maximum = items + rows - 1;
    info.page = rows;
    info.position = 0;
    bar.setScrollInfo(info, true);
}

CataloguePane::CataloguePane(EditorHost& host, Page page, int viewRows, CatalogueKind kind)
    : host_(host), page_(page), viewRows_(viewRows), kind_(kind),
      catalogueRows_(km::paneOf(pageNumber(page), true)) {}

void CataloguePane::open(const ViewList& catalogue) {
    catalogue_ = catalogue;
    catalogue_.SizeOfView = viewRows_;
    showSelectedContent();
}

void CataloguePane::selectOrAdd(const ViewList& content) {
    ViewList::selectOrAddDefault(catalogue_, content);
    showSelectedContent();
}

void CataloguePane::showSelectedContent() {
    content_ = catalogue_.childAt(catalogue_.CursorPos);
    content_.SizeOfView = viewRows_;
}

const km::PaneRow* CataloguePane::contentRows() const {
    // Content shown in the keys box has rows of its own in the table but no scroll bar.
    const km::PaneRow* pane = km::paneOf(pageNumber(page_), false);
    // Null when the page has no content rows or they have no bar, and every content-row caller
    // then does nothing.
    return pane && pane->bar != 0 ? pane : nullptr;
}

bool CataloguePane::onEntry() const {
    // True when the cursor row holds an item: a view start of 3 and cursor 2 over 5 items gives 5
    // < 5, false.
    return catalogue_.ViewStartAt + catalogue_.CursorPos < static_cast<int>(catalogue_.size());
}

void CataloguePane::storeContent() {
    catalogue_.setChild(catalogue_.CursorPos, content_);
}

void CataloguePane::storeContentIfOnEntry() {
    if (onEntry()) storeContent();
}

void CataloguePane::resetContentBar() {
    if (const km::PaneRow* rows = contentRows())
        setBarRange(*host_.widgets().contentBar, static_cast<int>(content_.size()), rows->rows);
}

void CataloguePane::catalogueRowClick(int row) {
    // Clicks below the last item are ignored; otherwise the content is saved before the selection
    // can change.
    if (catalogue_.ViewStartAt + row >= static_cast<int>(catalogue_.size())) return;
    storeContent();
    CSkinControl& clicked = host_.controlOf(catalogueRows_->firstRow + row);
    // A second click on the highlighted row opens the rename box, and its callback writes the new
    // name into the catalogue.
    if (clicked.selected) {
        host_.renameBox().open(
            clicked, QString::fromStdString(catalogue_.itemText(catalogue_.CursorPos)),
            [this, row](const QString& text) { catalogue_.setItem(row, text.toStdString()); });
        return;
    }
    for (int k = 0; k < catalogueRows_->rows; ++k)
        host_.setSelected(catalogueRows_->firstRow + k, false);
    clicked.selected = true;
    selectEntry(row, false);
}

bool CataloguePane::contentRowClick(int row) {
    const km::PaneRow* rows = contentRows();
    if (!rows || content_.ViewStartAt + row >= static_cast<int>(content_.size())) return false;
    CSkinControl& clicked = host_.controlOf(rows->firstRow + row);
    // Returns true for a click on the already highlighted row and false after moving the
    // highlight, so the caller can tell the two apart.
    if (clicked.selected) return true;
    for (int k = 0; k < rows->rows; ++k)
        host_.setSelected(rows->firstRow + k, false);
    clicked.selected = true;
    content_.CursorPos = row;
    host_.refresh();
    return false;
}

void CataloguePane::selectEntry(int newCursor, bool byScroll) {
    // Saving before the cursor moves is what keeps edits to the old entry's content.
    catalogue_.setChild(catalogue_.CursorPos, content_);
    if (byScroll) {
        catalogue_.scrollTo(newCursor);
    } else {
        catalogue_.CursorPos = newCursor;
    }
    showSelectedContent();
    resetContentBar();
    paintRows();
    host_.refresh();
}

void CataloguePane::paintRows() {
    auto paint = [this](const km::PaneRow* pane, const ViewList& list) {
        if (!pane) return;
        for (int k = 0; k < pane->rows; ++k) {
            CSkinControl& row = host_.controlOf(pane->firstRow + k);
            const QString text = QString::fromStdString(list.itemText(k));
            row.setText(std::string(kChinese), text);
            row.setText(std::string(kEnglish), text);
            // A row is highlighted only when it is the cursor row and lies over a real item.
            row.selected = k == list.CursorPos && list.ViewStartAt + k < static_cast<int>(list.size());
        }
    };
    paint(catalogueRows_, catalogue_);
    paint(contentRows(), content_);
}

QString CataloguePane::proposedName() const {
    return QString::fromStdString(proposeEntryName(catalogue_, kind_, host_.state().language));
}

void CataloguePane::newEntry() {
    // Appends an empty item, grows the catalogue bar by one, gives the content bar an empty range,
    // then asks for a name for the new entry.
    catalogue_.setItem(static_cast<int32_t>(catalogue_.size()), std::string());
    host_.widgets().catalogueBar->changeRange(1);
    showSelectedContent();
    if (const km::PaneRow* rows = contentRows()) setBarRange(*host_.widgets().contentBar, 0, rows->rows);
    paintRows();
    host_.refresh();
    const int row = catalogue_.CursorPos;
    host_.renameBox().open(host_.controlOf(catalogueRows_->firstRow + row), proposedName(),
                           [this, row](const QString& text) { catalogue_.setItem(row, text.toStdString()); });
}

void CataloguePane::addEntryToRecordInto() {
    // Only when the catalogue is empty, so there is an entry to record into.
    if (!catalogue_.empty()) return;
    catalogue_.setItem(0, proposedName().toStdString());
    host_.widgets().catalogueBar->changeRange(1);
    showSelectedContent();
    paintRows();
    host_.refresh();
}

void CataloguePane::deleteEntry() {
    if (catalogue_.empty()) return;
    paintRows();
    // Repainting first highlights the cursor row when it holds an item, and only then is that
    // entry removed.
    if (host_.controlOf(catalogueRows_->firstRow + catalogue_.CursorPos).selected) {
        catalogue_.removeItem(catalogue_.CursorPos);
        host_.widgets().catalogueBar->changeRange(-1);
    }
    showSelectedContent();
    resetContentBar();
    paintRows();
    host_.refresh();
}

void CataloguePane::scroll(CSkinScrollBar& bar, int request, int trackPosition) {
    int p = bar.position();
    const int s = bar.page();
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
    // Clamped to the bar's positions: with minimum 0, maximum 14 and page 5, a PageDown from 8
    // gives 13, which clamps to 10.
    p = std::max(bar.minimum(), std::min(p, bar.maximum() - s + 1));
    CSkinScrollBar::ScrollInfo info;
    info.mask = CSkinScrollBar::Pos;
    info.position = p;
    bar.setScrollInfo(info, true);
    scrolled(bar, p);
}

void CataloguePane::scrolled(CSkinScrollBar& bar, int position) {
    if (&bar == host_.widgets().catalogueBar) {
        // A copy is scrolled to see whether the entry under the cursor would change; only then
        // does `selectEntry` save and reload content, otherwise just the view moves.
        ViewList probe = catalogue_;
        probe.scrollTo(position);
        const bool moves =
            probe.ViewStartAt + probe.CursorPos != catalogue_.ViewStartAt + catalogue_.CursorPos;
        if (moves) {
            selectEntry(position, true);
        } else {
            catalogue_.scrollTo(position);
        }
    } else if (contentRows()) {
        content_.scrollTo(position);
    }
    paintRows();
    host_.refresh();
}

} // namespace tovik::keymap
