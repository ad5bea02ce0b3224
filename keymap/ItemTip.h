#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace tovik::keymap {

// The tooltip of the item under the pointer: a small window that shows a moment after the pointer
// comes to rest on an item that has a tip, and goes when it leaves.
class ItemTip {
public:
    // `pointer`: where the pointer is, in global coordinates.
    ItemTip(QWidget& window, std::function<QPoint()> pointer);

    QLabel* label() const { return label_; }
    const QString& text() const { return text_; }
    // Painting starts with no tip and offers the tip of the item under the pointer.
    void clear() { text_.clear(); }
    void offer(const QString& text) { text_ = text; }
    // After painting: shows the offered tip after the delay, or hides the window without one.
    void follow();
    void hide();

private:
    QLabel* label_;
    QTimer* timer_;
    QString text_;
};

} // namespace tovik::keymap
