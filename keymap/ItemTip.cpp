/*
 * Shows the offered text in a label created with the tooltip window flag, 100 ms after follow
 * starts a single-shot timer. The label sits 12 pixels right of and 18 pixels below the pointer.
 * The timer checks the text again when it fires, so a tip withdrawn during the delay never shows.
 */
#include "keymap/ItemTip.h"

#include <QLabel>
#include <QTimer>

namespace tovik::keymap {

ItemTip::ItemTip(QWidget& window, std::function<QPoint()> pointer)
    : label_(new QLabel(&window, Qt::ToolTip)), timer_(new QTimer(&window)) {
    label_->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 255); background: rgb(255, 255, 0); "
                                         "border: 1px solid rgb(0, 0, 255); padding: 2px; }"));
    label_->hide();
    timer_->setSingleShot(true);
    timer_->setInterval(100);
    QObject::connect(timer_, &QTimer::timeout, &window, [this, pointer = std::move(pointer)] {
        if (text_.isEmpty()) return;
        label_->setText(text_);
        label_->adjustSize();
        label_->move(pointer() + QPoint(12, 18));
        label_->show();
    });
}

void ItemTip::follow() {
    if (text_.isEmpty()) {
        hide();
        return;
    }
    // A tip that is already shown with the same text is left alone, so each repaint does not hide
    // it and show it again.
    if (label_->isVisible() && label_->text() == text_) return;
    label_->hide();
    timer_->start();
}

void ItemTip::hide() {
    timer_->stop();
    label_->hide();
}

} // namespace tovik::keymap
