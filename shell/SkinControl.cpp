/*
 * Builds a skin control from a layout table row: ids, rect, font and label flag are copied, the
 * packed colour becomes a QColor, and a caption is set only for a language whose text the row has.
 */
#include "SkinControl.h"

namespace {

QColor toColor(tovik::layout::Rgb c) {
    return QColor(tovik::layout::red(c), tovik::layout::green(c), tovik::layout::blue(c));
}

} // namespace

CSkinControl CSkinControl::fromSpec(const tovik::layout::ControlSpec& spec) {
    CSkinControl c;
    c.id = spec.id;
    c.rect = spec.rect;
    if (spec.zh) c.setText("zh-CN", QString::fromUtf8(spec.zh));
    if (spec.en) c.setText("en-US", QString::fromUtf8(spec.en));
    c.isLabel = spec.isLabel;
    c.fontIndex = spec.fontIndex;
    c.textColor = toColor(spec.textColor);
    c.tag = spec.tag;
    return c;
}

CSkinControl& findControl(std::span<CSkinControl> controls, int32_t id) {
    for (auto& c : controls) {
        if (c.id == id) return c;
    }
    // When no control carries the id, the first control is returned, so the caller always gets a
    // reference back.
    return controls.front();
}
