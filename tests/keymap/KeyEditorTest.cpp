// The key assignment editor on real widgets offscreen: clicks go through the window's own hit test,
// captured keys arrive as the capture hook posts them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/Hook.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/KeyCaptions.h"
#include "model/Profile.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/KeyMapLayout.h"
#include "skin/MainWindowLayout.h"
#include "skin/MessageSink.h"
#include "skin/SkinScrollBar.h"
#include "tests/support/WindowTestSupport.h"

namespace km = tovik::layout::keymap;
using tovik::AssignKind;
using tovik::ViewList;
using Capture = CLumarDialogKeyMapSettings::Capture;
using Page = CLumarDialogKeyMapSettings::Page;

namespace {

constexpr int kKeyA = 48; // KeyId of the A key
// Virtual-key codes of A and B. They equal the letters' ASCII codes, which is why the single page
// reports 65 and 66 for them.
constexpr int kVkA = 0x41, kVkB = 0x42;

CLumarApp& app() {
    return *CLumarApp::instance();
}
tovik::AppState& state() {
    return app().state();
}

// Integer midpoint of the rectangle; for example, left 10 and right 21 give x 15.
QPoint centre(const tovik::layout::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The clickable control with that id.
QPoint pointOf(int id) {
    // Label entries are skipped, so the point is that of the clickable control.
    for (const auto& c : km::controls()) {
        if (c.id == id && !c.isLabel) return centre(c.rect);
    }
    // A missing id fails the test but still returns (0, 0), so the caller goes on.
    ADD_FAILURE() << "no control " << id;
    return {};
}

int slotOf(int keyId, int layer) {
    return tovik::AppState::slotIndex(keyId, layer);
}

ViewList listOf(std::initializer_list<const char*> items) {
    ViewList list;
    list.SizeOfView = 5;
    // Each item is set at the current size, so the items keep the order given; the list has five
    // rows per view.
    for (const char* item : items)
        list.setItem(static_cast<int32_t>(list.size()), item);
    return list;
}

// A catalogue with named entries, each holding the given content.
ViewList catalogueOf(int sizeOfView, std::initializer_list<const char*> names, const ViewList& content = {}) {
    ViewList catalogue;
    catalogue.SizeOfView = sizeOfView;
    for (const char* name : names) {
        catalogue.setItem(static_cast<int32_t>(catalogue.size()), name);
        // setChild writes to CursorPos, which here is the entry setItem just added; every entry
        // gets the same content.
        catalogue.setChild(catalogue.CursorPos, content);
    }
    return catalogue;
}

// Runs the editor offscreen with its outside services replaced. Grabbing the keyboard is counted
// and succeeds only while grabAvailable is true, releases are counted, and the editor's clock is
// clock, which tests move by hand so recorded delays are exact.
class KeyEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        if (state().keyNames.empty()) state().buildKeyTables();
        state().language = "zh-CN";
        state().deviceType = 1;
        state().resetToDefaults();
        state().currentKeyId = kKeyA;
        state().currentLayer = 0;
    }

    void TearDown() override {
        // The editor goes before the hook is uninstalled, so no capture survives into the next
        // test; the language is reset because tests change it on the shared state.
        editor.reset();
        UninstallHook();
        state().language = "zh-CN";
    }

    void open() {
        editor = std::make_unique<CLumarDialogKeyMapSettings>(state(), app().device(), app());
        editor->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        // Counts every grab attempt and answers with grabAvailable, so a test can refuse the
        // keyboard at any point, even in the middle of a capture.
        editor->services.grabKeyboard = [this](QWidget&) {
            ++grabs;
            return grabAvailable;
        };
        editor->services.releaseKeyboard = [this](QWidget&) { ++releases; };
        // The editor reads the time only through this service, so recorded delays are exactly what
        // tests add to clock.
        editor->services.now = [this] { return clock; };
        editor->show();
    }

    void clickId(int id) { click(*editor, pointOf(id)); }
    // Types over the whole text of the box, as a user selecting it and typing would.
    static void typeInto(QLineEdit* box, const QString& text) {
        // Selecting everything first makes the typed text replace the old text. For empty text a
        // Backspace removes the selection, so the box sees a user edit either way.
        box->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(box, text);
        }
    }

    // A key event as the capture hook posts it.
    void key(int vk, bool release, bool extended = false) {
        // Only vkCode and flags are set; flags marks extended keys such as the keypad Enter.
        KBDLLHOOKSTRUCT record;
        record.vkCode = static_cast<uint32_t>(vk);
        record.flags = extended ? LLKHF_EXTENDED : 0;
        // KeyBoardProc is called as the system would call the hook: code 0, the key message and
        // the record.
        KeyBoardProc(0, release ? WM_KEYUP : WM_KEYDOWN, &record);
        // The hook posts the key to the editor; sending the posted events at once makes the result
        // visible on the next line.
        QCoreApplication::sendPostedEvents(editor.get(), 0);
    }
    void press(int vk) { key(vk, false); }
    // A press then a release of the same key.
    void tap(int vk) {
        key(vk, false);
        key(vk, true);
    }

    std::unique_ptr<CLumarDialogKeyMapSettings> editor;
    std::vector<QString> messages;
    bool grabAvailable = true;
    int grabs = 0;
    int releases = 0;
    // Moves only when a test adds to it; it starts one hour past the clock's epoch.
    std::chrono::steady_clock::time_point clock =
        std::chrono::steady_clock::time_point(std::chrono::hours(1));
};

// ---- Opening ----------------------------------------------------------------------------------------

TEST_F(KeyEditor, OpensOnThePageOfTheSlotsKindWithItsChoice) {
    // chosenItem is the control that must be shown selected after painting.
    struct Case {
        AssignKind kind;
        int hw;
        Page page;
        int chosenItem; // an item shown chosen, or 0
    };
    // A kind outside the known ones opens page 1 in single-key mode, like NotSet.
    const Case cases[] = {
        {AssignKind::Single, 43, Page::SingleCombo, km::kSingleRadio},
        {AssignKind::Multimedia, 111, Page::Multimedia, 402},
        {AssignKind::Mouse, 134, Page::Mouse, 510},
        {AssignKind::Function, 151, Page::Function, 601},
        {AssignKind::Power, 76, Page::Power, 702},
        {AssignKind::NotSet, 0, Page::SingleCombo, km::kSingleRadio},
        {static_cast<AssignKind>(42), 5, Page::SingleCombo, km::kSingleRadio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tovik::keymap::pageNumber(c.page));
        const int s = slotOf(kKeyA, 0);
        // Each case sets the kind and hardware code of key A on layer 0 before a fresh editor
        // reads them.
        state().modes[s] = static_cast<int32_t>(c.kind);
        state().hwCodes[s] = c.hw;
        open();
        EXPECT_EQ(editor->shownPage(), c.page);
        editor->grab(); // paints, which derives the chosen items
        EXPECT_TRUE(editor->control(c.chosenItem).selected);
        // Page 1 always shows what a Confirm there would store: single-key mode.
        EXPECT_TRUE(editor->singleComboPage().singleMode());
        EXPECT_TRUE(editor->control(km::kSingleRadio).selected);
    }
    // Checked after the loop, so it applies to the last case, kind 42, for which no key is chosen.
    EXPECT_EQ(editor->singleComboPage().code(), -1); // a kind outside 1..8 chooses no key
}

TEST_F(KeyEditor, OpensASingleKeyWithItsKeyCodeAndTheTitleNamesKeyAndLayer) {
    open();
    // The A key opens with code 65, the same value as kVkA.
    EXPECT_EQ(editor->singleComboPage().code(), 65);
    EXPECT_EQ(editor->titleText(), QString::fromUtf8("按键设置窗口 — A（顶层）"));
    editor.reset();
    state().currentKeyId = 3; // F2
    state().currentLayer = 1;
    state().language = "en-US";
    open();
    EXPECT_EQ(editor->titleText(), QStringLiteral("KeySet Dialog — F2 (FN Layer)"));
    // The title label spans the header up to the close button, so the whole title fits.
    const auto& title = editor->control(km::kTitle);
    const QFontMetrics metrics(app().fontEntry(title.fontIndex));
    EXPECT_LE(metrics.horizontalAdvance(editor->titleText()), title.rect.width());
    EXPECT_LT(title.rect.right, editor->control(km::kClose).rect.left);

    // Keys that share a caption are named as their tooltips name them.
    for (auto [name, zh, en] : {std::tuple{"Right Alt", "按键设置窗口 — Right Alt（顶层）",
                                           "KeySet Dialog — Right Alt (Top Layer)"},
                                std::tuple{"Left Shift", "按键设置窗口 — Left Shift（顶层）",
                                           "KeySet Dialog — Left Shift (Top Layer)"}}) {
        state().currentLayer = 0;
        // currentKeyId is cleared first so the ASSERT catches a name no key has; when several keys
        // match, the last one wins.
        state().currentKeyId = 0;
        for (int k = 1; k <= tovik::kKeyCount; ++k) {
            if (tovik::keyName(k) == name) state().currentKeyId = k;
        }
        ASSERT_NE(state().currentKeyId, 0) << name;
        state().language = "zh-CN";
        open();
        EXPECT_EQ(editor->titleText(), QString::fromUtf8(zh));
        state().language = "en-US";
        // A repaint with the other language changes the title without reopening the editor.
        editor->update();
        EXPECT_EQ(editor->titleText(), QString::fromUtf8(en));
    }
}

TEST_F(KeyEditor, ListSlotsSelectTheirCatalogueEntryOrAddDefaultToTheCopyOnly) {
    // Three steps: press, delay, release.
    const ViewList steps = listOf({"A  ↓↓", "[20 ms]", "A  ↑↑"});
    state().predefinedMacros = catalogueOf(7, {"one", "two"});
    state().predefinedMacros.setChild(1, steps);
    const int s = slotOf(kKeyA, 0);
    state().modes[s] = static_cast<int32_t>(AssignKind::Macro);
    state().comboKeys[s] = steps;
    open();
    EXPECT_EQ(editor->shownPage(), Page::Macro);
    // Entry "two" holds exactly the slot's steps, so the editor selects it (cursor 1) instead of
    // adding an entry.
    EXPECT_EQ(editor->macroPage().macros().catalogue().size(), 2u); // found, nothing added
    EXPECT_EQ(editor->macroPage().macros().catalogue().CursorPos, 1);
    EXPECT_EQ(editor->macroPage().macros().content().items(), steps.items());
    editor.reset();

    // No entry holds these steps, so the editor adds a "default" entry holding them, making three,
    // and selects it.
    state().comboKeys[s] = listOf({"B  ↓↓"});
    open();
    ASSERT_EQ(editor->macroPage().macros().catalogue().size(), 3u);
    EXPECT_EQ(
        editor->macroPage().macros().catalogue().itemText(editor->macroPage().macros().catalogue().CursorPos),
        "default");
    // Cancel drops the added entry, and the state keeps its two entries.
    clickId(km::kCancel);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(state().predefinedMacros.size(), 2u);

    // The slot still holds steps no entry has, so the new editor adds "default" again; this time
    // Confirm keeps it.
    open();
    clickId(km::kConfirm);
    EXPECT_EQ(state().predefinedMacros.size(), 3u);
    EXPECT_EQ(state().modes[s], static_cast<int32_t>(AssignKind::Macro));

    // An emulation opens page 3, which no tab leads back to.
    state().modes[s] = static_cast<int32_t>(AssignKind::Emulation);
    state().comboKeys[s] = listOf({"A", "B"});
    open();
    EXPECT_EQ(editor->shownPage(), Page::Emulation);
    EXPECT_EQ(editor->emulationPage().emus().content().items(), state().comboKeys[s].items());
    clickId(km::kConfirm);
    EXPECT_EQ(state().predefinedEmus.itemText(0), "default");
    EXPECT_EQ(state().comboKeys[s].items(), (std::vector<std::string>{"A", "B"}));
}

// ---- Confirm, Default, Cancel ----------------------------------------------------------------------

TEST_F(KeyEditor, FunctionPagesChooseOneItemAndConfirmStoresItWithThePagesKind) {
    // tab and the clicks made on it, then the kind and hardware code Confirm must store; a hw of
    // -1 means the code is not checked.
    struct Case {
        int tab;
        std::vector<int> clicks;
        AssignKind kind;
        int hw;
    };
    // 502 then 510 on the same page: the second choice replaces the first.
    const Case cases[] = {
        {93, {408}, AssignKind::Multimedia, 112},
        {93, {408, 408}, AssignKind::NotSet, -1}, // clicking the chosen item un-chooses it
        {94, {502, 510}, AssignKind::Mouse, 134},
        {94, {511}, AssignKind::Mouse, 199},
        {95, {601}, AssignKind::Function, 151},
    };
    const int s = slotOf(kKeyA, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hw);
        // Every case starts from the defaults, so an earlier case's choice does not carry over.
        state().resetToDefaults();
        open();
        clickId(c.tab);
        for (int id : c.clicks)
            clickId(id);
        // Counts the controls shown selected that carry a positive value: one choice, or none
        // after un-choosing.
        int chosen = 0;
        for (const auto& rec : editor->controls())
            chosen += rec.selected && rec.value > 0 ? 1 : 0;
        EXPECT_EQ(chosen, c.kind == AssignKind::NotSet ? 0 : 1);
        clickId(km::kConfirm);
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(state().modes[s], static_cast<int32_t>(c.kind));
        if (c.hw > 0) {
            EXPECT_EQ(state().hwCodes[s], c.hw);
        }
        // Only the edited slot changes for anything but the Fn key.
        EXPECT_EQ(state().modes[slotOf(kKeyA, 1)], 0);
    }
}

TEST_F(KeyEditor, TheFnKeyGoesToBothLayersOfTheKey) {
    // Page 95, item 607: unlike any other choice, Fn is written to layer 0 and layer 1 of key A
    // alike.
    open();
    clickId(95);
    clickId(607); // "Fn键"
    clickId(km::kConfirm);
    for (int layer : {0, 1}) {
        EXPECT_EQ(state().modes[slotOf(kKeyA, layer)], static_cast<int32_t>(AssignKind::Function));
        EXPECT_EQ(state().hwCodes[slotOf(kKeyA, layer)], 156);
    }
}

TEST_F(KeyEditor, ChoicesSurvivePageSwitchesAndEveryCatalogueIsWritten) {
    state().predefinedCombos = catalogueOf(5, {"c"});
    open();
    // A macro recorded on its page is kept although the key gets a media function.
    clickId(91);
    clickId(km::kRecordMacro);
    tap(kVkA);
    click(*editor, {300, 240});
    // Mouse item 503 on page 94. Switching to page 93 and back keeps it chosen, with code 127.
    clickId(94);
    clickId(503);
    clickId(93);
    clickId(94);
    EXPECT_TRUE(editor->control(503).selected);
    EXPECT_EQ(editor->functionPage(Page::Mouse).code(), 127);
    // Back on page 1 in combination mode, the only combination is deleted.
    clickId(90);
    clickId(km::kComboRadio);
    clickId(km::kDeleteCombo); // edits the combination catalogue
    clickId(93);
    // The page shown at Confirm decides the kind, so multimedia item 401 is stored as code 115.
    // The recorded macro and the deletion are written as well.
    clickId(401);
    clickId(km::kConfirm);
    EXPECT_EQ(state().modes[slotOf(kKeyA, 0)], static_cast<int32_t>(AssignKind::Multimedia));
    EXPECT_EQ(state().hwCodes[slotOf(kKeyA, 0)], 115);
    EXPECT_TRUE(state().predefinedCombos.empty()); // the deleted combination stays deleted
    ASSERT_EQ(state().predefinedMacros.size(), 1u);
    EXPECT_EQ(state().predefinedMacros.childAt(0).items(),
              (std::vector<std::string>{"A  ↓↓", "[0 ms]", "A  ↑↑"}));
}

TEST_F(KeyEditor, DefaultChoosesTheKeysDefaultKeyAndKeepsEveryCatalogue) {
    state().predefinedMacros = catalogueOf(7, {"m1", "m2"});
    state().predefinedCombos = catalogueOf(5, {"c1"});
    const int s = slotOf(kKeyA, 0);
    state().modes[s] = static_cast<int32_t>(AssignKind::Power);
    state().hwCodes[s] = 75;
    open();
    clickId(91);
    // Default from the macro page shows page 1 with the key's default code, and the macro
    // catalogue keeps both entries.
    clickId(km::kDefault);
    EXPECT_EQ(editor->shownPage(), Page::SingleCombo);
    EXPECT_EQ(editor->macroPage().macros().catalogue().size(), 2u);
    EXPECT_EQ(editor->singleComboPage().code(), 65); // the A key's default
    clickId(km::kConfirm);
    // Confirm stores Single with hardware code 43 for A on layer 0, replacing the Power
    // assignment.
    EXPECT_EQ(state().modes[s], static_cast<int32_t>(AssignKind::Single));
    EXPECT_EQ(state().hwCodes[s], 43);
    EXPECT_EQ(state().predefinedMacros.size(), 2u);
    EXPECT_EQ(state().predefinedCombos.size(), 1u);

    // On page 1, with a combination on the key, as well.
    state().modes[s] = static_cast<int32_t>(AssignKind::Combo);
    state().comboKeys[s] = listOf({"X"});
    // Both entries hold X, the slot's keys; neither Default nor Confirm changes their content.
    state().predefinedCombos = catalogueOf(5, {"c1", "c2"}, listOf({"X"}));
    open();
    clickId(km::kDefault);
    clickId(km::kConfirm);
    EXPECT_EQ(state().modes[s], static_cast<int32_t>(AssignKind::Single));
    ASSERT_EQ(state().predefinedCombos.size(), 2u);
    EXPECT_EQ(state().predefinedCombos.childAt(1).items(), std::vector<std::string>{"X"});

    // A key without a default on this layer: Confirm leaves the slot not set.
    state().currentLayer = 1;
    open();
    clickId(km::kDefault);
    clickId(km::kConfirm);
    EXPECT_EQ(state().modes[slotOf(kKeyA, 1)], 0);
}

TEST_F(KeyEditor, CancelCloseEscapeAndEnterNeverWrite) {
    // Chooses media item 404, so any write would change the modes.
    auto changeSomething = [&] {
        clickId(93);
        clickId(404);
    };
    const auto before = state().modes;
    open();
    changeSomething();
    clickId(km::kClose);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(editor->isVisible());

    open();
    changeSomething();
    // Return is sent both to the dialog and to its count box; neither closes the editor.
    QTest::keyClick(editor.get(), Qt::Key_Return);
    QTest::keyClick(editor->childWidgets().count, Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible()); // an accidental Enter keeps the edits
    // Escape closes and rejects, and the modes stay as they were before all the edits.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(state().modes, before);
}

// ---- Page 1 and capture ----------------------------------------------------------------------------

TEST_F(KeyEditor, WhereTheKeyboardIsSharedTheTitleSaysShortcutsMayStillActDuringACapture) {
    open();
    const QString title = editor->titleText();
    bool shared = false;
    // Flipping shared between rounds changes the title of the next capture, so the service is read
    // when the capture shows its title.
    editor->services.keyboardShared = [&shared] { return shared; };
    for (const char* language : {"zh-CN", "en-US"}) {
        state().language = language;
        const QString normal = editor->titleText();
        const QString note = QString::fromUtf8(std::string(language) == "en-US"
                                                   ? "Recording: shortcuts of the desktop may still act"
                                                   : "录制中：桌面的快捷键仍可能起作用");
        // For each language, one round without and one with a shared keyboard. The note replaces
        // the title only during a shared capture and must fit the title label.
        for (bool s : {false, true}) {
            shared = s;
            clickId(km::kRecordSingle);
            ASSERT_EQ(editor->capture(), Capture::Single);
            EXPECT_EQ(editor->titleText(), s ? note : normal) << language;
            const auto& rect = editor->control(km::kTitle).rect;
            const QFontMetrics metrics(app().fontEntry(editor->control(km::kTitle).fontIndex));
            EXPECT_LE(metrics.horizontalAdvance(editor->titleText()), rect.width()) << language;
            clickId(km::kRecordSingle); // any click stops the capture
            EXPECT_EQ(editor->capture(), Capture::None);
            EXPECT_EQ(editor->titleText(), normal);
        }
    }
    state().language = "zh-CN";
    EXPECT_EQ(editor->titleText(), title);
}

TEST_F(KeyEditor, SingleKeyCaptureChoosesTheLastKeyPressed) {
    // Kind 0 on the slot, so the Single stored after Confirm comes from the capture.
    state().modes[slotOf(kKeyA, 0)] = 0;
    open();
    clickId(km::kRecordSingle);
    ASSERT_EQ(editor->capture(), Capture::Single);
    EXPECT_TRUE(IsHookInstalled());
    // During a capture the record label is hidden and the stop label shown; they swap back when
    // the capture stops.
    EXPECT_FALSE(editor->control(km::kRecordSingleLabel).textVisible);
    EXPECT_TRUE(editor->control(km::kStopSingleLabel).textVisible);
    tap(kVkA);
    // A is tapped, then pressed again, and stays chosen with code 65.
    press(kVkA);
    EXPECT_EQ(editor->singleComboPage().code(), 65);
    press(kVkB);
    // B is pressed twice without a release; 66 is chosen and the repeat changes nothing.
    press(kVkB); // a repeat
    EXPECT_EQ(editor->singleComboPage().code(), 66);
    // 13 with the extended flag is the keypad Enter, code 269, which is 13 + 256 as the decoding
    // test shows.
    key(13, false, true); // keypad Enter
    EXPECT_EQ(editor->singleComboPage().code(), 269);
    EXPECT_TRUE(messages.empty());
    // Any click stops the capture; the chosen key stays.
    click(*editor, {300, 240});
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_FALSE(IsHookInstalled());
    // One release: the click that stopped the capture gave the keyboard back once.
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(editor->control(km::kRecordSingleLabel).textVisible);
    press(kVkA); // after the stop nothing is recorded
    EXPECT_EQ(editor->singleComboPage().code(), 269);
    clickId(km::kConfirm);
    EXPECT_EQ(state().modes[slotOf(kKeyA, 0)], static_cast<int32_t>(AssignKind::Single));
    // Stored with the hardware value the key tables give for code 269.
    EXPECT_EQ(state().hwCodes[slotOf(kKeyA, 0)], 107);
}

TEST_F(KeyEditor, AKeyWithoutKeyboardCodeIsRefusedWithANoticeAndTheCaptureGoesOn) {
    open();
    bool grabbedDuringNotice = true;
    // At the moment of the notice, the hook must be gone and every grab released.
    editor->services.message = [&](QWidget*, const QString& text) {
        messages.push_back(text);
        grabbedDuringNotice = IsHookInstalled() || grabs != releases;
    };
    clickId(km::kRecordSingle);
    tap(kVkB);
    // A key with no keyboard code is refused.
    press(0x5F); // Sleep: no code on the keyboard
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8("这个键不能设置到键盘上。"));
    EXPECT_FALSE(grabbedDuringNotice);               // the notice is never shown under the grab
    EXPECT_EQ(editor->singleComboPage().code(), 66); // the choice made before stays
    EXPECT_EQ(editor->capture(), Capture::Single);
    EXPECT_TRUE(IsHookInstalled());
    // Two grabs: one started the capture, and one took the keyboard back after the notice.
    EXPECT_EQ(grabs, 2);
    tap(0x43);
    EXPECT_EQ(editor->singleComboPage().code(), 67);
    clickId(km::kConfirm);
    // The stored hardware value is the one codeToHw gives for code 67, C.
    EXPECT_EQ(state().hwCodes[slotOf(kKeyA, 0)], state().codeToHw[67]);

    // When the keyboard cannot be taken back, the capture ends as a capture that cannot start.
    open();
    // The notice now makes the next grab fail, so after it the capture cannot resume.
    editor->services.message = [&](QWidget*, const QString& text) {
        messages.push_back(text);
        grabAvailable = false;
    };
    clickId(km::kRecordSingle);
    press(0x5F);
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_FALSE(IsHookInstalled());
    // grabs and releases count across both editors; every grab except the failed one was released.
    EXPECT_EQ(grabs, releases + 1); // the failed grab has nothing to release
}

TEST_F(KeyEditor, CombinationCaptureRecordsUpToSixKeysIntoTheSelectedEntry) {
    // Both entries hold X. catalogueOf leaves the cursor on the last entry, "second", which the
    // capture records into.
    state().predefinedCombos = catalogueOf(5, {"first", "second"}, listOf({"X"}));
    open();
    clickId(km::kComboRadio);
    EXPECT_FALSE(editor->singleComboPage().singleMode());
    clickId(km::kRecordCombo);
    ASSERT_EQ(editor->capture(), Capture::Combo);
    EXPECT_TRUE(editor->singleComboPage().combos().content().empty()); // recording replaces the keys
    tap(kVkA);
    tap(kVkB);
    tap(kVkA);
    // A pressed right after A was released counts; a second press with no release between is a
    // repeat and is ignored.
    press(kVkA); // released and pressed again counts; pressed twice in a row does not
    press(kVkA);
    EXPECT_EQ(editor->singleComboPage().combos().content().items(),
              (std::vector<std::string>{"A", "B", "A", "A"}));
    editor->grab();
    // Once painted, the keys box shows the items joined by " + ".
    EXPECT_EQ(editor->childWidgets().keysBox->toPlainText(), QStringLiteral("A + B + A + A"));
    for (int vk : {0x43, 0x44, 0x45})
        tap(vk);
    EXPECT_EQ(editor->singleComboPage().combos().content().size(), 6u); // the seventh key is dropped
    clickId(km::kConfirm);                                              // stops the capture, then confirms
    const int s = slotOf(kKeyA, 0);
    EXPECT_EQ(state().modes[s], static_cast<int32_t>(AssignKind::Combo));
    EXPECT_EQ(state().comboKeys[s].items(), (std::vector<std::string>{"A", "B", "A", "A", "C", "D"}));
    // The selected entry takes the recorded keys; the first entry keeps X.
    EXPECT_EQ(state().predefinedCombos.childAt(1).items(), state().comboKeys[s].items());
    EXPECT_EQ(state().predefinedCombos.childAt(0).items(), std::vector<std::string>{"X"});
}

TEST_F(KeyEditor, SixLongKeyNamesShowWhollyInTheCombinationBoxInBothLanguages) {
    // The six longest names of keys a capture gives (virtual keys) that the keyboard can send.
    std::vector<std::string> names;
    // Counts only names with a code from 0 to 255 and a positive hardware value, the keys a
    // capture can give that the keyboard can send.
    for (const auto& [code, name] : state().keyNames) {
        if (code >= 0 && code < 256 && state().codeToHw[static_cast<std::size_t>(code)] > 0)
            names.push_back(name);
    }
    // Sorted by length in UTF-16 units, longest first; the first six form the combination.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a).size() > QString::fromStdString(b).size();
    });
    ViewList combo;
    combo.SizeOfView = 5;
    for (std::size_t i = 0; i < 6; ++i)
        combo.append(names[i]);
    for (const char* language : {"zh-CN", "en-US"}) {
        state().language = language;
        // The combination is both a catalogue entry and the slot's keys, so the editor opens page
        // 1 on it.
        state().predefinedCombos = catalogueOf(5, {"long"}, combo);
        const int s = slotOf(kKeyA, 0);
        state().modes[s] = static_cast<int32_t>(AssignKind::Combo);
        state().comboKeys[s] = combo;
        open();
        editor->grab();
        QPlainTextEdit* box = editor->childWidgets().keysBox;
        EXPECT_FALSE(box->verticalScrollBar()->isVisible()) << language;
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible()) << language;
        // Every line of the text lies inside the box.
        QTextCursor start(box->document());
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        // The first line's top and the last line's bottom must both lie inside the viewport.
        EXPECT_GE(box->cursorRect(start).top(), 0) << language;
        EXPECT_LE(box->cursorRect(end).bottom(), box->viewport()->height())
            << language << " " << box->toPlainText().toStdString();
        // pixelSize is -1 for a font set in points, so the point size is checked in that case;
        // either must be at least 8.
        EXPECT_GE(box->font().pixelSize() > 0 ? box->font().pixelSize() : box->font().pointSize(), 8);
    }
}

TEST_F(KeyEditor, RadiosAndButtonsFollowTheMode) {
    open();
    clickId(km::kSingleRadio); // already on: switches to combinations
    EXPECT_FALSE(editor->singleComboPage().singleMode());
    EXPECT_TRUE(editor->control(km::kComboCaption).selected);
    clickId(km::kComboRadio);
    EXPECT_TRUE(editor->singleComboPage().singleMode());
    clickId(km::kNewCombo); // single-key mode: nothing
    EXPECT_TRUE(editor->singleComboPage().combos().catalogue().empty());
    clickId(km::kConfirm);
    // Nothing was added, so the state's catalogue stays empty, and Confirm in single mode stores
    // Single.
    EXPECT_TRUE(state().predefinedCombos.empty());
    EXPECT_EQ(state().modes[slotOf(kKeyA, 0)], static_cast<int32_t>(AssignKind::Single));
}

TEST_F(KeyEditor, ClicksDuringACaptureOnlyStopItExceptConfirmAndCancelOnPage1) {
    state().predefinedMacros = catalogueOf(7, {"m"});
    open();
    clickId(91);
    clickId(km::kRecordMacro);
    ASSERT_EQ(editor->capture(), Capture::Macro);
    clickId(km::kCancel); // a macro capture: the click only stops it
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_TRUE(editor->isVisible());
    // With no capture running, Cancel closes the editor.
    clickId(km::kCancel);
    EXPECT_FALSE(editor->isVisible());

    open();
    clickId(km::kRecordSingle);
    clickId(93); // a tab: stops the capture, shows nothing else
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_EQ(editor->shownPage(), Page::SingleCombo);
    clickId(km::kRecordSingle);
    // On page 1, Cancel during a capture stops it and also closes with Rejected, leaving no hook
    // and every grab released.
    clickId(km::kCancel);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(IsHookInstalled());
    EXPECT_EQ(grabs, releases);
}

TEST_F(KeyEditor, ACaptureNeverRunsWithoutTheKeyboardAndEndsWhenTheGrabIsLost) {
    // From the start, every grab fails.
    grabAvailable = false;
    open();
    clickId(km::kRecordSingle);
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_FALSE(IsHookInstalled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8("无法捕获按键：另一个程序正在占用键盘。"));
    // After a refused start, the record button is not shown pressed.
    EXPECT_FALSE(editor->control(km::kRecordSingle).selected);

    grabAvailable = true;
    state().language = "en-US";
    clickId(km::kRecordSingle);
    ASSERT_EQ(editor->capture(), Capture::Single);
    // Losing activation ends the capture and releases the keyboard once.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(editor.get(), &deactivate);
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_FALSE(IsHookInstalled());
    EXPECT_EQ(releases, 1);

    // Closing the dialog however it closes releases the keyboard.
    clickId(km::kRecordSingle);
    ASSERT_EQ(editor->capture(), Capture::Single);
    QTest::keyClick(editor.get(), Qt::Key_Escape); // captured, not handled as a dialog key
    EXPECT_TRUE(editor->isVisible());
    // Rejecting while capturing ends the capture: no hook is left and the keyboard is released a
    // second time.
    editor->reject();
    EXPECT_FALSE(IsHookInstalled());
    EXPECT_EQ(releases, 2);
}

// ---- Decoding ---------------------------------------------------------------------------------------

TEST(CapturedKeyDecoding, ReleaseBitKeypadEnterShiftAndElapsedTime) {
    using tovik::keymap::decodeCapturedKey;
    // seen keeps which Shift the decoder saw pressed, so a later release of the plain Shift can be
    // resolved.
    tovik::keymap::ShiftStates seen;
    // One millisecond in the time units the decoder takes, so (100 − 70)·ms decodes to an elapsed
    // time of 30.
    const int64_t ms = 1'000'000;
    struct Case {
        uintptr_t w;
        intptr_t l;
        int code;
        bool release;
    };
    // A release adds 512 to the code and the extended flag adds 256 to 13, while the system-key
    // flag leaves the code alone. So 13 + 512 = 525, and 13 + 256 + 512 = 781.
    const Case cases[] = {
        {0x41, 0, 65, false},
        {0x41 | kCapturedRelease, 0, 65 + 512, true},
        {13, 0, 13, false},
        {13, kCapturedExtended, 269, false},
        {13 | kCapturedRelease, 0, 525, true},
        {13 | kCapturedRelease, kCapturedExtended, 269 + 512, true},
        {0xA0 | kCapturedSystemKey, 0, 160, false},
    };
    for (const auto& c : cases) {
        const auto key = decodeCapturedKey(c.w, c.l, 100 * ms, 70 * ms, {}, seen);
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.release, c.release);
        EXPECT_EQ(key.elapsed, 30);
    }
    // An elapsed time of 100 000 ms is held at 65535.
    EXPECT_EQ(decodeCapturedKey(0x41, 0, 100'000 * ms, 0, {}, seen).elapsed, 65535);
    // A plain Shift is told apart by the key states where they say which one it was.
    EXPECT_EQ(decodeCapturedKey(16, 0, ms, 0, {false, true}, seen).vk, 161);
    EXPECT_EQ(decodeCapturedKey(16, 0, ms, 0, {true, false}, seen).vk, 160);
    EXPECT_EQ(decodeCapturedKey(16, 0, ms, 0, {false, false}, seen).vk, 16);
    seen = {true, false};
    // Releasing the plain Shift after a left Shift was seen resolves to 160 + 512 and clears the
    // left state.
    EXPECT_EQ(decodeCapturedKey(16 | kCapturedRelease, 0, ms, 0, {false, false}, seen).code, 160 + 512);
    EXPECT_FALSE(seen.left);
}

TEST_F(KeyEditor, AHeldKeysRepeatsDoNotRestartTheClock) {
    state().predefinedMacros = catalogueOf(7, {"m"});
    open();
    clickId(91);
    clickId(km::kRecordMacro);
    press(kVkA); // the first key gets no delay before it
    for (int i = 0; i < 5; ++i) {
        clock += std::chrono::milliseconds(30);
        press(kVkA); // repeats: neither steps nor the start of a delay
    }
    clock += std::chrono::milliseconds(31);
    // The release comes 5·30 + 31 = 181 ms after the press; the repeats did not restart the delay.
    key(kVkA, true);
    click(*editor, {300, 240});
    EXPECT_EQ(editor->macroPage().macros().content().items(),
              (std::vector<std::string>{"A  ↓↓", "[181 ms]", "A  ↑↑"}));
    EXPECT_EQ(editor->macroPage().macros().catalogue().childAt(0).items(),
              editor->macroPage().macros().content().items());
}

// ---- Lists ------------------------------------------------------------------------------------------

TEST_F(KeyEditor, NewProposesTheFirstFreeNameAndTheRenameBoxCommits) {
    // Names 1 and 3 are taken in English and name 1 in Chinese, so the proposals are "New Macro 2"
    // and "宏定义2".
    const ViewList names = catalogueOf(7, {"New Macro 1", "New Macro 3", "宏定义1"});
    for (const char* language : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(language);
        state().predefinedMacros = names;
        state().language = language;
        open();
        clickId(91);
        clickId(km::kNewMacro);
        ASSERT_TRUE(editor->rename().isOpen());
        EXPECT_TRUE(editor->childWidgets().rename->isVisible());
        // Orange text on the dark field, as every edit of the editor.
        for (QWidget* edit : {static_cast<QWidget*>(editor->childWidgets().rename),
                              static_cast<QWidget*>(editor->childWidgets().count),
                              static_cast<QWidget*>(editor->childWidgets().keysBox)}) {
            EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(255, 111, 0));
            EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(45, 45, 45));
        }
        // The box sits over catalogue row 221 + 3, the row of the new fourth entry.
        EXPECT_EQ(editor->childWidgets().rename->geometry(), editor->control(221 + 3).qrect());
        EXPECT_EQ(editor->macroPage().macros().catalogue().itemText(3),
                  ""); // named only when the box commits
        const QString expected = QString::fromUtf8(state().language == "en-US" ? "New Macro 2" : "宏定义2");
        EXPECT_EQ(editor->childWidgets().rename->text(), expected);
        clickId(km::kConfirm); // commits the name, then confirms
        EXPECT_EQ(state().predefinedMacros.itemText(3), expected.toStdString());
    }
    // Enter commits too, and focus loss; names may be empty or repeated.
    open();
    clickId(91);
    clickId(221); // selects the first entry
    clickId(221); // the selected row opens the box on its name
    ASSERT_TRUE(editor->rename().isOpen());
    EXPECT_EQ(editor->childWidgets().rename->text(), QStringLiteral("New Macro 1"));
    // An empty name is accepted: Return commits it and the editor stays open.
    editor->childWidgets().rename->setText(QString());
    QTest::keyClick(editor->childWidgets().rename, Qt::Key_Return);
    EXPECT_FALSE(editor->rename().isOpen());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->macroPage().macros().catalogue().itemText(0), "");
    clickId(222);
    clickId(222);
    // A name another entry already has is accepted too, committed here by focus leaving the box.
    editor->childWidgets().rename->setText(QStringLiteral("New Macro 3"));
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(editor->childWidgets().rename, &focusOut);
    EXPECT_FALSE(editor->rename().isOpen());
    EXPECT_EQ(editor->macroPage().macros().catalogue().itemText(1), "New Macro 3");
}

TEST_F(KeyEditor, RowClicksSelectEntriesAndKeepTheirContent) {
    state().predefinedCombos = catalogueOf(5, {"c1", "c2"});
    state().predefinedCombos.setChild(0, listOf({"A"}));
    state().predefinedCombos.setChild(1, listOf({"B", "C"}));
    open();
    // Rows 121 onward are the combination catalogue's rows, shown in combination mode.
    clickId(km::kComboRadio);
    clickId(121);
    EXPECT_EQ(editor->singleComboPage().combos().content().items(), std::vector<std::string>{"A"});
    clickId(123); // beyond the last entry: nothing
    EXPECT_EQ(editor->singleComboPage().combos().catalogue().CursorPos, 0);
    clickId(122);
    EXPECT_EQ(editor->singleComboPage().combos().catalogue().CursorPos, 1);
    editor->grab();
    EXPECT_EQ(editor->childWidgets().keysBox->toPlainText(), QStringLiteral("B + C"));
    EXPECT_TRUE(editor->control(122).selected);
    EXPECT_FALSE(editor->control(121).selected);
    // Deleting the selected second entry leaves the first one selected, with its content shown.
    clickId(km::kDeleteCombo);
    EXPECT_EQ(editor->singleComboPage().combos().catalogue().size(), 1u);
    EXPECT_EQ(editor->singleComboPage().combos().content().items(), std::vector<std::string>{"A"});
    // The scroll range is size + page − 1, so one entry with five rows per view gives 5.
    EXPECT_EQ(editor->childWidgets().catalogueBar->maximum(), 1 + 5 - 1);
}

TEST_F(KeyEditor, ScrollingTheCatalogueMovesTheSelectionAndShowsTheEntrysContent) {
    ViewList catalogue;
    catalogue.SizeOfView = 7;
    // Ten entries, m0 to m9: the odd ones hold B pressed and the even ones A pressed.
    for (int i = 0; i < 10; ++i) {
        catalogue.setItem(i, "m" + std::to_string(i));
        catalogue.setChild(catalogue.CursorPos, listOf({i % 2 ? "B  ↓↓" : "A  ↓↓"}));
    }
    // After the entries are added, the view and cursor are moved back to the top.
    catalogue.scrollTo(0);
    state().predefinedMacros = catalogue;
    open();
    clickId(91);
    CSkinScrollBar* bar = editor->childWidgets().catalogueBar;
    ASSERT_TRUE(bar->isVisible());
    // 10 entries and 7 rows per view give 10 + 7 − 1 = 16.
    EXPECT_EQ(bar->maximum(), 10 + 7 - 1);
    EXPECT_EQ(bar->page(), 7);
    // The down arrow: one step inside the view only moves the selection.
    const QPoint down = bar->partRect(CSkinScrollBar::LineDown).center();
    mousePress(*bar, down);
    mouseRelease(*bar, down);
    EXPECT_EQ(editor->macroPage().macros().catalogue().ViewStartAt, 0);
    EXPECT_EQ(editor->macroPage().macros().catalogue().CursorPos, 1);
    EXPECT_EQ(editor->macroPage().macros().content().items(), std::vector<std::string>{"B  ↓↓"});
    // Dragging the thumb to an entry outside the view puts it on the top row.
    MessageEvent track(WM_VSCROLL, (uintptr_t{8} << 16) | CSkinScrollBar::ThumbTrack,
                       reinterpret_cast<intptr_t>(bar));
    QApplication::sendEvent(editor.get(), &track);
    EXPECT_EQ(bar->position(), 8);
    EXPECT_EQ(editor->macroPage().macros().catalogue().ViewStartAt, 8);
    EXPECT_EQ(editor->macroPage().macros().catalogue().CursorPos, 0);
    editor->grab();
    EXPECT_EQ(editor->control(221).caption("zh-CN"), QStringLiteral("m8"));
    EXPECT_TRUE(editor->control(221).selected);
    // Positions beyond the last entry select the last one.
    MessageEvent pageDown(WM_VSCROLL, CSkinScrollBar::PageDown, reinterpret_cast<intptr_t>(bar));
    QApplication::sendEvent(editor.get(), &pageDown);
    EXPECT_EQ(editor->macroPage().macros().catalogue().ViewStartAt +
                  editor->macroPage().macros().catalogue().CursorPos,
              9);
}

// ---- Painting ---------------------------------------------------------------------------------------

TEST_F(KeyEditor, ItemsOfMediaAndPowerPagesShowTheirTooltipInTheLanguage) {
    for (const char* language : {"zh-CN", "en-US"}) {
        // In each language, hovering item 418 on the media page gives its tooltip text, and the
        // label shows after a short wait.
        state().language = language;
        open();
        clickId(93);
        mouseMove(*editor, pointOf(418));
        editor->grab();
        EXPECT_EQ(editor->tooltipText(),
                  QString::fromUtf8(state().language == "en-US" ? "Calculator" : "计算器"));
        QTest::qWait(200);
        EXPECT_TRUE(editor->tooltip()->isVisible());
        EXPECT_EQ(editor->tooltip()->text(), editor->tooltipText());
        clickId(95);
        // Item 620 on page 95 has no tooltip, and the label shown before is hidden.
        mouseMove(*editor, pointOf(620));
        editor->grab();
        EXPECT_TRUE(editor->tooltipText().isEmpty());
        EXPECT_FALSE(editor->tooltip()->isVisible());
    }
}

TEST_F(KeyEditor, PagesDrawTheirPicturesAndTheChosenItemPressed) {
    const int s = slotOf(kKeyA, 0);
    // Media code 111 opens page 4 with item 402 chosen, as in the opening test.
    state().modes[s] = static_cast<int32_t>(AssignKind::Multimedia);
    state().hwCodes[s] = 111;
    open();
    // The pointer is moved away from the items before the screenshot.
    mouseMove(*editor, {5, 370});
    const QImage shot = editor->grab().toImage();
    const QImage pressed = app().picture(km::pressedPicture(4)).toImage();
    const QImage normal = app().picture(km::normalPicture(4)).toImage();
    const QPoint chosen = pointOf(402);
    const QPoint other = pointOf(403);
    // A point 12 px above each item's centre must match the pressed picture for the chosen item
    // and the normal picture for the other. The third check makes sure the two pictures differ at
    // that point.
    EXPECT_EQ(shot.pixel(chosen + QPoint(0, -12)), pressed.pixel(chosen + QPoint(0, -12)));
    EXPECT_EQ(shot.pixel(other + QPoint(0, -12)), normal.pixel(other + QPoint(0, -12)));
    EXPECT_NE(pressed.pixel(chosen + QPoint(0, -12)), normal.pixel(chosen + QPoint(0, -12)));
    // Only the corners outside the rounded panel carry the colour key.
    EXPECT_EQ(QColor(normal.pixel(0, 0)), QColor(166, 250, 57));
    EXPECT_NE(QColor(normal.pixel(300, 200)), QColor(166, 250, 57));
}

// ---- The whole path: edit, confirm, export ----------------------------------------------------------

TEST_F(KeyEditor, AnExportedProfileHoldsExactlyTheChosenAssignmentAndCatalogue) {
    state().language = "en-US";
    open();
    clickId(km::kComboRadio);
    // New proposes a name in the rename box; the first record click commits it and the second
    // starts the capture.
    clickId(km::kNewCombo);
    clickId(km::kRecordCombo); // commits the proposed name; a second click records
    clickId(km::kRecordCombo);
    // Three presses without releases each add an item, giving Ctrl, Shift and A.
    press(0xA2); // left Ctrl
    press(0xA0); // left Shift
    press(kVkA);
    // Confirm stops the capture, then stores the combination and its new entry.
    clickId(km::kConfirm);

    QTemporaryDir dir;
    const auto path = std::filesystem::path(dir.path().toStdString()) / "edited.prf";
    ASSERT_TRUE(tovik::exportProfile(state(), path).ok());
    tovik::AppState reread;
    reread.buildKeyTables();
    ASSERT_TRUE(tovik::importProfile(reread, path).ok());
    const int s = slotOf(kKeyA, 0);
    EXPECT_EQ(reread.modes[s], static_cast<int32_t>(AssignKind::Combo));
    const std::vector<std::string> keys{"Left CONTROL", "Left SHIFT", "A"};
    EXPECT_EQ(reread.comboKeys[s].items(), keys);
    ASSERT_EQ(reread.predefinedCombos.size(), 1u);
    EXPECT_EQ(reread.predefinedCombos.itemText(0), "New Combo 1");
    EXPECT_EQ(reread.predefinedCombos.childAt(0).items(), keys);
    // Every other slot is as it was.
    for (int other = 2; other < tovik::kSlotCount; ++other) {
        if (other == s) continue;
        EXPECT_EQ(reread.modes[other], state().modes[other]) << other;
    }
}

// ---- Opened by the main window ---------------------------------------------------------------------

TEST_F(KeyEditor, AKeyClickOnTheMainWindowOpensTheEditorOnThatSlotAndTheMarkFollows) {
    namespace mw = tovik::layout::main_window;
    std::string error;
    // The main window runs on a virtual keyboard selected here; the device is closed at the end of
    // the test.
    ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
    CLumarDlg window(state(), app().device(), app());
    window.services.message = [](QWidget*, const QString&) {};
    ASSERT_TRUE(window.initialise());
    window.show();
    // Switches the main window to the Fn layer, so the clicked key's editor works on layer 1.
    window.dispatchCommand(mw::kLayer); // the Fn layer
    const int s = slotOf(kKeyA, 1);
    ASSERT_EQ(state().modes[s], 0);
    QString title;
    // The editor runs modally: act on it once it is up.
    QTimer driver;
    // The click below does not return until the modal editor closes, so this timer drives the
    // editor from inside. Every 10 ms it looks for the editor; once found, it stops itself, reads
    // the title and clicks media item 404 and Confirm.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<CLumarDialogKeyMapSettings*>(QApplication::activeModalWidget());
        if (!editor) return;
        driver.stop();
        title = editor->titleText();
        click(*editor, pointOf(93));
        click(*editor, pointOf(404));
        click(*editor, pointOf(km::kConfirm));
    });
    driver.start(10);
    // The key's rectangle in the main window layout, indexed from key id 1.
    const auto& rect = mw::keys()[static_cast<std::size_t>(kKeyA - 1)].rect;
    click(window, {rect.left + 10, rect.top + 8});
    EXPECT_EQ(title, QString::fromUtf8("按键设置窗口 — A（Fn层）"));
    EXPECT_EQ(state().modes[s], static_cast<int32_t>(AssignKind::Multimedia));
    // Media item 404 is stored as code 108.
    EXPECT_EQ(state().hwCodes[s], 108);
    window.grab();
    // The key stays marked after the editor closes.
    EXPECT_TRUE(window.control(mw::kFirstKeyId + kKeyA - 1).selected);
    // The main window has the keyboard again: its shortcuts work at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 500));
    EXPECT_TRUE(window.hasFocus());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Ctrl+Z on the main window undoes the assignment just made.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state().modes[s], 0); // undone
    app().device().__closeDev();
}

} // namespace

// ---- Macro page -------------------------------------------------------------------------------------

class MacroPage : public KeyEditor {
protected:
    // Opens page 2 on one macro holding the steps, with recorded delays or the fixed interval.
    void openOn(std::vector<std::string> steps, bool autoInterval = false) {
        // One macro entry "m" holding the steps, with seven rows per view and view and cursor at
        // the top. Tab 91 and row 221 then show and select it.
        ViewList macro;
        macro.SizeOfView = 7;
        macro.IsAutoInterval = autoInterval;
        for (const auto& step : steps)
            macro.setItem(static_cast<int32_t>(macro.size()), step);
        macro.ViewStartAt = macro.CursorPos = 0;
        state().predefinedMacros = catalogueOf(7, {"m"}, macro);
        open();
        clickId(91);
        clickId(221);
        ASSERT_EQ(editor->shownPage(), Page::Macro);
        editor->grab(); // painting sets the boxes from the macro
    }
    void record() {
        clickId(km::kRecordMacro);
        ASSERT_EQ(editor->capture(), Capture::Macro);
    }
    // Any click at (300, 240) stops the capture.
    void stop() { click(*editor, {300, 240}); }
    // Moves the editor's clock; only this changes the recorded delays.
    void wait(int ms) { clock += std::chrono::milliseconds(ms); }
    const std::vector<std::string>& steps() const { return editor->macroPage().macros().content().items(); }
    // What the catalogue entry holds must follow every edit.
    void expectStored() { EXPECT_EQ(editor->macroPage().macros().catalogue().childAt(0).items(), steps()); }

    // Opens the step menu over the row and chooses the item by its path of texts.
    void choose(int row, const std::vector<QString>& path) {
        // The menu opens on the right button's release over that row of the step pane.
        const QPoint at = centre(tovik::layout::keymap::rowRect(tovik::layout::keymap::panes()[3], row));
        mouseRelease(*editor, at, Qt::RightButton);
        QMenu* menu = editor->macroPage().stepMenu();
        ASSERT_NE(menu, nullptr) << "no menu over row " << row;
        // Each text must match an action of the current menu, with the last match winning. A
        // submenu is entered; any other action is triggered.
        for (const QString& text : path) {
            QAction* found = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == text) found = action;
            }
            ASSERT_NE(found, nullptr) << text.toStdString();
            if (found->menu()) {
                menu = found->menu();
            } else {
                found->trigger();
            }
        }
        // The menu is closed and events processed before the test goes on.
        editor->macroPage().stepMenu()->close();
        QCoreApplication::processEvents();
    }
    // Labels for hardware values 130 and 134, which the "鼠标左键" and "滚轮" insertions add as steps.
    std::string left() const { return state().labelForHwCode(130); }
    std::string wheelDown() const { return state().labelForHwCode(134); }
};

TEST_F(MacroPage, RecordingGivesPressAndReleaseStepsWithTheirDelays) {
    const int kCtrl = 0xA2, kVkC = 0x43;
    for (bool autoInterval : {false, true}) {
        // The old step is replaced by the recording.
        openOn({"old"}, autoInterval);
        record();
        EXPECT_TRUE(steps().empty());
        press(kCtrl);
        wait(40);
        press(kVkC);
        wait(25);
        press(kVkC); // a repeat: ignored
        wait(30);
        // C is released 25 + 30 = 55 ms after its press; the repeat did not restart the delay.
        key(kVkC, true);
        wait(5);
        key(kCtrl, true);
        stop();
        // With the fixed interval no delay steps are recorded; otherwise each pair of key steps
        // has the clock's difference between them.
        if (autoInterval) {
            EXPECT_EQ(steps(),
                      (std::vector<std::string>{"Left CONTROL  ↓↓", "C  ↓↓", "C  ↑↑", "Left CONTROL  ↑↑"}));
        } else {
            EXPECT_EQ(steps(), (std::vector<std::string>{"Left CONTROL  ↓↓", "[40 ms]", "C  ↓↓", "[55 ms]",
                                                         "C  ↑↑", "[5 ms]", "Left CONTROL  ↑↑"}));
        }
        expectStored();
        EXPECT_TRUE(messages.empty());
    }
}

TEST_F(MacroPage, KeysHeldAcrossTheCaptureLeaveNoUnpairedStepsAndAreReported) {
    const int kShift = 0xA0; // the left Shift
    openOn({});
    record();
    key(kShift, true); // held before the capture: its release is not recorded, nor a delay before A
    tap(kVkA);
    press(kShift);
    stop();
    // The Shift pressed last has no release, so the step stays and the notice names it.
    EXPECT_EQ(steps(), (std::vector<std::string>{"A  ↓↓", "[0 ms]", "A  ↑↑", "[0 ms]", "Left SHIFT  ↓↓"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("宏中有未释放的按键：Left SHIFT"));

    state().language = "en-US";
    messages.clear();
    openOn({});
    record();
    // Shift and A are both left pressed, and the notice names both.
    press(kShift);
    press(kVkA);
    stop();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Keys left pressed in the macro: A, Left SHIFT"));
}

TEST_F(MacroPage, CaptureStopsAddingAtTheLimits) {
    // With the fixed interval the limit is 1600 key steps; with recorded delays it is 799 steps,
    // 400 keys and 399 delays. 820 taps give 1640 key events, more than either limit.
    for (auto [autoInterval, limit] : {std::pair{true, 1600u}, std::pair{false, 799u}}) {
        openOn({}, autoInterval);
        record();
        for (int i = 0; i < 820; ++i)
            tap(kVkA + i % 2);
        stop();
        EXPECT_EQ(steps().size(), limit);
        // The step bar's range is limit + 7 − 1.
        EXPECT_EQ(editor->childWidgets().contentBar->maximum(), static_cast<int>(limit) + 7 - 1);
        expectStored();
    }
}

TEST_F(MacroPage, SwitchingDelayModesDropsOrInsertsTheFixedInterval) {
    openOn({"A  ↓↓", "[12 ms]", "A  ↑↑", "[99 ms]", "B  ↓↓"});
    clickId(km::kRecordDelay); // already selected: nothing changes
    EXPECT_EQ(steps().size(), 5u);
    // The fixed interval drops every delay step and enables the interval box.
    clickId(km::kAutoDelay);
    EXPECT_EQ(steps(), (std::vector<std::string>{"A  ↓↓", "A  ↑↑", "B  ↓↓"}));
    EXPECT_TRUE(editor->childWidgets().interval->isEnabled());
    typeInto(editor->childWidgets().interval, "250");
    // Back on recorded delays, the typed interval of 250 goes between every pair of key steps and
    // the box is disabled.
    clickId(km::kRecordDelay);
    EXPECT_EQ(steps(), (std::vector<std::string>{"A  ↓↓", "[250 ms]", "A  ↑↑", "[250 ms]", "B  ↓↓"}));
    EXPECT_FALSE(editor->childWidgets().interval->isEnabled());
    EXPECT_FALSE(editor->macroPage().macros().content().IsAutoInterval);
    expectStored();
}

TEST_F(MacroPage, CountAndIntervalBoxesCorrectWhatIsTyped) {
    openOn({"A  ↓↓"}, true);
    // When the page opens, the boxes show the macro's Cycles and Delay.
    EXPECT_EQ(editor->childWidgets().count->text(),
              QString::number(editor->macroPage().macros().content().Cycles));
    EXPECT_EQ(editor->childWidgets().interval->text(),
              QString::number(editor->macroPage().macros().content().Delay));
    // The box to type into, the text typed, what the box must then show, and the field and value
    // that both the content and its catalogue entry must hold.
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        int32_t ViewList::*field;
        int32_t value;
    };
    const Case cases[] = {
        {editor->childWidgets().count, "300", "255", &ViewList::Cycles, 255},
        // below the limit: left as typed until the box is left, the limit counts meanwhile
        {editor->childWidgets().count, "0", "0", &ViewList::Cycles, 1},
        {editor->childWidgets().count, "", "", &ViewList::Cycles, 1},
        {editor->childWidgets().count, "17", "17", &ViewList::Cycles, 17},
        {editor->childWidgets().interval, "70000", "60000", &ViewList::Delay, 60000},
        {editor->childWidgets().interval, "1234", "1234", &ViewList::Delay, 1234},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.box->isEnabled()) << c.typed << " " << c.box->text().toStdString();
        typeInto(c.box, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(editor->macroPage().macros().content().*c.field, c.value) << c.typed;
        EXPECT_EQ(editor->macroPage().macros().catalogue().childAt(0).*c.field, c.value) << c.typed;
    }
    // Clearing the box and typing gives what was typed; leaving the box empty puts the limit back.
    QLineEdit* count = editor->childWidgets().count;
    typeInto(count, "");
    QTest::keyClicks(count, "12");
    EXPECT_EQ(count->text(), QStringLiteral("12"));
    EXPECT_EQ(editor->macroPage().macros().content().Cycles, 12);
    // On focus out, an empty count box shows 1 and an empty interval box shows 0.
    for (auto [box, settled] : {std::pair{count, "1"}, std::pair{editor->childWidgets().interval, "0"}}) {
        typeInto(box, "");
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
        EXPECT_EQ(box->text(), QString::fromUtf8(settled));
    }
    // Playing while held sets PlayMode 1 and disables the count box.
    clickId(km::kPlayHeld);
    EXPECT_EQ(editor->macroPage().macros().content().PlayMode, 1);
    EXPECT_FALSE(editor->childWidgets().count->isEnabled());
    EXPECT_EQ(editor->macroPage().macros().catalogue().childAt(0).PlayMode, 1);
}

TEST_F(MacroPage, ASelectedDelayStepIsEditedInPlace) {
    // Row 242 is the step at index 1, the [120 ms] delay.
    openOn({"A  ↓↓", "[120 ms]", "A  ↑↑", "[7 ms]", "B  ↓↓"});
    // A value over 65535 is held at 65535, and text that is not a number stores 0.
    for (auto [typed, stored] :
         {std::pair{"70000", "[65535 ms]"}, std::pair{"x", "[0 ms]"}, std::pair{"45", "[45 ms]"}}) {
        clickId(242); // selects
        clickId(242); // opens the box on the number
        ASSERT_TRUE(editor->childWidgets().rename->isVisible());
        editor->childWidgets().rename->setText(QString::fromUtf8(typed));
        QTest::keyClick(editor->childWidgets().rename, Qt::Key_Return);
        EXPECT_EQ(editor->macroPage().macros().content().itemText(1), stored);
        expectStored();
        clickId(241); // move the selection away for the next round
    }
    clickId(242);
    clickId(242);
    // The box opens on the number alone, without brackets or unit.
    EXPECT_EQ(editor->childWidgets().rename->text(), QStringLiteral("45"));
    QTest::keyClick(editor->childWidgets().rename, Qt::Key_Return);
    clickId(243);
    clickId(243); // a selected key step opens nothing
    EXPECT_FALSE(editor->childWidgets().rename->isVisible());
}

TEST_F(MacroPage, MenuInsertionsKeepStepsAndDelaysAlternating) {
    const std::vector<std::string> start{"A  ↓↓", "[10 ms]", "A  ↑↑"};
    // Whether the fixed interval is on, the row under the menu, the menu path, and a function
    // giving the expected steps from the labels l and w.
    struct Case {
        bool autoInterval;
        int row;
        std::vector<QString> path;
        std::vector<std::string> (*expected)(const std::string& l, const std::string& w);
    };
    // A click inserts a press and a release, each followed by [0 ms]; a press or a release inserts
    // one step. On a key row the new steps go before it. On a delay row the new step follows a [0
    // ms] and comes before that delay, so steps and delays keep alternating.
    const Case cases[] = {
        {false,
         0,
         {"鼠标左键", "点击"},
         [](const std::string& l, const std::string&) {
             return std::vector<std::string>{l, "[0 ms]", l, "[0 ms]", "A  ↓↓", "[10 ms]", "A  ↑↑"};
         }},
        {false,
         1,
         {"鼠标左键", "按下"},
         [](const std::string& l, const std::string&) {
             return std::vector<std::string>{"A  ↓↓", "[0 ms]", l, "[10 ms]", "A  ↑↑"};
         }},
        {false,
         1,
         {"鼠标左键", "点击"},
         [](const std::string& l, const std::string&) {
             return std::vector<std::string>{"A  ↓↓", "[0 ms]", l, "[0 ms]", l, "[10 ms]", "A  ↑↑"};
         }},
        {false,
         2,
         {"滚轮", "后翻"},
         [](const std::string&, const std::string& w) {
             return std::vector<std::string>{"A  ↓↓", "[10 ms]", w, "[0 ms]", "A  ↑↑"};
         }},
    };
    for (const auto& c : cases) {
        openOn(start, c.autoInterval);
        choose(c.row, c.path);
        EXPECT_EQ(steps(), c.expected(left(), wheelDown())) << c.row;
        // The step bar's range follows the new length: size + 7 − 1.
        EXPECT_EQ(editor->childWidgets().contentBar->maximum(), static_cast<int>(steps().size()) + 7 - 1);
        expectStored();
    }
    // With the fixed interval, a click inserts two steps and no delays.
    openOn({"A  ↓↓", "A  ↑↑"}, true);
    choose(1, {"鼠标左键", "点击"});
    EXPECT_EQ(steps(), (std::vector<std::string>{"A  ↓↓", left(), left(), "A  ↑↑"}));

    state().language = "en-US";
    openOn({"A  ↓↓"});
    // The English menu texts insert the same way; "Right Click", "Release" inserts the label of
    // value 131.
    choose(0, {"Right Click", "Release"});
    EXPECT_EQ(steps(), (std::vector<std::string>{state().labelForHwCode(131), "[0 ms]", "A  ↓↓"}));
}

TEST_F(MacroPage, MenuInsertionsPushTheLastStepsOutAtTheLimit) {
    // 1600 key steps, the fixed-interval limit.
    std::vector<std::string> full;
    for (int i = 0; i < 1600; ++i)
        full.push_back(i % 2 ? "A  ↑↑" : "A  ↓↓");
    openOn(full, true);
    // A click at row 0 adds two steps. The list stays at 1600, and its last two steps, full[1598]
    // and full[1599], fall off.
    choose(0, {"鼠标中键", "点击"});
    ASSERT_EQ(steps().size(), 1600u);
    EXPECT_EQ(steps()[0], state().labelForHwCode(132));
    EXPECT_EQ(steps()[2], "A  ↓↓");
    EXPECT_EQ(steps().back(), full[1597]); // the last two steps pushed out
}

TEST_F(MacroPage, DeleteRemovesTheStepUnderThePointerAndItsOwnDelay) {
    const std::vector<std::string> start{"A  ↓↓", "[1 ms]", "B  ↓↓", "[2 ms]", "B  ↑↑", "[3 ms]", "A  ↑↑"};
    // selected is the row clicked before opening the menu, row is the one under the menu, and
    // expected is the steps after Delete.
    struct Case {
        bool autoInterval;
        int selected;
        int row;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // the selection elsewhere does not matter: the delay after the step goes with it
        {false, 0, 2, {"A  ↓↓", "[1 ms]", "B  ↑↑", "[3 ms]", "A  ↑↑"}},
        {false, 2, 2, {"A  ↓↓", "[1 ms]", "B  ↑↑", "[3 ms]", "A  ↑↑"}},
        // the last step takes the delay before it
        {false, 1, 6, {"A  ↓↓", "[1 ms]", "B  ↓↓", "[2 ms]", "B  ↑↑"}},
        {true, 5, 2, {"A  ↓↓", "[1 ms]", "[2 ms]", "B  ↑↑", "[3 ms]", "A  ↑↑"}},
        // a recorded delay becomes no wait; removing it would leave "A ↓↓" without its release
        {false, 0, 3, {"A  ↓↓", "[1 ms]", "B  ↓↓", "[0 ms]", "B  ↑↑", "[3 ms]", "A  ↑↑"}},
        {false, 0, 5, {"A  ↓↓", "[1 ms]", "B  ↓↓", "[2 ms]", "B  ↑↑", "[0 ms]", "A  ↑↑"}},
    };
    for (const auto& c : cases) {
        openOn(start, c.autoInterval);
        clickId(241 + c.selected);
        choose(c.row, {"删除"});
        EXPECT_EQ(steps(), c.expected) << c.row;
        EXPECT_EQ(editor->childWidgets().contentBar->maximum(), static_cast<int>(steps().size()) + 7 - 1);
        expectStored();
    }
    openOn({"A  ↓↓"});
    // Deleting the only step empties the macro.
    choose(0, {"删除"});
    EXPECT_TRUE(steps().empty());
}

TEST_F(MacroPage, ADelayModeSwitchThatWouldPassTheStepLimitIsRefused) {
    // 1600 key steps with recorded delays would need 1599 delays, 3199 steps in all, over the 799
    // limit. Since 400 keys and 399 delays make 799, 1600 − 400 = 1200 key steps must go first.
    for (const char* language : {"zh-CN", "en-US"}) {
        state().language = language;
        messages.clear();
        std::vector<std::string> keySteps;
        for (int i = 0; i < 1600; ++i)
            keySteps.push_back(i % 2 ? "A  ↑↑" : "A  ↓↓");
        openOn(keySteps, true);
        clickId(km::kRecordDelay);
        EXPECT_EQ(steps(), keySteps); // the macro stays as it was
        EXPECT_TRUE(editor->macroPage().macros().content().IsAutoInterval);
        editor->grab();
        // After the refusal, the fixed-interval radio is still shown selected.
        EXPECT_TRUE(editor->control(km::kAutoDelay).selected);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  QString::fromUtf8(language == std::string("en-US")
                                        ? "Converted, the macro would have 3199 steps, more than "
                                          "the limit of 799. Delete 1200 key steps first."
                                        : "转换后宏将有 3199 步，超过上限 799 步。请先删除 1200 "
                                          "个按键步骤。"));
    }
    // 400 key steps and their 399 delays are just within the limit.
    openOn(std::vector<std::string>(400, "A  ↓↓"), true);
    messages.clear();
    clickId(km::kRecordDelay);
    EXPECT_EQ(steps().size(), 799u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MacroPage, EscapeInTheRenameBoxOrTheDelayEditGivesUpOnlyThatEdit) {
    openOn({"A  ↓↓", "[5 ms]", "A  ↑↑"});
    // Recorded delays stay on, so the steps keep their [5 ms].
    clickId(km::kRecordDelay);
    // Row 221 is the catalogue entry's name, and 242 is the delay step at index 1.
    for (int row : {221, 242}) {
        // The first click selects where needed, the next opens the box.
        clickId(row);
        if (!editor->rename().isOpen()) clickId(row);
        ASSERT_TRUE(editor->rename().isOpen()) << row;
        editor->childWidgets().rename->setText(QStringLiteral("99"));
        QTest::keyClick(editor->childWidgets().rename, Qt::Key_Escape);
        EXPECT_TRUE(editor->isVisible()) << row;
        EXPECT_FALSE(editor->rename().isOpen());
        EXPECT_FALSE(editor->childWidgets().rename->isVisible());
    }
    // Escape discarded the typed 99 in both places.
    EXPECT_EQ(editor->macroPage().macros().catalogue().itemText(0), "m");
    EXPECT_EQ(steps()[1], "[5 ms]");
    clickId(221); // the box is not committed later either
    // Later clicks elsewhere do not commit the abandoned text either.
    clickId(km::kPlayHeld);
    EXPECT_EQ(editor->macroPage().macros().catalogue().itemText(0), "m");
    QTest::keyClick(editor.get(), Qt::Key_Escape); // outside the box Escape still closes
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(MacroPage, EveryEndOfACaptureRepaintsTheRecordButton) {
    // Records the parts of the window repainted.
    struct PaintSpy : QObject {
        QRegion painted;
        // Adds the region of every paint event the window gets; returning false lets painting go
        // on.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    };
    QRect button;
    // The record button's rectangle in window coordinates, taken from the layout.
    for (const auto& c : km::controls()) {
        if (c.id == km::kRecordMacro)
            button = QRect(c.rect.left, c.rect.top, c.rect.width(), c.rect.height());
    }
    // Confirm and Cancel each end a running macro capture, and each must repaint the whole record
    // button.
    for (int ending : {km::kConfirm, km::kCancel}) {
        openOn({});
        record();
        // With the pointer elsewhere, a hover change cannot be what repaints the button.
        mouseMove(*editor, {300, 240}); // the pointer leaves the button
        QCoreApplication::processEvents();
        PaintSpy spy;
        // The spy is installed after earlier paints are processed, so only paints caused by the
        // ending click count.
        editor->installEventFilter(&spy);
        clickId(ending);
        QCoreApplication::processEvents();
        editor->removeEventFilter(&spy);
        EXPECT_EQ(editor->capture(), Capture::None);
        EXPECT_TRUE(spy.painted.contains(button)) << ending;
    }
}

TEST_F(MacroPage, NoMenuBelowTheStepsOrInAnotherLanguage) {
    openOn({"A  ↓↓"});
    const auto& pane = tovik::layout::keymap::panes()[3];
    // Row 1 lies below the only step, so no menu opens there.
    mouseRelease(*editor, centre(tovik::layout::keymap::rowRect(pane, 1)), Qt::RightButton);
    EXPECT_EQ(editor->macroPage().stepMenu(), nullptr);
    // A language without menu texts gives a menu with no actions.
    state().language = "de-DE";
    openOn({"A  ↓↓"});
    mouseRelease(*editor, centre(tovik::layout::keymap::rowRect(pane, 0)), Qt::RightButton);
    ASSERT_NE(editor->macroPage().stepMenu(), nullptr);
    EXPECT_TRUE(editor->macroPage().stepMenu()->actions().isEmpty());
    editor->macroPage().stepMenu()->close();
}

// ---- Emulation page ---------------------------------------------------------------------------------

TEST_F(KeyEditor, EmulationCaptureRecordsPressesOnlyUpToSixKeys) {
    // An emulation on the slot makes the editor open on the emulation page.
    const int s = slotOf(kKeyA, 0);
    state().modes[s] = static_cast<int32_t>(AssignKind::Emulation);
    state().comboKeys[s] = listOf({"X"});
    open();
    ASSERT_EQ(editor->shownPage(), Page::Emulation);
    clickId(km::kRecordEmu);
    ASSERT_EQ(editor->capture(), Capture::Emu);
    EXPECT_TRUE(editor->emulationPage().emus().content().empty());
    key(kVkB, true); // held before: ignored
    press(kVkA);
    press(kVkA); // repeat
    // Releases add nothing to an emulation.
    key(kVkA, true);
    // B, C, D, E and F fill the list to six keys, and G is dropped.
    for (int vk : {kVkB, 0x43, 0x44, 0x45, 0x46, 0x47})
        tap(vk);
    click(*editor, {300, 240});
    EXPECT_EQ(editor->emulationPage().emus().content().items(),
              (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(editor->emulationPage().emus().catalogue().childAt(0).items(),
              editor->emulationPage().emus().content().items());
    // On this page the count box edits Delay, which is held at 6000.
    typeInto(editor->childWidgets().count, "9000");
    EXPECT_EQ(editor->childWidgets().count->text(), QStringLiteral("6000"));
    EXPECT_EQ(editor->emulationPage().emus().content().Delay, 6000);
}
