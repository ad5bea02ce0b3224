#pragma once

#include "keymap/CataloguePane.h"
#include "keymap/ChoicePage.h"

namespace tovik::keymap {

// Page 1: one ordinary key, or a combination of up to six keys from the combination catalogue.
class SingleComboPage : public ChoicePage {
public:
    explicit SingleComboPage(EditorHost& host);

    Page page() const override { return Page::SingleCombo; }
    bool load(AssignKind kind, int hwCode, const ViewList& content) override;
    void store(const SlotWriter& slot) const override;
    void click(int id) override;
    void keyCaptured(const CapturedKey& key) override;
    void captureEnded(Capture kind) override;
    void prepare() override;
    CataloguePane* catalogue() override { return &combos_; }

    bool singleMode() const { return singleMode_; }
    void setSingleMode(bool single);
    // The key code chosen in single-key mode; -1 for none.
    int code() const { return singleCode_; }
    // Default: single-key mode on the key's default function.
    void chooseDefault();
    CataloguePane& combos() { return combos_; }
    const CataloguePane& combos() const { return combos_; }

private:
    void singleKeyCaptured(const CapturedKey& key);
    void comboKeyCaptured(const CapturedKey& key);
    // The edit font, made as much smaller as the combination box needs to show the whole text.
    QFont fittingFont(const QString& text) const;
    // The key code of a hardware code, -1 where there is none.
    int codeOfHw(int hw) const;

    EditorHost& host_;
    CataloguePane combos_;
    bool singleMode_ = true;
    int singleCode_ = -1;
};

} // namespace tovik::keymap
