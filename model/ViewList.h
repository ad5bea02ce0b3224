#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

class XmlDocument;

// A list of texts with one child list per item, the scroll state of the widget
// that shows it, and the playback parameters of a macro. Used for the content
// of every key slot and for the three catalogues; saved whole in profiles.
//
// Rows are relative to the view: row r addresses item ViewStartAt + r. Every
// index is checked against the item count, so no row can touch storage it does
// not own. Items and children always have the same length.
class ViewList {
public:
    ViewList() = default;

    // View window of the widget showing the list.
    int32_t SizeOfView = 0;  // rows the widget shows
    int32_t ViewStartAt = 0; // index of the first item shown
    int32_t CursorPos = 0;   // selected row, relative to ViewStartAt
    // Macro playback.
    int32_t Cycles = 1;          // plays when PlayMode is 0
    bool IsAutoInterval = false; // true: steps are separated by Delay; false: items carry delays
    int32_t Delay = 30;          // milliseconds
    int32_t PlayMode = 0;        // 0 Cycles times, 1 while held, 2 toggled by each press

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<std::string>& items() const { return items_; }
    const std::vector<ViewList>& children() const { return children_; }

    // Text of the item at the row; empty when out of range.
    std::string itemText(int32_t row) const;
    // Copy of the child at the row; out of range, an empty list with this list's SizeOfView.
    ViewList childAt(int32_t row) const;
    // Replaces the text at the row (child kept); out of range (negative too), appends.
    void setItem(int32_t row, const std::string& text);
    // Inserts the text and an empty child before the row, view unchanged; out of range, appends.
    void insertItem(int32_t row, const std::string& text);
    // Replaces the child at the row; does nothing out of range.
    void setChild(int32_t row, const ViewList& child);
    void setChild(int32_t row, ViewList&& child);
    // Removes the item at the row (the last one when the row is beyond the end).
    void removeItem(int32_t row);
    // Appends an item with an empty child and scrolls so that it is selected on the last row.
    void append(const std::string& text);
    // Removes every item; view and playback fields back to their start values except SizeOfView.
    void clear();
    // Deep copy of every field, items and children.
    void assign(const ViewList& other);
    // Moves the view so that the absolute item index is selected. An empty list keeps its view at 0.
    void scrollTo(int32_t index);

    // Same items (exact texts) and same playback parameters; view fields and children are ignored.
    static bool sameContent(const ViewList& a, const ViewList& b);
    // Index of the first text equal to the given one, or -1.
    static int32_t findText(const std::vector<std::string>& texts, const std::string& text);
    // Selects the catalogue entry whose content is sameContent with the given list, or appends
    // an entry "default" holding a copy of it.
    static void selectOrAddDefault(ViewList& catalogue, const ViewList& content);

    // Equal in every field, items and children.
    bool operator==(const ViewList& other) const = default;

    // Profile form (defined with the profile code): write adds a "List" element after the
    // document's cursor and leaves the cursor on it; read replaces this list by the next
    // "List" element at the cursor's level and leaves the cursor on it (the list stays empty,
    // SizeOfView kept, when there is none).
    void write(XmlDocument& doc) const;
    void read(XmlDocument& doc);

private:
    friend class ViewListReader;

    // Absolute index of a row, or -1 when it addresses no item.
    std::ptrdiff_t indexOf(int32_t row) const;

    std::vector<std::string> items_;
    std::vector<ViewList> children_;
};

} // namespace tovik
