#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>

#include "keymap/CataloguePane.h"
#include "keymap/ChoicePage.h"

namespace tovik::keymap {

// Page 2: macros. The catalogue, recording with recorded delays or a fixed interval, the play mode
// radios, the count and interval boxes, and the step menu that inserts mouse steps and deletes.
class MacroPage : public ChoicePage {
public:
    explicit MacroPage(EditorHost& host);

    Page page() const override { return Page::Macro; }
    bool load(AssignKind kind, int hwCode, const ViewList& content) override;
    void store(const SlotWriter& slot) const override { slot.list(macros_.content(), AssignKind::Macro); }
    void click(int id) override;
    void keyCaptured(const CapturedKey& key) override;
    void captureEnded(Capture kind) override;
    void prepare() override;
    CataloguePane* catalogue() override { return &macros_; }
    void contentRowClick(int row) override;
    void boxEdited(QLineEdit* box) override;
    void settleBoxes() override;

    CataloguePane& macros() { return macros_; }
    const CataloguePane& macros() const { return macros_; }
    // Drops the steps recorded after the first `steps` (a release taken back).
    void keepSteps(int steps);
    // A right click on a step row opens the step menu.
    void rightClick(QPoint point, QPoint globalPos);
    // The step menu while it is open.
    QMenu* stepMenu() const { return stepMenu_.data(); }

private:
    // Whether switching the macro's delay mode keeps it within the step limit; tells the user if not.
    bool conversionFits(bool toAutoInterval);
    void countEdited();
    void intervalEdited();
    void openStepMenu(int rowId, QPoint globalPos);
    void stepMenuCommand(int command);
    void removeStepWithItsDelay(int row);
    void reportKeysLeftPressed();
    int stepRows() const { return macros_.contentRows()->rows; }

    EditorHost& host_;
    CataloguePane macros_;
    int menuRow_ = -1;
    QPointer<QMenu> stepMenu_;
};

} // namespace tovik::keymap
