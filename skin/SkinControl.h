#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "skin/KeyMapLayout.h"
#include "skin/SkinColor.h"
#include "skin/SkinLayout.h"

// What a control is to a screen reader and to the keyboard. Auto: a label reads as static text, a
// key of a keyboard picture (a record with a key index in `tag`) as a key, anything else as a button.
enum class SkinRole { Auto, PushButton, CheckBox, RadioButton, PageTab, ListItem, Key, StaticText };

// One owner-drawn control: a rectangle, a few flags and per-language texts. The window paints it,
// tracks the pointer over it and dispatches clicks on it.
struct CSkinControl {
    int32_t id = -1; // 0 or less: an empty slot, never painted, hovered or clicked
    std::map<std::string, QString> text;
    std::map<std::string, QString> tip;
    // left, top, right, bottom; a point is inside when left <= x < right and top <= y < bottom.
    tovik::layout::Rect rect;
    QColor textColor{200, 200, 200};
    QColor selectedTextColor{200, 200, 200};
    int32_t tag = -1;
    int32_t value = -1;
    bool selected = false;
    bool isLabel = false;
    bool showsText = false;
    bool textVisible = true;
    bool hovered = false;
    uint32_t textFormat = 1; // 1: centred horizontally, top-aligned; 0: left- and top-aligned
    int32_t fontIndex = 13;
    SkinRole role = SkinRole::Auto;

    bool isEmpty() const { return id <= 0; }
    bool contains(QPoint p) const { return rect.contains(p.x(), p.y()); }
    QRect qrect() const { return QRect(rect.left, rect.top, rect.width(), rect.height()); }

    void setText(std::string_view language, const QString& caption) { text[std::string(language)] = caption; }
    void setTip(std::string_view language, const QString& caption) { tip[std::string(language)] = caption; }
    // Reading a language without an entry creates an empty one.
    const QString& caption(const std::string& language) { return text[language]; }
    const QString& tipText(const std::string& language) { return tip[language]; }

    // The role, with Auto resolved.
    SkinRole resolvedRole() const {
        if (role != SkinRole::Auto) return role;
        if (isLabel) return SkinRole::StaticText;
        return tag >= 1 ? SkinRole::Key : SkinRole::PushButton;
    }

    // A record filled from the window's layout table.
    static CSkinControl fromRow(const tovik::layout::ControlRow& row);
};

// The role a control drawn with a look of the layout tables plays.
SkinRole roleOf(tovik::layout::Look look);
SkinRole roleOf(tovik::layout::keymap::Look look);

// The first record whose id matches, or the first record of the table when none does.
CSkinControl& findControl(std::span<CSkinControl> controls, int32_t id);
