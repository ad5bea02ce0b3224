#pragma once

#include "keymap/ChoicePage.h"

namespace tovik::keymap {

// Pages 4 to 7: one fixed keyboard function per page (media and browser keys, mouse actions, keyboard
// functions, power keys), chosen by clicking its item and un-chosen by clicking it again. The items
// are the page's controls that carry a function code in the layout table.
class FunctionPage : public ChoicePage {
public:
    FunctionPage(EditorHost& host, Page page, AssignKind kind) : host_(host), page_(page), kind_(kind) {}

    Page page() const override { return page_; }
    bool load(AssignKind kind, int hwCode, const ViewList& content) override;
    void store(const SlotWriter& slot) const override { slot.code(code_, kind_); }
    void click(int id) override;
    void prepare() override;
    void forget() override { code_ = -1; }

    // The chosen function's code; -1 for none.
    int code() const { return code_; }

private:
    bool isItem(const CSkinControl& c) const;

    EditorHost& host_;
    Page page_;
    AssignKind kind_;
    int code_ = -1;
};

// Whether the control is a function item, which shows its tooltip.
bool isFunctionItem(const CSkinControl& c);

} // namespace tovik::keymap
