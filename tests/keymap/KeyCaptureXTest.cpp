// Key capture on a real X server (Xvfb): XTEST key events while a capture runs must come through the
// keyboard grab, the scan-code table and the capture hook as the right key codes, and reach no other
// X client.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "TovikHWI/Hook.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "shell/LumarApp.h"
#include "skin/KeyMapLayout.h"
#include "tests/keymap/XClient.h"
#include "tests/support/WindowTestSupport.h"

namespace km = tovik::layout::keymap;
using Capture = CLumarDialogKeyMapSettings::Capture;

namespace {

bool gHaveX = false;

QPoint pointOf(int id) {
    for (const auto& c : km::controls()) {
        if (c.id == id && !c.isLabel)
            return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    return {};
}

class KeyCaptureOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gHaveX) GTEST_SKIP() << "no X server could be started";
        ASSERT_TRUE(loadTestBundle());
        auto& state = CLumarApp::instance()->state();
        if (state.keyNames.empty()) state.buildKeyTables();
        state.deviceType = 1;
        state.resetToDefaults();
        state.currentKeyId = 48;
        state.currentLayer = 0;
        // One combination to record into.
        state.predefinedCombos.setItem(0, "keys");
        ASSERT_TRUE(other.ok());
    }
    void TearDown() override {
        editor.reset();
        UninstallHook();
    }

    void open() {
        auto* app = CLumarApp::instance();
        editor = std::make_unique<CLumarDialogKeyMapSettings>(app->state(), app->device(), *app);
        editor->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    void waitForItems(std::size_t n) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->comboContent().size() >= n; }, 3000)) << n;
    }

    XClient other;
    std::unique_ptr<CLumarDialogKeyMapSettings> editor;
    std::vector<QString> messages;
};

TEST_F(KeyCaptureOnX, RealKeysArriveThroughTheGrabAsTheirCodesAndReachNoOtherWindow) {
    open();
    // Without a capture the focused window of another program gets the keys.
    other.takeFocus();
    other.tap(XClient::B);
    EXPECT_EQ(other.keyPresses(), 1);

    click(*editor, pointOf(km::kComboRadio));
    click(*editor, pointOf(km::kRecordCombo));
    ASSERT_EQ(editor->capture(), Capture::Combo);
    ASSERT_TRUE(messages.empty());
    // The other program still has the focus: the grab takes the keys all the same.
    const XClient::Key keys[] = {XClient::A, XClient::LeftShift, XClient::RightShift, XClient::KeypadEnter};
    std::size_t n = 0;
    for (XClient::Key key : keys) {
        other.tap(key);
        waitForItems(++n);
    }
    EXPECT_EQ(editor->comboContent().items(),
              (std::vector<std::string>{"A", "Left SHIFT", "Right SHIFT", "(Enter)"}));
    EXPECT_EQ(editor->lastCode(), 525); // the keypad Enter's release came last, with the main Enter's code
    EXPECT_EQ(other.keyPresses(), 1);

    // A click ends the capture and gives the keyboard back.
    click(*editor, {300, 240});
    EXPECT_EQ(editor->capture(), Capture::None);
    QTest::qWait(50); // the released grab reaches the X server when the event loop runs
    other.takeFocus();
    other.tap(XClient::B);
    QTest::qWait(50);
    EXPECT_EQ(other.keyPresses(), 2);
    EXPECT_EQ(editor->comboContent().size(), 4u);
}

TEST_F(KeyCaptureOnX, NoCaptureStartsWhileAnotherProgramHoldsTheKeyboard) {
    open();
    ASSERT_TRUE(other.grabKeyboard());
    click(*editor, pointOf(km::kRecordSingle));
    EXPECT_EQ(editor->capture(), Capture::None);
    EXPECT_FALSE(IsHookInstalled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8("无法捕获按键：另一个程序正在占用键盘。"));
    other.ungrabKeyboard();
    click(*editor, pointOf(km::kRecordSingle));
    EXPECT_EQ(editor->capture(), Capture::Single);
    other.tap(XClient::Z);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->singleCode() == 'Z'; }, 3000));
    EXPECT_EQ(editor->singleCode(), 'Z');
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The real input path needs an X server; without one every test skips and says so.
    gHaveX = XClient::serverWithXTest();
    qputenv("QT_QPA_PLATFORM", gHaveX ? "xcb" : "offscreen");
    CLumarApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
