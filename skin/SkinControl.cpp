#include "skin/SkinControl.h"

CSkinControl CSkinControl::fromRow(const tovik::layout::ControlRow& row) {
    CSkinControl c;
    c.id = row.id;
    c.rect = row.rect;
    if (row.zh) c.setText("zh-CN", QString::fromUtf8(row.zh));
    if (row.en) c.setText("en-US", QString::fromUtf8(row.en));
    c.isLabel = row.isLabel;
    c.fontIndex = row.fontIndex;
    c.textColor = toColor(row.textColor);
    c.tag = row.tag;
    return c;
}

CSkinControl& findControl(std::span<CSkinControl> controls, int32_t id) {
    for (auto& c : controls) {
        if (c.id == id) return c;
    }
    return controls.front();
}
