#pragma once

#include <QString>
#include <cstddef>
#include <span>

#include "facts/KeyboardFacts.h"
#include "keymap/EditorWidgets.h"
#include "keymap/KeyCapture.h"
#include "model/AppState.h"
#include "model/SlotAssignment.h"
#include "skin/KeyMapLayout.h"
#include "skin/SkinControl.h"

class QFont;
class QLineEdit;
class QWidget;

namespace tovik::keymap {

class CaptureSession;
class CataloguePane;
class RenameBox;

// The editor's pages, numbered as the layout table numbers them.
enum class Page { SingleCombo = 1, Macro, Emulation, Multimedia, Mouse, Function, Power };

constexpr int pageNumber(Page page) {
    return static_cast<int>(page);
}
// A number that names no page shows the first.
constexpr Page pageAt(int number) {
    return number < 1 || number > layout::keymap::kPageCount ? Page::SingleCombo : static_cast<Page>(number);
}

// What a capture records into.
enum class Capture { None, Single, Combo, Macro, Emu };

// What the parts of the editor ask of the window they lie on.
class EditorHost {
public:
    virtual CSkinControl& controlOf(int id) = 0;
    virtual std::span<CSkinControl> allControls() = 0;
    virtual void setSelected(int id, bool selected) = 0;
    virtual void refresh() = 0;
    virtual void repaintControl(int id) = 0;
    virtual void repaintRows(const layout::keymap::PaneRow& pane) = 0;
    virtual QWidget& widget() = 0;
    virtual const AppState& state() const = 0;
    virtual QFont editFont() const = 0;
    virtual EditorWidgets& widgets() = 0;
    virtual RenameBox& renameBox() = 0;
    virtual CaptureSession& session() = 0;
    virtual bool startCapture(Capture kind) = 0;
    virtual void tell(const QString& text) = 0;
    // Shows a message box in the middle of a capture, which then goes on.
    virtual void tellDuringCapture(const QString& text) = 0;

    // The text in the interface language.
    QString words(const char* zh, const char* en) const {
        return QString::fromUtf8(state().language == kEnglish ? en : zh);
    }
    QString unsupportedKeyText() const {
        return words("这个键不能设置到键盘上。", "This key cannot be assigned on the keyboard.");
    }

protected:
    ~EditorHost() = default;
};

// Where Confirm writes the choice: one slot of the configuration.
struct SlotWriter {
    SlotFunction& chosen;

    void code(int code, AssignKind kind) const { chosen = {kind, code, {}, -1}; }
    void list(const ViewList& content, AssignKind kind) const { chosen = {kind, 0, content, -1}; }
};

// One kind of choice on one page: what it takes from the slot, what Confirm stores, what a click on
// its controls and a captured key do, and what it shows before the window paints.
class ChoicePage {
public:
    virtual ~ChoicePage() = default;
    virtual Page page() const = 0;
    // Takes the slot's function when it is of this page's kind; false when it is not.
    virtual bool load(AssignKind kind, int hwCode, const ViewList& content) = 0;
    virtual void store(const SlotWriter& slot) const = 0;
    virtual void click(int id) = 0;
    virtual void keyCaptured(const CapturedKey&) {}
    virtual void captureEnded(Capture) {}
    virtual void prepare() = 0;
    // The catalogue the page lists; nullptr on a page without one.
    virtual CataloguePane* catalogue() { return nullptr; }
    // Default forgets the chosen function; the catalogues are the user's work and stay.
    virtual void forget() {}
    virtual void contentRowClick(int) {}
    virtual void boxEdited(QLineEdit*) {}
    // Puts the value each box stands for back into a box left empty or below its limit.
    virtual void settleBoxes() {}
};

} // namespace tovik::keymap
