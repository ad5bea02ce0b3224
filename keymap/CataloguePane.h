#pragma once

#include <QString>

#include "keymap/ChoicePage.h"
#include "model/Catalogue.h"
#include "model/KeyCodes.h"

class CSkinScrollBar;

namespace tovik::keymap {

// A catalogue of named entries and the content of the selected one, shown in the list panes of one
// page: the rows, the selection, scrolling through the skin scroll bars, new and deleted entries and
// renaming in the shared rename box. The content is edited here and put back into the catalogue
// entry when another entry is selected or the dialog confirms.
class CataloguePane {
public:
    // `viewRows`: rows the lists' views show; `kind`: the catalogue, which names new entries.
    CataloguePane(EditorHost& host, Page page, int viewRows, CatalogueKind kind);

    // Starts from the configuration's catalogue, its selected entry's content shown.
    void open(const ViewList& catalogue);
    // Selects the entry holding that content, or adds one named "default" for it.
    void selectOrAdd(const ViewList& content);

    const ViewList& catalogue() const { return catalogue_; }
    const ViewList& content() const { return content_; }
    ViewList& content() { return content_; }
    // The content pane's rows; nullptr where the content is shown elsewhere (the keys box).
    const layout::keymap::PaneRow* contentRows() const;

    // Whether the cursor stands on an entry.
    bool onEntry() const;
    // Puts the content back into the selected entry.
    void storeContent();
    void storeContentIfOnEntry();

    void catalogueRowClick(int row);
    // Selects the clicked content row; true when it was selected already.
    bool contentRowClick(int row);
    void newEntry();
    void deleteEntry();
    // Record on an empty catalogue records into a new entry, named as New names it.
    void addEntryToRecordInto();
    // A scroll request from one of the pane's bars (a CSkinScrollBar request and its thumb position).
    void scroll(CSkinScrollBar& bar, int request, int trackPosition);
    void paintRows();
    // Empties the content pane's scroll range.
    void resetContentBar();

private:
    void selectEntry(int newCursor, bool byScroll);
    void scrolled(CSkinScrollBar& bar, int position);
    void showSelectedContent();
    QString proposedName() const;

    EditorHost& host_;
    Page page_;
    int viewRows_;
    CatalogueKind kind_;
    const layout::keymap::PaneRow* catalogueRows_;
    ViewList catalogue_;
    ViewList content_;
};

// Sets the bar for a list of `items` with `rows` rows shown, at the top.
void setBarRange(CSkinScrollBar& bar, int items, int rows);

} // namespace tovik::keymap
