#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "device_ops/KeyboardCopies.h"
#include "model/AppState.h"
#include "skin/SkinResources.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Lists the copies of what the keyboard held, newest first, with their times and why they were made,
// and shows for the one chosen what differs from the current configuration, in the words tovikctl diff
// uses. Restore closes the window with that copy chosen; the main window loads and writes it.
class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    RestoreWindow(const tovik::AppState& current, SkinResources& resources, QWidget* parent = nullptr,
                  tovik::KeyboardCopies store = tovik::KeyboardCopies());

    // The copy chosen with Restore; nothing when the window was closed otherwise.
    const std::optional<tovik::KeyboardCopy>& chosen() const { return chosen_; }

    const std::vector<tovik::KeyboardCopy>& copies() const { return copies_; }
    QListWidget* copyList() const { return list_; }
    QPlainTextEdit* differences() const { return differences_; }
    QPushButton* restoreButton() const { return restore_; }

private:
    QString text(const char* zh, const char* en) const;
    void showDifferences(int row);

    const tovik::AppState& current_;
    SkinResources& resources_;
    std::vector<tovik::KeyboardCopy> copies_;
    std::optional<tovik::KeyboardCopy> chosen_;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* differences_ = nullptr;
    QPushButton* restore_ = nullptr;
};

// Opens the window over `parent` for the current keyboard type; the copy the user chose to restore.
std::optional<tovik::KeyboardCopy> chooseKeyboardCopy(QWidget* parent, const tovik::AppState& current,
                                                      SkinResources& resources);
