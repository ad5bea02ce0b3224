/*
 * Builds the window's control records from layout table rows and maps the two kinds of table look
 * to screen reader roles. A row's captions and tips become per-language entries. A look that names
 * no role leaves Auto, which resolvedRole later settles from isLabel and tag. findControl is a
 * linear lookup by id.
 */
#include "skin/SkinControl.h"

#include "facts/KeyboardFacts.h"

CSkinControl CSkinControl::fromRow(const tovik::layout::ControlRow& row) {
    CSkinControl c;
    c.id = row.id;
    c.rect = row.rect;
    // Only non-null strings create entries, so a row without an English caption has no English
    // key. accessibleName then falls back to the tip.
    if (row.zh) c.setText(tovik::kChinese, QString::fromUtf8(row.zh));
    if (row.en) c.setText(tovik::kEnglish, QString::fromUtf8(row.en));
    if (row.tipZh) c.setTip(tovik::kChinese, QString::fromUtf8(row.tipZh));
    if (row.tipEn) c.setTip(tovik::kEnglish, QString::fromUtf8(row.tipEn));
    c.isLabel = row.isLabel;
    c.fontIndex = row.fontIndex;
    c.textColor = toColor(row.textColor);
    c.tag = row.tag;
    // The role comes from the row's look, and other looks leave it Auto.
    c.role = roleOf(row.look);
    return c;
}

SkinRole roleOf(tovik::layout::Look look) {
    using tovik::layout::Look;
    switch (look) {
    case Look::LanguageButton:
    case Look::LayerButton:
        // Toggles: their selected state reads as checked.
        return SkinRole::CheckBox;
    case Look::Key:
        return SkinRole::Key;
    default:
        return SkinRole::Auto;
    }
}

// Icon, Item and Power read as radio buttons and Frame as static text. Any look not listed stays
// Auto.
SkinRole roleOf(tovik::layout::keymap::Look look) {
    using tovik::layout::keymap::Look;
    static constexpr struct {
        Look look;
        SkinRole role;
    } kRoles[] = {
        {Look::Button, SkinRole::PushButton}, {Look::Tab, SkinRole::PageTab},
        {Look::Close, SkinRole::PushButton},  {Look::Radio, SkinRole::RadioButton},
        {Look::Row, SkinRole::ListItem},      {Look::Icon, SkinRole::RadioButton},
        {Look::Item, SkinRole::RadioButton},  {Look::Power, SkinRole::RadioButton},
        {Look::Frame, SkinRole::StaticText},
    };
    for (const auto& r : kRoles) {
        if (r.look == look) return r.role;
    }
    return SkinRole::Auto;
}

// The span must not be empty. A miss returns the first record, so a caller can tell a miss from a
// hit only by checking the returned id.
CSkinControl& findControl(std::span<CSkinControl> controls, int32_t id) {
    for (auto& c : controls) {
        if (c.id == id) return c;
    }
    return controls.front();
}
