/*
 * The emulation page keeps its emulations in a CataloguePane; each is a key list whose Delay is
 * the interval that the count box edits. Record starts a capture and empties the selected
 * emulation's keys, keeping its interval. Each captured press is then appended as a key label, up
 * to kMaxEmuKeys. Loading selects or adds the slot's entry, and prepare refills the count box from
 * the content before painting.
 */
#include "keymap/EmulationPage.h"

#include "keymap/CaptureSession.h"
#include "keymap/NumberBox.h"
#include "model/EditorLimits.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

namespace {

constexpr std::size_t kMaxEmuKeys = tovik::kMaxEmulationKeys;
constexpr BoxLimits kEmuIntervalLimits{tovik::kEmulationInterval.minimum, tovik::kEmulationInterval.maximum};

} // namespace

EmulationPage::EmulationPage(EditorHost& host)
    : host_(host), emus_(host, Page::Emulation, kEmulationViewRows, CatalogueKind::Emulations) {}

bool EmulationPage::load(AssignKind kind, int, const ViewList& content) {
    if (kind != AssignKind::Emulation) return false;
    emus_.selectOrAdd(content);
    return true;
}

void EmulationPage::click(int id) {
    switch (id) {
    case km::kRecordEmu: {
        // The capture must start first. If the keyboard cannot be grabbed, no entry is added and
        // the content stays untouched.
        if (!host_.startCapture(Capture::Emu)) return;
        emus_.addEntryToRecordInto();
        ViewList& emuContent_ = emus_.content();
        // The interval survives the clear: Delay is saved and put back.
        const int delay = emuContent_.Delay;
        emuContent_.clear();
        emuContent_.Delay = delay;
        setBarRange(*host_.widgets().contentBar, 0, km::pageChildren(pageNumber(page())).contentBar.rows);
        host_.refresh();
        return;
    }
    case km::kNewEmu:
        emus_.newEntry();
        return;
    case km::kDeleteEmu:
        if (!emus_.catalogue().empty()) emus_.deleteEntry();
        return;
    default:
        return;
    }
}

void EmulationPage::keyCaptured(const CapturedKey& key) {
    const CaptureSession& session = host_.session();
    // Only presses add keys; releases and anything pressOrRelease refuses are dropped.
    if (!host_.session().pressOrRelease(key) || key.release) return;
    ViewList& emuContent_ = emus_.content();
    // A full list, or a press with the same code as the session's last code, adds nothing.
    if (emuContent_.size() >= kMaxEmuKeys || key.code == session.lastCode()) return;
    emuContent_.setItem(static_cast<int32_t>(emuContent_.size()),
                        host_.state().labelForCode(key.code, false));
    // The content bar's range grows by one with each key added.
    host_.widgets().contentBar->changeRange(1);
    emus_.paintRows();
    host_.repaintRows(*emus_.contentRows());
}

void EmulationPage::contentRowClick(int row) {
    if (emus_.contentRowClick(row)) host_.refresh();
}

void EmulationPage::boxEdited(QLineEdit*) {
    // The emulation's interval lives in the count box.
    EditorWidgets& widgets = host_.widgets();
    // Marks the count box as being typed in; prepare passes this to showBoxValue.
    widgets.typingIn = widgets.count;
    // The value is taken within the interval limits and stored into the entry at once.
    emus_.content().Delay = takeBoxValue(widgets.count, kEmuIntervalLimits);
    emus_.storeContent();
}

void EmulationPage::settleBoxes() {
    settleBox(host_.widgets().count, kEmuIntervalLimits);
}

void EmulationPage::prepare() {
    emus_.paintRows();
    EditorWidgets& widgets = host_.widgets();
    showBoxValue(widgets.count, kEmuIntervalLimits, emus_.content().Delay, widgets.typingIn);
}

} // namespace tovik::keymap
