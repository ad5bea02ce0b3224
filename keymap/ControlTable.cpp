/*
 * Builds the window's control table from the layout table. Each layout row becomes one
 * CSkinControl, carrying its rectangle, its texts and tips under both language keys, its flags,
 * colours, value and role, and is placed in the table in the layout's order.
 */
#include "keymap/ControlTable.h"

#include "facts/KeyboardFacts.h"
#include "skin/KeyMapLayout.h"
#include "skin/SkinColor.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

namespace {

CSkinControl controlFromRow(const km::EditorControlRow& s) {
    const std::string zh(kChinese), en(kEnglish);
    CSkinControl c;
    c.id = s.id;
    c.rect = s.rect;
    // A row whose text or tip pointer is null leaves that language unset, rather than setting it
    // to an empty string.
    if (s.zh) c.setText(zh, QString::fromUtf8(s.zh));
    if (s.en) c.setText(en, QString::fromUtf8(s.en));
    if (s.tipZh) c.setTip(zh, QString::fromUtf8(s.tipZh));
    if (s.tipEn) c.setTip(en, QString::fromUtf8(s.tipEn));
    c.isLabel = s.isLabel;
    c.showsText = s.showsText;
    c.textVisible = s.textVisible;
    c.textFormat = s.textFormat;
    c.fontIndex = s.fontIndex;
    c.textColor = toColor(s.textColor);
    c.selectedTextColor = toColor(s.selectedTextColor);
    c.value = s.value;
    c.role = roleOf(s.look);
    return c;
}

} // namespace

// The table must have at least as many slots as the layout has rows. Slots past the layout's count
// are left as they were.
void fillControlTable(std::span<CSkinControl> table) {
    std::size_t slot = 0;
    for (const auto& row : km::controls())
        table[slot++] = controlFromRow(row);
}

} // namespace tovik::keymap
