/*
 * Paints two kinds of mark over the skin in one pass over the controls. An orange dot sits at the
 * top right of the write command while the document reports the keyboard behind. A translucent bar
 * lies along the foot of each key whose slot on the shown layer differs from the default. The
 * painter's state is saved and restored around the pass.
 */
#include "shell/MainWindowMarks.h"

#include <QColor>
#include <QPainter>

#include "skin/MainWindowLayout.h"

namespace mw = tovik::layout::main_window;

namespace {

const QColor kUnsavedMark(255, 140, 0);
const QColor kChangedKeyMark(140, 190, 255, 170);

} // namespace

void paintMainWindowMarks(QPainter& painter, std::span<const CSkinControl> controls,
                          const tovik::Document& document) {
    const tovik::AppState& state = document.state();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& c : controls) {
        if (c.isEmpty()) continue;
        const QRect r = c.qrect();
        if (c.id == mw::kWriteKeys && document.keyboardBehind()) {
            painter.setBrush(kUnsavedMark);
            // The dot's centre is 6 px in from the right and top edges, with radius 4.
            painter.drawEllipse(QPoint(r.right() - 6, r.top() + 6), 4, 4);
        } else if (c.id >= mw::kFirstKeyId && c.tag >= 1 && c.tag <= tovik::kKeyCount &&
                   tovik::differsFromDefault(state, tovik::AppState::slotIndex(c.tag, state.currentLayer))) {
            // Quieter than the function mark: a thin bar along the key's foot.
            painter.setBrush(kChangedKeyMark);
            // The bar is inset 4 px on each side and is 2 px tall. A 40 px wide key gets a 32 px
            // bar.
            painter.drawRect(QRect(r.left() + 4, r.bottom() - 3, r.width() - 8, 2));
        }
    }
    painter.restore();
}
