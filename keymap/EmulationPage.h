#pragma once

#include "keymap/CataloguePane.h"
#include "keymap/ChoicePage.h"

namespace tovik::keymap {

// Page 3: emulations, up to six keys typed one after another with one interval, which the shared
// count box shows.
class EmulationPage : public ChoicePage {
public:
    explicit EmulationPage(EditorHost& host);

    Page page() const override { return Page::Emulation; }
    bool load(AssignKind kind, int hwCode, const ViewList& content) override;
    void store(const SlotWriter& slot) const override { slot.list(emus_.content(), AssignKind::Emulation); }
    void click(int id) override;
    void keyCaptured(const CapturedKey& key) override;
    void captureEnded(Capture) override { emus_.storeContentIfOnEntry(); }
    void prepare() override;
    CataloguePane* catalogue() override { return &emus_; }
    void contentRowClick(int row) override;
    void boxEdited(QLineEdit* box) override;
    void settleBoxes() override;

    CataloguePane& emus() { return emus_; }
    const CataloguePane& emus() const { return emus_; }

private:
    EditorHost& host_;
    CataloguePane emus_;
};

} // namespace tovik::keymap
