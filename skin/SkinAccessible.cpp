// What a screen reader sees of a skinned window: one accessible child per control (role, name in the
// current language, state, press action), a progress bar where the window draws one, and the
// window's native children after them.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <map>

#include "skin/SkinWindow.h"

namespace {

// Maps a resolved role to Qt's role. Key reads as a Button, and any role not in the table falls
// back to Button; resolvedRole never returns Auto.
QAccessible::Role accessibleRole(SkinRole role) {
    static constexpr struct {
        SkinRole skin;
        QAccessible::Role role;
    } kRoles[] = {
        {SkinRole::PushButton, QAccessible::Button},       {SkinRole::CheckBox, QAccessible::CheckBox},
        {SkinRole::RadioButton, QAccessible::RadioButton}, {SkinRole::PageTab, QAccessible::PageTab},
        {SkinRole::ListItem, QAccessible::ListItem},       {SkinRole::Key, QAccessible::Button},
        {SkinRole::StaticText, QAccessible::StaticText},
    };
    for (const auto& r : kRoles) {
        if (r.skin == role) return r.role;
    }
    return QAccessible::Button;
}

// One child of a skinned window: a control, known by its id, or the progress bar (id 0).
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
public:
    // The interface keeps the window through a QPointer and the control only by its id, so each
    // query looks the record up again. Once the window is gone, or the id has left the table, the
    // interface reads as invalid.
    ControlAccessible(SkinWindow* window, int id) : window_(window), id_(id) {}

    // The progress bar (id 0) has no record, so it stays valid as long as the window lives.
    bool isValid() const override { return window_ && (id_ == 0 || record()); }
    // No QObject stands behind a control. announceChanges relies on this null to tell these
    // children from the window's native ones.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // The name comes from the window at each query, so it follows the current language. A vanished
    // control, and the progress bar, give no text.
    QString text(QAccessible::Text t) const override {
        const CSkinControl* c = record();
        if (!c) return {};
        switch (t) {
        case QAccessible::Name:
            return window_->accessibleName(*c);
        case QAccessible::Description:
            return window_->accessibleDescription(*c);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The record's rectangle is in window coordinates, and Qt expects screen coordinates, so only
    // the top-left corner is mapped. A control whose record is gone gives an empty rectangle.
    QRect rect() const override {
        if (!window_) return {};
        const QRect r = id_ == 0 ? window_->progressRect() : record() ? record()->qrect() : QRect();
        return QRect(window_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override {
        if (id_ == 0) return QAccessible::ProgressBar;
        const CSkinControl* c = record();
        return c ? accessibleRole(c->resolvedRole()) : QAccessible::NoRole;
    }

    // With no record, the progress bar is read-only and a vanished control is marked invalid.
    // Static text is only read-only and never focusable.
    QAccessible::State state() const override {
        QAccessible::State s;
        const CSkinControl* c = record();
        if (!c) {
            s.invalid = id_ != 0;
            s.readOnly = id_ == 0;
            return s;
        }
        const SkinRole role = c->resolvedRole();
        if (role == SkinRole::StaticText) {
            s.readOnly = true;
            return s;
        }
        s.focusable = true;
        // Both conditions must hold, so a window in the background reports none of its controls as
        // focused.
        s.focused = window_->focusedId() == id_ && window_->isActiveWindow();
        switch (role) {
        case SkinRole::CheckBox:
        case SkinRole::RadioButton:
            s.checkable = true;
            s.checked = c->selected;
            break;
        case SkinRole::PageTab:
        case SkinRole::ListItem:
        case SkinRole::Key:
            s.selectable = true;
            s.selected = window_->accessibleSelected(*c);
            break;
        // Push buttons, and any other role, report their selected flag as pressed.
        default:
            s.pressed = c->selected;
            break;
        }
        return s;
    }

    // Only controls offer the press action, and only the progress bar offers a value.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && id_ != 0)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && id_ == 0)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // Press: the control's command, as a click gives it. It runs from the event loop, so a window it
    // opens does not hold up the screen reader's call.
    QStringList actionNames() const override {
        const CSkinControl* c = record();
        if (!c || c->resolvedRole() == SkinRole::StaticText) return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        // A press on a record that has left the table, or any other action name, is ignored.
        if (name != pressAction() || !record()) return;
        // The queued lambda captures its own QPointer and the id, not this. The interface may be
        // deleted before the call runs, and if the window is gone by then, nothing is dispatched.
        QPointer<SkinWindow> window = window_;
        const int id = id_;
        QMetaObject::invokeMethod(
            window_,
            [window, id] {
                if (window) window->dispatchCommand(id);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The value runs from 0 to 100. Without a window it reads 0.
    QVariant currentValue() const override { return window_ ? window_->progressValue() : 0; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // A linear search of the window's table; the first record with the id wins. Ids of 0 or less
    // never match, so the progress bar has no record.
    const CSkinControl* record() const {
        if (!window_ || id_ <= 0) return nullptr;
        for (const auto& c : window_->controls()) {
            if (c.id == id_) return &c;
        }
        return nullptr;
    }

    QPointer<SkinWindow> window_;
    int id_;
};

// The window: its controls first, then the native children Qt describes itself.
class WindowAccessible : public QAccessibleWidget {
public:
    // The window reads as a dialog.
    explicit WindowAccessible(SkinWindow* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
    // The map holds the registered ids of the control interfaces. Releasing them here keeps them
    // from outliving the window's interface in Qt's registry.
    ~WindowAccessible() override {
        for (auto& [id, child] : children_)
            QAccessible::deleteAccessibleInterface(child);
    }

    // Children are numbered with the shown ids first and the native children after them. For
    // example, with 3 shown ids and 2 native children the count is 5, and index 3 is native child
    // 0.
    int childCount() const override {
        return static_cast<int>(shown().size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> ids = shown();
        if (index < 0) return nullptr;
        if (index < static_cast<int>(ids.size())) return childFor(ids[static_cast<std::size_t>(index)]);
        return QAccessibleWidget::child(index - static_cast<int>(ids.size()));
    }
    // Only interfaces already handed out by childFor are in the map. Anything else is looked up
    // among the native children, with their index shifted past the shown ids.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<int> ids = shown();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto it = children_.find(ids[i]);
            if (it != children_.end() && QAccessible::accessibleInterface(it->second) == child)
                return static_cast<int>(i);
        }
        const int native = QAccessibleWidget::indexOfChild(child);
        return native < 0 ? -1 : native + static_cast<int>(ids.size());
    }
    // Native children come first, since they are real widgets lying over the skin. After them, the
    // first shown id whose rectangle holds the point wins. Rectangles are tested in window
    // coordinates, so the screen point is mapped back first.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = skin()->mapFromGlobal(QPoint(x, y));
        if (QAccessibleInterface* native = QAccessibleWidget::childAt(x, y)) return native;
        for (int id : shown()) {
            if (id == 0 ? skin()->progressRect().contains(local)
                        : findControl(skin()->controls(), id).contains(local))
                return childFor(id);
        }
        return nullptr;
    }
    // A native child that has the keyboard focus answers through Qt. Otherwise the focused control
    // does, and a focus id of 0 or less means no focused child.
    QAccessibleInterface* focusChild() const override {
        if (skin()->focusWidget() && skin()->focusWidget() != skin()) return QAccessibleWidget::focusChild();
        const int id = skin()->focusedId();
        return id > 0 ? childFor(id) : nullptr;
    }

    // Interfaces are created lazily and registered once for each id; the map is mutable because
    // const queries fill it. Each id always yields the same interface, so focus events, child()
    // and indexOfChild agree on it.
    QAccessibleInterface* childFor(int id) const {
        auto it = children_.find(id);
        if (it == children_.end()) {
            auto* child = new ControlAccessible(skin(), id);
            it = children_.emplace(id, QAccessible::registerAccessibleInterface(child)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }

private:
    SkinWindow* skin() const { return static_cast<SkinWindow*>(widget()); }
    // These are the focus order, then the readable labels, with the progress bar appended last and
    // only while its value is not negative.
    std::vector<int> shown() const {
        std::vector<int> ids = skin()->accessibleIds();
        if (skin()->progressValue() >= 0) ids.push_back(0);
        return ids;
    }

    mutable std::map<int, QAccessible::Id> children_;
};

QAccessibleInterface* skinWindowFactory(const QString&, QObject* object) {
    // Only a SkinWindow gets an interface here. The nullptr leaves every other object to Qt's
    // other factories.
    if (auto* window = qobject_cast<SkinWindow*>(object)) return new WindowAccessible(window);
    return nullptr;
}

} // namespace

void SkinWindow::installAccessibility() {
    // The static initialiser runs once per process, so however many windows call this, the factory
    // is installed only once.
    static const bool installed = [] {
        QAccessible::installFactory(skinWindowFactory);
        return true;
    }();
    (void)installed;
}

QString SkinWindow::accessibleName(const CSkinControl& c) const {
    // A language without an entry gives an empty string, and the map is not modified.
    auto inLanguage = [&](const std::map<std::string, QString>& texts) {
        const auto it = texts.find(language());
        return it == texts.end() ? QString() : it->second;
    };
    QString name = inLanguage(c.text);
    if (name.isEmpty()) name = inLanguage(c.tip);
    // A label always answers with its own text, even when that text is empty.
    if (!name.isEmpty() || c.isLabel) return name.simplified();
    // A control captioned by a label laid over it reads as that label.
    const QPoint middle = c.qrect().center();
    for (const auto& label : controls_) {
        if (label.isEmpty() || !label.isLabel || !isActive(label) || !label.contains(middle)) continue;
        if (const QString text = inLanguage(label.text); !text.isEmpty() && label.textVisible)
            return text.simplified();
    }
    return name;
}

QString SkinWindow::accessibleDescription(const CSkinControl&) const {
    return {};
}

std::vector<int> SkinWindow::accessibleIds() const {
    // Labels are appended after the focus order in table order. A label is added only if it is
    // active, its text is visible, its id is not already in the list, and its name is not empty.
    // Other labels stay unread.
    std::vector<int> ids = focusOrder();
    for (const auto& c : controls_) {
        if (c.isEmpty() || !isActive(c) || !c.isLabel || !c.textVisible) continue;
        if (std::find(ids.begin(), ids.end(), c.id) != ids.end()) continue;
        if (accessibleName(c).isEmpty()) continue;
        ids.push_back(c.id);
    }
    return ids;
}

void SkinWindow::announceFocus() {
    if (!QAccessible::isActive() || !hasFocus()) return;
    // The cast holds only while the factory installed by installAccessibility is what made this
    // window's interface.
    auto* window = static_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(this));
    // The event names the control's own interface, which childFor creates on first use.
    if (!window || focusId_ <= 0) return;
    QAccessibleEvent event(window->childFor(focusId_), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void SkinWindow::announceChanges() {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(this);
    if (!window) return;
    // The set of children changed (a page) or their names did (the language): the reader reads the
    // tree again.
    QAccessibleEvent reorder(window, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    // Native children (those with an object) are skipped.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (!child || child->object()) continue;
        QAccessibleEvent named(child, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessible::State changed;
        // The state event says which flags changed, not their values; the reader reads state()
        // again for those.
        changed.checked = changed.selected = true;
        QAccessibleStateChangeEvent state(child, changed);
        QAccessible::updateAccessibility(&state);
    }
}
