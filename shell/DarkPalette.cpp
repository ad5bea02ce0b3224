/*
 * Builds one palette from a fixed table of colour roles and installs it wherever Qt might
 * otherwise take colours from the desktop. Each role has one colour for the Active and Inactive
 * groups and a second one for Disabled; roles missing from the table keep QPalette's defaults.
 * applyDarkLook sets the style first, then the application palette, then the same palette for each
 * themed class and for tooltips.
 */
#include "shell/DarkPalette.h"

#include <QApplication>
#include <QStyleFactory>
#include <QToolTip>
#include <array>

#include "skin/SkinPalette.h"

namespace {

using tovik::skin::kP;

struct Role {
    QPalette::ColorRole role;
    QColor active;
    QColor disabled;
};

// The grey shared by disabled text, disabled links and placeholder text.
const QColor kDimText{0x6c, 0x74, 0x80};

const std::array<Role, 20> kRoles{{
    {QPalette::Window, kP.panelTop, kP.panelTop},
    {QPalette::WindowText, kP.glyph, kDimText},
    {QPalette::Base, kP.header, kP.panelBottom},
    {QPalette::AlternateBase, kP.panelBottom, kP.panelBottom},
    {QPalette::Text, kP.glyph, kDimText},
    {QPalette::PlaceholderText, kDimText, kDimText},
    {QPalette::Button, kP.faceTop, kP.faceBottom},
    {QPalette::ButtonText, kP.glyph, kDimText},
    {QPalette::BrightText, Qt::white, Qt::white},
    {QPalette::Light, kP.hoverTop, kP.hoverTop},
    {QPalette::Midlight, kP.faceTop, kP.faceTop},
    {QPalette::Mid, kP.border, kP.border},
    {QPalette::Dark, kP.panelBottom, kP.panelBottom},
    {QPalette::Shadow, kP.caseFill, kP.caseFill},
    {QPalette::Highlight, kP.accent, kP.border},
    {QPalette::HighlightedText, kP.caseFill, kP.glyph},
    {QPalette::Link, kP.accent, kDimText},
    {QPalette::LinkVisited, kP.markBottom, kDimText},
    {QPalette::ToolTipBase, kP.header, kP.header},
    {QPalette::ToolTipText, kP.glyph, kDimText},
}};

// The widget classes a desktop theme can give palettes of their own, which would win over the
// application's.
constexpr std::array kThemedClasses{
    "QToolButton",      "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar",         "QLabel",    "QGroupBox",    "QMenu",       "QMenuBar",
    "QTextEdit",        "QTextControl",    "QLineEdit", "QComboBox",    "QTipLabel",
};

} // namespace

QPalette darkPalette() {
    QPalette palette;
    for (const Role& r : kRoles) {
        palette.setColor(QPalette::Active, r.role, r.active);
        // Inactive takes the active colour, so a window that loses focus keeps its look.
        palette.setColor(QPalette::Inactive, r.role, r.active);
        palette.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return palette;
}

void applyDarkLook(QApplication& app) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // When Fusion cannot be created the current style stays and only the palettes below apply.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    const QPalette palette = darkPalette();
    QApplication::setPalette(palette);
    for (const char* name : kThemedClasses)
        QApplication::setPalette(palette, name);
    QToolTip::setPalette(palette);
    // Tooltips keep their own palette and font; the font is the application's, which CLumarApp's
    // constructor sets to the 13-pixel entry before calling this.
    QToolTip::setFont(app.font());
}
