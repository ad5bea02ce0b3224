// Every window without a mouse: the focus order that follows the layout, Tab and Shift+Tab, the arrow
// keys within a group, Enter and Space, Escape, the focus ring, and the key capture's claim on every
// key. Key events only; screenshots of each step go to TOVIK_ACCESS_SHOTS when it is set.

#include <QDir>
#include <QTimer>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "skin/KeyMapLayout.h"
#include "skin/ProgressWindowLayout.h"
#include "tests/shell/MainWindowFixture.h"

namespace km = tovik::layout::keymap;
namespace pw = tovik::layout::progress_window;

namespace {

void press(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&w, static_cast<Qt::Key>(key), modifiers);
}

// Tabs until the focused control passes `test`; false when a whole round never reached one.
template <typename Test> bool tabUntil(SkinWindow& w, Test test) {
    for (int i = 0; i < 300 && !test(w.focusedId()); ++i)
        press(w, Qt::Key_Tab);
    return test(w.focusedId());
}
bool tabTo(SkinWindow& w, int id) {
    return tabUntil(w, [id](int focused) { return focused == id; });
}

void saveShot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("TOVIK_ACCESS_SHOTS");
    if (dir.isEmpty()) return;
    w.grab().save(
        QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// A kit window of the test's own: two buttons on one row (given right to left), a radio group below
// them, a label, and a Cancel that Escape gives.
class KitWindow : public SkinWindow {
public:
    KitWindow()
        : SkinWindow(*CLumarApp::instance(), 8,
                     {pw::kBackgroundPicture, pw::kHoverPicture, pw::kSelectedPicture}) {
        auto t = controls();
        auto set = [&](int slot, int id, tovik::layout::Rect r, SkinRole role = SkinRole::Auto) {
            t[slot].id = id;
            t[slot].rect = r;
            t[slot].role = role;
        };
        set(0, 12, {200, 60, 260, 80});
        set(1, 11, {40, 62, 100, 82}); // a little lower, still the same row
        set(2, 21, {40, 120, 60, 140}, SkinRole::RadioButton);
        set(3, 22, {120, 120, 140, 140}, SkinRole::RadioButton);
        set(4, 23, {200, 120, 220, 140}, SkinRole::RadioButton);
        set(5, 30, {40, 96, 300, 116});
        t[5].isLabel = true;
        set(6, pw::kCancel, {282, 199, 352, 217});
        setupWindow();
    }
    std::vector<int> commands;

protected:
    void onCommand(int id) override { commands.push_back(id); }
    int cancelCommand() const override { return pw::kCancel; }
};

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        window = std::make_unique<KitWindow>();
        window->show();
    }
    std::unique_ptr<KitWindow> window;
};

TEST_F(Keyboard, FocusOrderFollowsTheLayoutAndTabCyclesWithGroupsAsOneStop) {
    // Rows from top to bottom, each from left to right; labels take no focus.
    EXPECT_EQ(window->focusOrder(), (std::vector<int>{11, 12, 21, 22, 23, pw::kCancel}));
    EXPECT_EQ(window->focusedId(), 0); // nothing before the first Tab
    press(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusedId(), 11);
    press(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusedId(), 12);
    press(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusedId(), 21);
    // The radios are one stop: Tab leaves the group.
    press(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusedId(), pw::kCancel);
    press(*window, Qt::Key_Tab);
    EXPECT_EQ(window->focusedId(), 11);
    press(*window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusedId(), pw::kCancel);
    press(*window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusedId(), 21);
}

TEST_F(Keyboard, ArrowsMoveWithinAGroupAndTheGroupIsEnteredWhereItWasLeft) {
    ASSERT_TRUE(tabTo(*window, 21));
    press(*window, Qt::Key_Right);
    EXPECT_EQ(window->focusedId(), 22);
    press(*window, Qt::Key_Right);
    press(*window, Qt::Key_Right); // stays at the group's end
    EXPECT_EQ(window->focusedId(), 23);
    press(*window, Qt::Key_Left);
    EXPECT_EQ(window->focusedId(), 22);
    // Arrows on a control outside any group do nothing.
    press(*window, Qt::Key_Tab);
    press(*window, Qt::Key_Left);
    EXPECT_EQ(window->focusedId(), pw::kCancel);
    press(*window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusedId(), 22);
}

TEST_F(Keyboard, EnterAndSpaceActivateEscapeCancels) {
    ASSERT_TRUE(tabTo(*window, 12));
    press(*window, Qt::Key_Return);
    press(*window, Qt::Key_Space);
    press(*window, Qt::Key_Escape);
    EXPECT_EQ(window->commands, (std::vector<int>{12, 12, pw::kCancel}));
}

TEST_F(Keyboard, TheRingShowsInTheSkinsColoursOnlyWhileTheKeyboardIsInUse) {
    SkinWindow::setKeyboardInUse(false);
    const QImage before = window->grab().toImage();
    EXPECT_FALSE(window->focusRingShown());
    press(*window, Qt::Key_Tab);
    press(*window, Qt::Key_Tab); // on 12
    ASSERT_TRUE(window->focusRingShown());
    const QImage ring = window->grab().toImage();
    // Around the control the accent shows where the picture had none.
    const QRgb accent = QColor(0x2f, 0xb8, 0xff).rgb();
    int accentPixels = 0;
    for (int x = 196; x < 264; ++x) {
        for (int y : {59, 60, 80}) {
            if (ring.pixel(x, y) == accent && before.pixel(x, y) != accent) ++accentPixels;
        }
    }
    EXPECT_GT(accentPixels, 60);
    // A mouse press hides it.
    mousePress(*window, QPoint(5, 5));
    mouseRelease(*window, QPoint(5, 5));
    EXPECT_FALSE(window->focusRingShown());
    EXPECT_EQ(window->grab().toImage(), before);
}

TEST_F(Keyboard, SwitchedOffTheKitLeavesEveryKeyToTheWindow) {
    window->setKeyboardOperation(false);
    press(*window, Qt::Key_Tab);
    press(*window, Qt::Key_Space);
    press(*window, Qt::Key_Escape);
    EXPECT_EQ(window->focusedId(), 0);
    EXPECT_TRUE(window->commands.empty());
}

// The main window and the key editor, as a user without a mouse works them.
class KeyboardOnly : public MainWindow {};

TEST_F(KeyboardOnly, OpensTheEditorOnAKeyChoosesAMediaFunctionConfirmsAndUpdates) {
    ASSERT_TRUE(open());
    const int f1 = mw::kFirstKeyId + 1; // key index 2
    std::vector<tovik::TransferMode> transfers;
    window->hooks.runTransfer = [&](CLumarDlg&, tovik::TransferMode mode) {
        transfers.push_back(mode);
        return TransferResult::Ok;
    };
    int chosen = -1;
    bool editorOpened = false;
    window->hooks.openKeyEditor = [&](CLumarDlg& owner) {
        CLumarDialogKeyMapSettings editor(state(), app().device(), app(), &owner);
        editor.services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        // The editor is worked from its own event loop; whatever happens, it closes again.
        auto work = [&] {
            editorOpened = true;
            saveShot(editor, "2-editor-open");
            // The multimedia page through its tab.
            ASSERT_TRUE(tabTo(editor, km::kFirstTab + 3));
            saveShot(editor, "3-editor-media-tab");
            press(editor, Qt::Key_Space);
            ASSERT_EQ(editor.page(), 4);
            // The tab keeps the focus; after the other tabs comes the group of media functions.
            ASSERT_TRUE(tabUntil(editor, [](int id) { return km::pageOf(id) == 4; }));
            const int first = editor.focusedId();
            press(editor, Qt::Key_Right);
            EXPECT_NE(editor.focusedId(), first);
            press(editor, Qt::Key_Space);
            chosen = editor.multimediaCode();
            saveShot(editor, "4-editor-media-chosen");
            ASSERT_TRUE(tabTo(editor, km::kConfirm));
            saveShot(editor, "5-editor-confirm");
            press(editor, Qt::Key_Return);
        };
        QTimer::singleShot(0, &editor, [&] {
            work();
            if (editor.isVisible()) editor.reject();
        });
        editor.exec();
    };
    // Tab to the keyboard picture, right from Esc to F1, Enter.
    press(*window, Qt::Key_Tab);
    ASSERT_TRUE(tabTo(*window, mw::kFirstKeyId));
    press(*window, Qt::Key_Right);
    ASSERT_EQ(window->focusedId(), f1);
    ASSERT_TRUE(window->focusRingShown());
    saveShot(*window, "1-main-on-f1");
    press(*window, Qt::Key_Return);
    ASSERT_TRUE(editorOpened);
    EXPECT_NE(chosen, -1);
    EXPECT_EQ(mode(2, 0), static_cast<int32_t>(tovik::AssignKind::Multimedia));
    // Back in the main window: Update writes the keys.
    ASSERT_TRUE(tabTo(*window, mw::kWriteKeys));
    saveShot(*window, "6-main-update");
    press(*window, Qt::Key_Space);
    EXPECT_EQ(transfers, (std::vector<tovik::TransferMode>{tovik::TransferMode::WriteKeys}));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    // The mouse takes over: the ring goes, the click works as ever.
    click(*window, commandPoint(mw::kWriteKeys));
    EXPECT_FALSE(window->focusRingShown());
    EXPECT_EQ(transfers.size(), 2u);
}

TEST_F(KeyboardOnly, WhileACaptureRunsEveryKeyGoesToTheCapture) {
    ASSERT_TRUE(open());
    CLumarDialogKeyMapSettings editor(state(), app().device(), app(), window.get());
    editor.services.grabKeyboard = [](QWidget&) { return true; };
    editor.services.releaseKeyboard = [](QWidget&) {};
    editor.show();
    // Record a single key through the keyboard, then Tab: the capture takes it, the focus stays.
    ASSERT_TRUE(tabTo(editor, km::kRecordSingle));
    press(editor, Qt::Key_Space);
    ASSERT_EQ(editor.capture(), CLumarDialogKeyMapSettings::Capture::Single);
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.focusedId(), km::kRecordSingle);
    editor.reject();
}

} // namespace
