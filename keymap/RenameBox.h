#pragma once

#include <QString>
#include <functional>

class CSkinControl;
class QLineEdit;

namespace tovik::keymap {

// The one rename box of the editor: opened over a catalogue row for its name, or over a macro's delay
// step for its number. Enter or leaving the box keeps what was typed; Escape gives it up.
class RenameBox {
public:
    explicit RenameBox(QLineEdit& edit) : edit_(edit) {}

    bool isOpen() const { return open_; }
    // Whether the box is being closed with what was typed (its focus may leave meanwhile).
    bool committing() const { return committing_; }
    void open(const CSkinControl& row, const QString& text, std::function<void(const QString&)> apply);
    void commit();
    void cancel();

private:
    void close();

    QLineEdit& edit_;
    std::function<void(const QString&)> apply_;
    bool open_ = false;
    bool committing_ = false;
};

} // namespace tovik::keymap
