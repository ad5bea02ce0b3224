// What a screen reader finds in the windows, read through Qt's accessibility interfaces in process:
// the controls as children with their roles, names in the current language, states and press
// actions; the keys with what they do; the editor's tabs and rows; the progress window's value.

#include <QAccessible>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "progress/LumarDialogProgress.h"
#include "shell/KeyTooltip.h"
#include "skin/KeyMapLayout.h"
#include "tests/shell/MainWindowFixture.h"

namespace km = tovik::layout::keymap;

namespace {

// Collects the window's accessible children in index order; the list is empty when the widget has
// no accessible interface, and an entry can be null, which callers check.
std::vector<QAccessibleInterface*> childrenOf(QWidget* w) {
    std::vector<QAccessibleInterface*> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(w);
    for (int i = 0; root && i < root->childCount(); ++i)
        out.push_back(root->child(i));
    return out;
}

// Looks only one level deep and matches the whole name exactly, so nested children and partial
// names return null.
QAccessibleInterface* named(QWidget* w, const QString& name) {
    for (QAccessibleInterface* c : childrenOf(w)) {
        if (c && c->text(QAccessible::Name) == name) return c;
    }
    return nullptr;
}

class Accessible : public MainWindow {};

TEST_F(Accessible, TheMainWindowShowsEveryKeyAndCommandByNameWithRolesAndActions) {
    ASSERT_TRUE(open());
    const auto children = childrenOf(window.get());
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    int keys = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        QAccessibleInterface* c = children[i];
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isValid());
        // Each child must report its own position as its index and the root as its parent, so the
        // tree reads the same from both ends.
        EXPECT_EQ(root->indexOfChild(c), static_cast<int>(i));
        EXPECT_EQ(c->parent(), root);
        // The count must equal mw::kKeyCount, so among the buttons only the keys may carry a
        // description.
        if (c->role() == QAccessible::Button && !c->text(QAccessible::Description).isEmpty()) ++keys;
    }
    EXPECT_EQ(keys, mw::kKeyCount);

    QAccessibleInterface* f1 = named(window.get(), QStringLiteral("F1"));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->role(), QAccessible::Button);
    // Key index 2 is F1; the window starts in zh-CN, so the description is the Chinese tooltip.
    EXPECT_EQ(f1->text(QAccessible::Description), keyTooltipText(state(), 2, 0, "zh-CN"));
    ASSERT_NE(f1->actionInterface(), nullptr);
    EXPECT_EQ(f1->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    // Commands by their captions in the current language, and the window buttons by their names.
    for (const char* name : {"导出配置", "导入配置", "默认配置", "帮助", "退出", "网址连接"})
        EXPECT_NE(named(window.get(), QString::fromUtf8(name)), nullptr) << name;
    // The language button is named after the language it switches to: while Chinese shows it reads
    // "English".
    QAccessibleInterface* language = named(window.get(), QStringLiteral("English"));
    ASSERT_NE(language, nullptr);
    // The accessible rect is in screen coordinates, so the command's point is mapped to global
    // before the check.
    EXPECT_TRUE(language->rect().contains(window->mapToGlobal(commandPoint(mw::kLanguage))));
    EXPECT_EQ(language->role(), QAccessible::CheckBox);
    EXPECT_FALSE(language->state().checked);
    // The version text reads as static text.
    bool staticText = false;
    for (QAccessibleInterface* c : children)
        staticText |= c->role() == QAccessible::StaticText && c->text(QAccessible::Name).contains(u'1');
    EXPECT_TRUE(staticText);

    // Pressing through the action is a click: the language changes and the names with it.
    language->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press action is queued rather than run at once, so the events must be processed before
    // the new language shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(state().language, "en-US");
    EXPECT_TRUE(language->state().checked);
    EXPECT_EQ(language->text(QAccessible::Name), QStringLiteral("简体中文"));
    EXPECT_NE(named(window.get(), QStringLiteral("Export")), nullptr);
    // The same F1 interface now gives the English tooltip, so descriptions are read live rather
    // than cached.
    EXPECT_EQ(f1->text(QAccessible::Description), keyTooltipText(state(), 2, 0, "en-US"));
}

TEST_F(Accessible, PressingAKeyOpensTheEditorAndTheFocusIsReported) {
    ASSERT_TRUE(open());
    int opened = 0;
    window->hooks.openKeyEditor = [&](CLumarDlg&) {
        ++opened;
        // The key is already current when the editor hook runs.
        EXPECT_EQ(state().currentKeyId, 2);
    };
    QAccessibleInterface* f1 = named(window.get(), QStringLiteral("F1"));
    ASSERT_NE(f1, nullptr);
    f1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 0) << "the action returns before the window it opens";
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);

    QTest::keyClick(window.get(), Qt::Key_Tab);
    // With the window active, the root's focus child should be the control that Tab focused, under
    // the same name accessibleName gives.
    window->activateWindow();
    const int focused = window->focusedId();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(root->focusChild(), nullptr);
    EXPECT_EQ(root->focusChild()->text(QAccessible::Name), window->accessibleName(window->control(focused)));
}

TEST_F(Accessible, TheEditorShowsItsTabsRowsAndTheCurrentPageOnly) {
    ASSERT_TRUE(open());
    // Set before the editor is built, so it opens on F1.
    state().currentKeyId = 2;
    CLumarDialogKeyMapSettings editor(state(), app().device(), app(), window.get());
    editor.show();
    int tabs = 0;
    for (QAccessibleInterface* c : childrenOf(&editor)) {
        if (c->role() != QAccessible::PageTab) continue;
        ++tabs;
        EXPECT_FALSE(c->text(QAccessible::Name).isEmpty());
    }
    EXPECT_EQ(tabs, 5);
    // Page 2: the macro catalogue's rows read their texts; page 1's controls are gone.
    editor.showPage(2);
    for (int id : editor.accessibleIds())
        EXPECT_TRUE(km::pageOf(id) == 0 || km::pageOf(id) == 2) << id;
    bool rowWithText = false;
    for (QAccessibleInterface* c : childrenOf(&editor)) {
        if (c->role() == QAccessible::ListItem && !c->text(QAccessible::Name).isEmpty()) rowWithText = true;
    }
    // An empty macro catalogue has no rows, so the check then passes without one.
    EXPECT_TRUE(rowWithText || state().predefinedMacros.empty());
    QAccessibleInterface* chosenTab = nullptr;
    for (QAccessibleInterface* c : childrenOf(&editor)) {
        if (c->role() == QAccessible::PageTab && c->state().selected) chosenTab = c;
    }
    ASSERT_NE(chosenTab, nullptr);
    // Tabs count from kFirstTab while pages count from 1: page 2 selects tab kFirstTab + 1, as
    // page 4 selects kFirstTab + 3.
    EXPECT_EQ(chosenTab->rect().topLeft(),
              editor.mapToGlobal(editor.control(km::kFirstTab + 1).qrect().topLeft()));
    editor.reject();
}

TEST_F(Accessible, TheProgressWindowReportsItsValue) {
    ASSERT_TRUE(open());
    CLumarDialogProgress progress(state(), app(), window.get());
    // The value is read through the interface when asked, so no repaint is needed between the
    // change and the check.
    progress.progress = 42;
    QAccessibleInterface* bar = nullptr;
    for (QAccessibleInterface* c : childrenOf(&progress)) {
        if (c->role() == QAccessible::ProgressBar) bar = c;
    }
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 42);
    progress.progress = 150; // past the end the bar is full
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 100);
    // The window starts in zh-CN, so its cancel button is found by its Chinese name.
    EXPECT_NE(named(&progress, QStringLiteral("取消")), nullptr);
}

} // namespace
