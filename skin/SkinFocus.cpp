// Keyboard operation of the kit: the focus order that follows the layout, Tab and the arrow keys,
// Enter and Space, Escape, and the focus ring.

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "skin/SkinPalette.h"
#include "skin/SkinWindow.h"

namespace {

// Whether the user is working with the keyboard: the ring shows from the first key that moves or
// uses the focus until the next press of a mouse button, in every window.
bool keyboardInUse = false;

QPoint centre(const CSkinControl& c) {
    return c.qrect().center();
}

} // namespace

void SkinWindow::setKeyboardInUse(bool inUse) {
    keyboardInUse = inUse;
}

const CSkinControl* SkinWindow::focusable(int id) const {
    if (id <= 0) return nullptr;
    // The first record of that id that can take the focus (a caption may share its button's id).
    for (const auto& c : controls_) {
        if (c.id == id && isActive(c) && takesFocus(c)) return &c;
    }
    return nullptr;
}

bool SkinWindow::focusRingShown() const {
    return keyboardInUse && focusable(focusId_) != nullptr;
}

std::vector<int> SkinWindow::focusOrder() const {
    std::vector<const CSkinControl*> found;
    for (const auto& c : controls_) {
        if (!c.isEmpty() && isActive(c) && takesFocus(c) &&
            std::none_of(found.begin(), found.end(), [&](auto* f) { return f->id == c.id; }))
            found.push_back(&c);
    }
    // Rows: a control joins the row of the one above it in reading order when their heights overlap
    // at its centre; each row then reads from left to right.
    std::stable_sort(found.begin(), found.end(),
                     [](auto* a, auto* b) { return centre(*a).y() < centre(*b).y(); });
    std::vector<std::pair<int, const CSkinControl*>> rows; // row number, control
    int row = -1;
    const CSkinControl* first = nullptr;
    for (auto* c : found) {
        if (!first || centre(*c).y() >= first->rect.bottom) {
            ++row;
            first = c;
        }
        rows.emplace_back(row, c);
    }
    std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->rect.left < b.second->rect.left;
    });
    std::vector<int> order;
    for (auto& [r, c] : rows)
        order.push_back(c->id);
    return order;
}

int SkinWindow::focusGroup(const CSkinControl& c) const {
    // Keys of a keyboard picture, the radios (and the function items) of a page, and the rows of one
    // list each form a group: Tab enters and leaves it as one stop, the arrows move within it.
    switch (c.resolvedRole()) {
    case SkinRole::Key:
        return 1;
    case SkinRole::RadioButton:
        return 2;
    case SkinRole::ListItem: {
        // A list's rows carry consecutive ids; the group is named after its first row.
        int first = c.id;
        while (const CSkinControl* before = focusable(first - 1)) {
            if (before->resolvedRole() != SkinRole::ListItem) break;
            --first;
        }
        return 1000 + first;
    }
    default:
        return 0;
    }
}

bool SkinWindow::setFocusedId(int id) {
    const CSkinControl* target = focusable(id);
    if (!target) return false;
    auto ringArea = [](const CSkinControl& c) { return c.qrect().adjusted(-4, -4, 4, 4); };
    if (const CSkinControl* old = focusable(focusId_)) update(ringArea(*old));
    focusId_ = id;
    if (const int group = focusGroup(*target)) groupMemory_[group] = id;
    update(ringArea(*target));
    announceFocus();
    return true;
}

void SkinWindow::enterGroupOrControl(int id) {
    const CSkinControl* c = focusable(id);
    if (!c) return;
    const int group = focusGroup(*c);
    if (group) {
        // Back to the member last used; else the chosen one of the group; else its first.
        const auto remembered = groupMemory_.find(group);
        if (remembered != groupMemory_.end() && focusable(remembered->second)) {
            id = remembered->second;
        } else {
            for (int member : focusOrder()) {
                const CSkinControl* m = focusable(member);
                // A key's mark says it has a function, not that it is the chosen one.
                if (focusGroup(*m) == group && m->selected && m->resolvedRole() != SkinRole::Key) {
                    id = member;
                    break;
                }
            }
        }
    }
    setFocusedId(id);
}

bool SkinWindow::moveFocus(bool next) {
    const std::vector<int> order = focusOrder();
    if (order.empty()) return false;
    // One stop per group: its first member in focus order stands for it.
    std::vector<int> stops;
    std::vector<int> seenGroups;
    for (int id : order) {
        const int group = focusGroup(*focusable(id));
        if (group && std::find(seenGroups.begin(), seenGroups.end(), group) != seenGroups.end()) continue;
        if (group) seenGroups.push_back(group);
        stops.push_back(id);
    }
    const CSkinControl* current = focusable(focusId_);
    auto at = stops.end();
    if (current) {
        const int group = focusGroup(*current);
        at = std::find_if(stops.begin(), stops.end(), [&](int id) {
            return id == focusId_ || (group && focusGroup(*focusable(id)) == group);
        });
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t index = 0;
    if (at == stops.end()) {
        index = next ? 0 : count - 1;
    } else {
        index = ((at - stops.begin()) + (next ? 1 : -1) + count) % count;
    }
    enterGroupOrControl(stops[static_cast<std::size_t>(index)]);
    return true;
}

bool SkinWindow::moveWithinGroup(int key) {
    const CSkinControl* current = focusable(focusId_);
    if (!current) return false;
    const int group = focusGroup(*current);
    if (!group) return false;
    const QPoint from = centre(*current);
    const CSkinControl* best = nullptr;
    double bestCost = 0;
    for (int id : focusOrder()) {
        const CSkinControl* c = focusable(id);
        if (c == current || focusGroup(*c) != group) continue;
        const QPoint d = centre(*c) - from;
        // Distance along the arrow, and across it weighted so that the same row or column wins.
        int along = 0, across = 0;
        switch (key) {
        case Qt::Key_Left:
            along = -d.x(), across = d.y();
            break;
        case Qt::Key_Right:
            along = d.x(), across = d.y();
            break;
        case Qt::Key_Up:
            along = -d.y(), across = d.x();
            break;
        default:
            along = d.y(), across = d.x();
            break;
        }
        if (along <= 0) continue;
        const double cost = along + 3.0 * std::abs(across);
        if (!best || cost < bestCost) {
            best = c;
            bestCost = cost;
        }
    }
    if (best) setFocusedId(best->id);
    // An arrow at the group's end stays there: the key is still the group's.
    return true;
}

bool SkinWindow::handleKey(QKeyEvent* event) {
    if (!keyboardOperation_ ||
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Keys meant for a text field or another child of the window stay theirs.
    if (focusWidget() && focusWidget() != this) return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        keyboardInUse = true;
        if (!focusable(focusId_)) return moveFocus(true);
        return moveWithinGroup(event->key());
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Only a control the user can see focused is activated: an Enter meant for nothing in
        // particular keeps the window's own meaning (the key editor ignores it).
        if (!focusRingShown()) return false;
        if (event->isAutoRepeat()) return true;
        dispatchCommand(focusId_);
        return true;
    }
    case Qt::Key_Escape:
        if (cancelCommand() <= 0) return false;
        dispatchCommand(cancelCommand());
        return true;
    default:
        return false;
    }
}

bool SkinWindow::focusNextPrevChild(bool next) {
    if (!keyboardOperation_ || (focusWidget() && focusWidget() != this))
        return QDialog::focusNextPrevChild(next);
    keyboardInUse = true;
    return moveFocus(next);
}

void SkinWindow::paintFocusRing(QPainter& painter) {
    const CSkinControl* c = focusRingShown() ? focusable(focusId_) : nullptr;
    if (!c) return;
    // Two lines, the skin's accent inside a dark one, so the ring reads on light and dark faces alike.
    painter.save();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(c->qrect()).adjusted(-1, -1, 1, 1);
    painter.setPen(QPen(tovik::skin::kP.caseFill, 4));
    painter.drawRoundedRect(r, 5, 5);
    painter.setPen(QPen(tovik::skin::kP.accent, 2));
    painter.drawRoundedRect(r, 5, 5);
    painter.restore();
}
