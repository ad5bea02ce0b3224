// Key capture on a real X server (Xvfb): XTEST key events while a capture runs must come through the
// keyboard grab, the scan-code table and the capture hook as the right key codes, and reach no other
// X client.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "TovikHWI/Hook.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceWorkflows.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/Profile.h"
#include "shell/LumarApp.h"
#include "skin/KeyMapLayout.h"
#include "tests/keymap/XClient.h"
#include "tests/support/WindowTestSupport.h"

namespace km = tovik::layout::keymap;
using Capture = CLumarDialogKeyMapSettings::Capture;
using Page = CLumarDialogKeyMapSettings::Page;

namespace {

// Set once in main before any test runs. Each fixture's SetUp skips its test when this is false,
// so the suite skips rather than fails where no X server with XTEST could be started.
bool gHaveX = false;

// Finds the first non-label control with that id in the key-map layout and returns its rectangle's
// centre, halving with integer division. For example, left 10, right 31, top 0, bottom 20 gives
// (20, 10). With no such control it returns (0, 0), so a click there lands on the window's corner.
QPoint pointOf(int id) {
    for (const auto& c : km::controls()) {
        if (c.id == id && !c.isLabel)
            return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    return {};
}

// Each test gets the application's shared state reset to defaults on key 48, layer 0, a second X
// client in other that sends keys and counts what its window gets, and an editor built by open().
// messages collects every notice the editor would show.
class KeyCaptureOnX : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP only leaves SetUp; the test body is then skipped, and TearDown still runs.
        if (!gHaveX) GTEST_SKIP() << "no X server could be started";
        ASSERT_TRUE(loadTestBundle());
        auto& state = CLumarApp::instance()->state();
        // The application state lives for the whole process, so the first test builds the key
        // tables and later tests reuse them.
        if (state.keyNames.empty()) state.buildKeyTables();
        state.deviceType = 1;
        state.resetToDefaults();
        // Key 48 on layer 0 is the slot the editor edits; tests that check what Confirm stored
        // look it up with slotIndex(48, 0).
        state.currentKeyId = 48;
        state.currentLayer = 0;
        state.language = "zh-CN";
        // One combination to record into.
        state.predefinedCombos.setItem(0, "keys");
        // The second client must be up before a test relies on it to take the focus, send keys or
        // hold the keyboard.
        ASSERT_TRUE(other.ok());
    }
    void TearDown() override {
        // The editor goes first and the hook is uninstalled after it, so no test leaves the
        // capture hook in place for the next, even one stopped by a failed assertion during a
        // capture.
        editor.reset();
        UninstallHook();
    }

    // Builds a fresh editor on the application's state and device; reassigning the unique_ptr
    // destroys any previous editor.
    void open() {
        auto* app = CLumarApp::instance();
        editor = std::make_unique<CLumarDialogKeyMapSettings>(app->state(), app->device(), *app);
        // Notices are recorded instead of shown, so no modal box blocks the test and their texts
        // can be checked.
        editor->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        editor->show();
        // The test goes on only once the window is exposed; the ASSERT ends it if the window does
        // not appear in time.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    // Polls the combination content for up to 3 seconds. EXPECT rather than ASSERT reports a
    // timeout with n and still lets the test reach its later checks.
    void waitForItems(std::size_t n) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return editor->singleComboPage().combos().content().size() >= n; }, 3000))
            << n;
    }

    // Stands for another program on the X server: tests give it the focus, send keys through it,
    // make it hold the keyboard, and count the key presses its window receives.
    XClient other;
    std::unique_ptr<CLumarDialogKeyMapSettings> editor;
    std::vector<QString> messages;
};

TEST_F(KeyCaptureOnX, RealKeysArriveThroughTheGrabAsTheirCodesAndReachNoOtherWindow) {
    open();
    // Without a capture the focused window of another program gets the keys.
    other.takeFocus();
    // Before any capture the tap reaches the focused window of the other client, giving it one
    // press.
    other.tap(XClient::B);
    EXPECT_EQ(other.keyPresses(), 1);

    // Combination mode first, then its record button; the capture must be Combo before any key is
    // sent.
    click(*editor, pointOf(km::kComboRadio));
    click(*editor, pointOf(km::kRecordCombo));
    ASSERT_EQ(editor->capture(), Capture::Combo);
    // No notice means the keyboard grab succeeded; a refused grab gives a notice and no capture,
    // as the next test shows.
    ASSERT_TRUE(messages.empty());
    // The other program still has the focus: the grab takes the keys all the same.
    const XClient::Key keys[] = {XClient::A, XClient::LeftShift, XClient::RightShift, XClient::KeypadEnter};
    // n counts the keys sent. Waiting for n items after each tap makes every key arrive before the
    // next is sent, so the list keeps the order typed.
    std::size_t n = 0;
    for (XClient::Key key : keys) {
        other.tap(key);
        waitForItems(++n);
    }
    // The two Shift keys are told apart, and the keypad Enter is named as its own key.
    EXPECT_EQ(editor->singleComboPage().combos().content().items(),
              (std::vector<std::string>{"A", "Left SHIFT", "Right SHIFT", "(Enter)"}));
    // The code is built as CapturedKeyDecoding shows: 13 with the extended flag gives 269, and a
    // release adds 512, so the keypad Enter's release is 781.
    EXPECT_EQ(editor->captureSession().lastCode(),
              269 + 512); // the keypad Enter's release came last, as keypad Enter
    // Still one press: none of the four keys sent during the capture reached the other window,
    // although it had the focus.
    EXPECT_EQ(other.keyPresses(), 1);

    // A click ends the capture and gives the keyboard back.
    click(*editor, {300, 240});
    EXPECT_EQ(editor->capture(), Capture::None);
    QTest::qWait(50); // the released grab reaches the X server when the event loop runs
    other.takeFocus();
    other.tap(XClient::B);
    QTest::qWait(50);
    // The second press shows the grab is gone, because keys reach the focused window again.
    EXPECT_EQ(other.keyPresses(), 2);
    // Still four items: the B tapped after the stop was not recorded.
    EXPECT_EQ(editor->singleComboPage().combos().content().size(), 4u);
}

TEST_F(KeyCaptureOnX, NoCaptureStartsWhileAnotherProgramHoldsTheKeyboard) {
    open();
    // The other client holds the keyboard, so the editor's grab must fail.
    ASSERT_TRUE(other.grabKeyboard());
    click(*editor, pointOf(km::kRecordSingle));
    EXPECT_EQ(editor->capture(), Capture::None);
    // A refused capture installs no hook either.
    EXPECT_FALSE(IsHookInstalled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8("无法捕获按键：另一个程序正在占用键盘。"));
    // Once the keyboard is free, the same button starts a capture with no notice in between.
    other.ungrabKeyboard();
    click(*editor, pointOf(km::kRecordSingle));
    EXPECT_EQ(editor->capture(), Capture::Single);
    other.tap(XClient::Z);
    // The single page holds the captured virtual-key code, which for a letter is its ASCII code,
    // so Z gives 'Z'.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->singleComboPage().code() == 'Z'; }, 3000));
    // Checked again because qWaitFor only reports a timeout; this line shows the code that was
    // actually chosen.
    EXPECT_EQ(editor->singleComboPage().code(), 'Z');
}

// Runs the event loop until the condition holds, waking every millisecond so that a key's time of
// arrival is taken as it comes.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The limit is measured on the steady clock, so a change of wall-clock time neither shortens
    // nor lengthens it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // On timeout it returns false without checking the condition once more.
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        // The 1 ms sleep keeps the loop from spinning the CPU while still taking each arrival
        // within about a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(KeyCaptureOnX, AMacroRecordedFromRealKeysKeepsItsPausesThroughTheProfileToTheKeyboard) {
    using std::chrono::milliseconds;
    auto& state = CLumarApp::instance()->state();
    // English, so the step labels compared below are the English key names.
    state.language = "en-US";
    // An empty step list with seven rows per view becomes the content of the only macro, "copy
    // paste".
    tovik::ViewList empty;
    empty.SizeOfView = 7;
    state.predefinedMacros = tovik::ViewList();
    state.predefinedMacros.SizeOfView = 7;
    state.predefinedMacros.setItem(0, "copy paste");
    state.predefinedMacros.setChild(0, empty);
    open();
    // Control 91 is the macro page's tab, as the assertion after it shows.
    click(*editor, pointOf(91));
    ASSERT_EQ(editor->shownPage(), Page::Macro);
    click(*editor, pointOf(km::kRecordMacro));
    ASSERT_EQ(editor->capture(), Capture::Macro);

    // One key event to send, either a press or a release. pauseAfter is how many milliseconds to
    // wait after the editor records it before the next event is sent.
    struct Step {
        XClient::Key key;
        bool press;
        int pauseAfter;
    };
    // Ctrl+C, then a 250 ms pause, then Ctrl+V. The pauses differ, so a delay landing on the wrong
    // step would show.
    const Step typed[] = {
        {XClient::LeftControl, true, 60}, {XClient::C, true, 40},
        {XClient::C, false, 30},          {XClient::LeftControl, false, 250},
        {XClient::LeftControl, true, 50}, {XClient::V, true, 40},
        {XClient::V, false, 30},          {XClient::LeftControl, false, 0},
    };
    // A loaded machine delivers a key some time after it is sent; the delays are compared with the
    // pauses between the keys' arrivals, taken as the editor records each one.
    std::vector<std::chrono::steady_clock::time_point> arrivedAt;
    for (const Step& step : typed) {
        other.send(step.key, step.press);
        // Every event after the first adds a delay step and a key step, so k recorded events make
        // 2k − 1 steps. For example, when the third event is sent arrivedAt holds 2, and the wait
        // is for 5 steps.
        const std::size_t expected = 2 * arrivedAt.size() + 1;
        ASSERT_TRUE(spinUntil([&] { return editor->macroPage().macros().content().size() >= expected; },
                              milliseconds(3000)));
        // The time is taken as soon as the step is seen, the closest the test gets to when the
        // editor stamped it.
        arrivedAt.push_back(std::chrono::steady_clock::now());
        // The pause runs from the arrival, not from the send, so delivery lag does not change the
        // gaps. The result is not checked, since 5000 ms is far above the longest pause.
        spinUntil(
            [&] {
                return std::chrono::steady_clock::now() - arrivedAt.back() >= milliseconds(step.pauseAfter);
            },
            milliseconds(5000));
    }
    click(*editor, {300, 240});
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_TRUE(messages.empty());

    const std::vector<std::string> keySteps{"Left CONTROL  ↓↓", "C  ↓↓", "C  ↑↑", "Left CONTROL  ↑↑",
                                            "Left CONTROL  ↓↓", "V  ↓↓", "V  ↑↑", "Left CONTROL  ↑↑"};
    const auto steps = editor->macroPage().macros().content().items();
    // Eight key steps with a delay between each pair: 8 + 7 = 15.
    ASSERT_EQ(steps.size(), 15u);
    // Key steps sit at the even indices.
    for (std::size_t i = 0; i < keySteps.size(); ++i)
        EXPECT_EQ(steps[2 * i], keySteps[i]) << i;
    std::vector<int> delays;
    // Delays sit at the odd indices, and step i lies between arrivals i/2 and i/2 + 1. For
    // example, step 7 is the 250 ms pause between the Ctrl release and the second Ctrl press. Each
    // recorded delay must be within 10 ms of the measured gap.
    for (std::size_t i = 1; i < steps.size(); i += 2) {
        int ms = -1;
        ASSERT_EQ(std::sscanf(steps[i].c_str(), "[%d ms]", &ms), 1) << steps[i];
        const auto gap =
            std::chrono::duration_cast<milliseconds>(arrivedAt[i / 2 + 1] - arrivedAt[i / 2]).count();
        EXPECT_NEAR(ms, gap, 10) << steps[i];
        delays.push_back(ms);
    }

    // Play-while-held is chosen, then Confirm stores the macro on the edited slot and writes the
    // catalogues to the state.
    click(*editor, pointOf(km::kPlayHeld));
    click(*editor, pointOf(km::kConfirm));
    QTemporaryDir dir;
    const auto path = std::filesystem::path(dir.path().toStdString()) / "macro.prf";
    // The profile is exported and read back into a fresh state with its own key tables, so only
    // what the file holds reaches the checks.
    ASSERT_TRUE(tovik::exportProfile(state, path).ok());
    tovik::AppState reread;
    reread.buildKeyTables();
    ASSERT_TRUE(tovik::importProfile(reread, path).ok());
    const int slot = tovik::AppState::slotIndex(48, 0);
    EXPECT_EQ(reread.modes[slot], static_cast<int32_t>(tovik::AssignKind::Macro));
    // The steps come back whole, delays included.
    EXPECT_EQ(reread.comboKeys[slot].items(), steps);
    EXPECT_EQ(reread.comboKeys[slot].PlayMode, 1);
    EXPECT_FALSE(reread.comboKeys[slot].IsAutoInterval);

    // Written to the keyboard: one packet with play mode 1 as its type, the delay flag, and the codes
    // with their delays between them.
    std::string error;
    // Points the device layer at a virtual keyboard, so the packets written can be read back with
    // keyRecords.
    ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
    auto keyboard = CurrentVirtualKeyboard();
    CLumarHWI device;
    ASSERT_TRUE(device.__createDev());
    reread.device = &device;
    ASSERT_TRUE(tovik::writeKeyboardKeys(reread, nullptr));
    const auto records = keyboard->keyRecords(47);
    // The records are read and the device closed before the selection goes back to hidapi; the
    // checks below use only the records taken.
    device.__closeDev();
    SelectHidapi();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    const int ctrl = reread.valueForLabel("Left CONTROL");
    const int c = reread.valueForLabel("C");
    const int v = reread.valueForLabel("V");
    // Played while held it has no count, and with recorded delays no interval.
    std::vector<int> expected{0x00, 0xF0, 1, 48, 3, 0, 1, 0, 0, 0, 29};
    // Ctrl, C, C, Ctrl, Ctrl, V, V, Ctrl: the key steps in order, each as its keyboard value.
    const int codes[] = {ctrl, c, c, ctrl, ctrl, v, v, ctrl};
    for (std::size_t i = 0; i < 8; ++i) {
        expected.push_back(codes[i]);
        // After each code but the last come 0xC8 and the recorded delay as high byte then low
        // byte. For example, 250 ms gives 0, 250 and 300 ms gives 1, 44.
        if (i < 7) expected.insert(expected.end(), {0xC8, delays[i] >> 8, delays[i] & 0xff});
    }
    // Only the first expected.size() values of the record are compared; anything after them is not
    // checked.
    EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

// Counts the key events of a held key's repeats that reach a window.
struct RepeatCounter : QObject {
    // Counts each auto-repeated KeyPress that reaches the filtered object; returning false lets
    // the event go on to its target.
    int repeats = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat()) ++repeats;
        return false;
    }
};

// Each test starts on the macro page with a macro capture running into a catalogue holding the
// single entry "m".
class MacroOnX : public KeyCaptureOnX {
protected:
    void SetUp() override {
        KeyCaptureOnX::SetUp();
        // A skip in the base SetUp returns only from that function, so this one checks for it and
        // stops before opening the editor.
        if (IsSkipped()) return;
        auto& state = CLumarApp::instance()->state();
        state.predefinedMacros = tovik::ViewList();
        state.predefinedMacros.SizeOfView = 7;
        state.predefinedMacros.setItem(0, "m");
        open();
        click(*editor, pointOf(91));
        click(*editor, pointOf(km::kRecordMacro));
        ASSERT_EQ(editor->capture(), Capture::Macro);
    }
    void TearDown() override {
        // Auto-repeat is set back off before the base tear-down, so a test that turned it on does
        // not pass it to the next.
        other.setAutoRepeat(false);
        KeyCaptureOnX::TearDown();
    }
    bool waitForSteps(std::size_t n) {
        return spinUntil([&] { return editor->macroPage().macros().content().size() >= n; },
                         std::chrono::milliseconds(3000));
    }
    // Keeps only the key steps: delay steps are recognised by their opening '[' and dropped.
    std::vector<std::string> keySteps() const {
        std::vector<std::string> keys;
        for (const auto& step : editor->macroPage().macros().content().items()) {
            if (step.front() != '[') keys.push_back(step);
        }
        return keys;
    }
};

TEST_F(MacroOnX, KeypadEnterIsReleasedAsTheKeyThatWasPressed) {
    // A tap gives three steps: press, delay, release.
    other.tap(XClient::KeypadEnter);
    ASSERT_TRUE(waitForSteps(3));
    click(*editor, {300, 240});
    EXPECT_EQ(keySteps(), (std::vector<std::string>{"(Enter)  ↓↓", "(Enter)  ↑↑"}));
    // Both steps are the keypad Enter's code for the keyboard, not the main Enter's.
    auto& state = CLumarApp::instance()->state();
    const auto steps = editor->macroPage().macros().content().items();
    // Both labels map to codeToHw[269], the keypad Enter's value, so the release is not taken as
    // the main Enter.
    EXPECT_EQ(state.valueForLabel(steps.front()), state.codeToHw[269]);
    EXPECT_EQ(state.valueForLabel(steps.back()), state.codeToHw[269]);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MacroOnX, AHeldKeyIsRecordedWithTheTimeItWasHeld) {
    using std::chrono::milliseconds;
    // The counter on the editor shows that repeats reach it; the step count below then shows they
    // add no steps.
    RepeatCounter counter;
    editor->installEventFilter(&counter);
    other.setAutoRepeat(true, 200, 30);
    // Times are taken as the editor records the press and the release (see the macro test above).
    other.send(XClient::A, true);
    ASSERT_TRUE(waitForSteps(1));
    const auto pressed = std::chrono::steady_clock::now();
    // A is held for 1200 ms while the server repeats it.
    spinUntil([&] { return std::chrono::steady_clock::now() - pressed >= milliseconds(1200); },
              milliseconds(5000));
    other.send(XClient::A, false);
    ASSERT_TRUE(waitForSteps(3));
    const auto released = std::chrono::steady_clock::now();
    // The condition never holds, so this only runs the event loop for 100 ms.
    spinUntil([&] { return false; }, milliseconds(100)); // no late repeat comes after the release
    click(*editor, {300, 240});
    // More than ten repeats arrived, yet the list holds only press, delay and release.
    EXPECT_GT(counter.repeats, 10); // the server repeated the held key
    const auto steps = editor->macroPage().macros().content().items();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], "A  ↓↓");
    EXPECT_EQ(steps[2], "A  ↑↑");
    int ms = -1;
    ASSERT_EQ(std::sscanf(steps[1].c_str(), "[%d ms]", &ms), 1) << steps[1];
    // The delay is the time held: within 15 ms of the time from the press being recorded to the
    // release being recorded.
    EXPECT_NEAR(ms, std::chrono::duration_cast<milliseconds>(released - pressed).count(), 15);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MacroOnX, KeysTheKeyboardCannotSendAreLeftOutAndSaidOnceInTheTitle) {
    other.tap(XClient::A);
    ASSERT_TRUE(waitForSteps(3));
    // The two VolumeMute taps give no steps. B then adds a delay, its press, a delay and its
    // release, so A's three steps grow to seven.
    other.tap(XClient::VolumeMute);
    other.tap(XClient::VolumeMute);
    other.tap(XClient::B);
    ASSERT_TRUE(waitForSteps(7));
    EXPECT_EQ(editor->capture(), Capture::Macro); // the capture goes on
    // While a macro capture runs, the notice goes to the title rather than to the message service.
    EXPECT_EQ(editor->titleText(), QString::fromUtf8("这个键不能设置到键盘上。"));
    EXPECT_TRUE(messages.empty()); // no box in the middle of the capture
    click(*editor, {300, 240});
    EXPECT_EQ(keySteps(), (std::vector<std::string>{"A  ↓↓", "A  ↑↑", "B  ↓↓", "B  ↑↑"}));

    // The emulation page leaves them out too.
    auto& state = CLumarApp::instance()->state();
    // The slot becomes an emulation of X, so the next editor opens on the emulation page.
    const int slot = tovik::AppState::slotIndex(48, 0);
    state.modes[slot] = static_cast<int32_t>(tovik::AssignKind::Emulation);
    state.comboKeys[slot].clear();
    state.comboKeys[slot].append("X");
    // open() replaces the editor, destroying the first one after its capture has ended.
    open();
    ASSERT_EQ(editor->shownPage(), Page::Emulation);
    click(*editor, pointOf(km::kRecordEmu));
    ASSERT_EQ(editor->capture(), Capture::Emu);
    for (XClient::Key key : {XClient::A, XClient::VolumeMute, XClient::B})
        other.tap(key);
    // Two items mean A and B have been recorded; the extra 50 ms lets any late item show before
    // the checks.
    EXPECT_TRUE(spinUntil([&] { return editor->emulationPage().emus().content().size() >= 2; },
                          std::chrono::milliseconds(3000)));
    spinUntil([&] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(editor->titleText(), QString::fromUtf8("这个键不能设置到键盘上。"));
    click(*editor, {300, 240});
    // Emulation items are plain key names without press or release marks, and VolumeMute is left
    // out here too.
    EXPECT_EQ(editor->emulationPage().emus().content().items(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(KeyCaptureOnX, SingleKeyCaptureGoesOnAfterTheNoticeOfAKeyTheKeyboardCannotSend) {
    open();
    // The notice is a real message box, closed by its OK button a moment later as a user would.
    editor->services.message = [this](QWidget* parent, const QString& text) {
        messages.push_back(text);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tovik"), text, QMessageBox::Ok, parent);
        // The box is the timer's context object, so the click is dropped if the box is gone first.
        QTimer::singleShot(150, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
        box.exec();
    };
    click(*editor, pointOf(km::kRecordSingle));
    ASSERT_EQ(editor->capture(), Capture::Single);
    other.tap(XClient::A);
    ASSERT_TRUE(
        spinUntil([&] { return editor->singleComboPage().code() == 'A'; }, std::chrono::milliseconds(3000)));
    other.tap(XClient::VolumeMute);
    ASSERT_TRUE(spinUntil([&] { return !messages.empty(); }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(messages[0], QString::fromUtf8("这个键不能设置到键盘上。"));
    // After the box has closed, the capture is still Single, and the Z that follows is taken.
    EXPECT_EQ(editor->capture(), Capture::Single);
    EXPECT_EQ(editor->singleComboPage().code(), 'A'); // the choice made before stays
    other.tap(XClient::Z);
    EXPECT_TRUE(
        spinUntil([&] { return editor->singleComboPage().code() == 'Z'; }, std::chrono::milliseconds(3000)));
    click(*editor, {300, 240});
    EXPECT_EQ(editor->capture(), Capture::None);
}

TEST_F(KeyCaptureOnX, RecordOnAnEmptyCatalogueRecordsIntoANewlyNamedEntry) {
    auto& state = CLumarApp::instance()->state();
    state.predefinedCombos = tovik::ViewList();
    state.predefinedMacros = tovik::ViewList();
    state.predefinedEmus = tovik::ViewList();
    const int slot = tovik::AppState::slotIndex(48, 0);
    // An emulation on the slot makes the editor open on the emulation page.
    state.modes[slot] = static_cast<int32_t>(tovik::AssignKind::Emulation);
    state.comboKeys[slot].clear();
    state.comboKeys[slot].append("X");
    open();
    click(*editor, pointOf(km::kDeleteEmu)); // the entry the key's emulation brought
    ASSERT_TRUE(editor->emulationPage().emus().catalogue().empty());
    // tab is the tab to click, or 0 to stay on the current page. catalogue reads that page's
    // catalogue. name is the entry name proposed when recording starts on an empty catalogue.
    // recorded is how many steps one tap gives.
    struct Case {
        int tab; // 0: the page the editor is on
        std::vector<int> clicks;
        const tovik::ViewList& (*catalogue)(const CLumarDialogKeyMapSettings&);
        const char* name;
        std::size_t recorded;
    };
    // One tap gives one item in an emulation or a combination, but three in a macro: press, delay,
    // release.
    const Case cases[] = {
        {0,
         {km::kRecordEmu},
         [](const CLumarDialogKeyMapSettings& e) -> const tovik::ViewList& {
             return e.emulationPage().emus().catalogue();
         },
         "模拟击键1",
         1},
        {90,
         {km::kComboRadio, km::kRecordCombo},
         [](const CLumarDialogKeyMapSettings& e) -> const tovik::ViewList& {
             return e.singleComboPage().combos().catalogue();
         },
         "组合键1",
         1},
        {91,
         {km::kRecordMacro},
         [](const CLumarDialogKeyMapSettings& e) -> const tovik::ViewList& {
             return e.macroPage().macros().catalogue();
         },
         "宏定义1",
         3},
    };
    for (const auto& c : cases) {
        if (c.tab) click(*editor, pointOf(c.tab));
        for (int id : c.clicks)
            click(*editor, pointOf(id));
        ASSERT_NE(editor->capture(), Capture::None) << c.name;
        other.tap(XClient::A);
        const auto& catalogue = c.catalogue(*editor);
        // 'A' + 512 is A's release, by the same release bit as the keypad Enter's code above, so
        // the whole tap has been handled.
        EXPECT_TRUE(spinUntil([&] { return editor->captureSession().lastCode() == 'A' + 512; },
                              std::chrono::milliseconds(3000)))
            << c.name;
        click(*editor, {300, 240});
        ASSERT_EQ(catalogue.size(), 1u) << c.name;
        EXPECT_EQ(catalogue.itemText(0), c.name);
        EXPECT_EQ(catalogue.childAt(0).size(), c.recorded) << c.name;
    }
    // Confirm writes all three catalogues to the state, not only the one of the page shown.
    click(*editor, pointOf(km::kConfirm));
    EXPECT_EQ(state.predefinedMacros.itemText(0), "宏定义1");
    EXPECT_EQ(state.predefinedEmus.itemText(0), "模拟击键1");
    EXPECT_EQ(state.predefinedCombos.itemText(0), "组合键1");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The real input path needs an X server; without one every test skips and says so.
    gHaveX = XClient::serverWithXTest();
    // The platform plugin is read when the application is constructed, so it is set before
    // CLumarApp. Without X the offscreen plugin lets the application start so that each test can
    // skip.
    qputenv("QT_QPA_PLATFORM", gHaveX ? "xcb" : "offscreen");
    CLumarApp app(argc, argv);
    // Closing an editor, the last window, then does not quit the application between tests.
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
