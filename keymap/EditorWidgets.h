#pragma once

class CSkinScrollBar;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class SkinResources;

namespace tovik::keymap {

// The child widgets the pages share: one rename box for every list, and the count box that is the
// macro's play count and the emulation's interval.
struct EditorWidgets {
    QLineEdit* count = nullptr;
    QLineEdit* interval = nullptr;
    QLineEdit* rename = nullptr;
    QPlainTextEdit* keysBox = nullptr;
    CSkinScrollBar* catalogueBar = nullptr;
    CSkinScrollBar* contentBar = nullptr;
    QLineEdit* typingIn = nullptr; // the count or interval box the user types in, until it is left
};

// Makes the child widgets on the window in the skin's edit colours, hidden where they start hidden.
EditorWidgets createEditorWidgets(QWidget& window, const SkinResources& resources);

} // namespace tovik::keymap
