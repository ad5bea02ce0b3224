// The program as a native Wayland client of a headless compositor (run by with-weston.sh): its windows
// map frameless and colour-keyed, dialogs open as children of the main window, a key write reaches the
// virtual keyboard through the progress window, and Qt's dialogs speak the interface language.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "device_ops/DeviceGuard.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;

namespace {

// Every test uses this one application's state, device and pictures.
CLumarApp& app() {
    return *CLumarApp::instance();
}

// A picture of the whole compositor output in $TOVIK_WAYLAND_SHOTS, to look at; nothing without it.
void screenshot(const QString& name) {
    // Without TOVIK_WAYLAND_SHOTS no picture is taken, and the test goes on.
    const QString folder = qEnvironmentVariable("TOVIK_WAYLAND_SHOTS");
    if (folder.isEmpty()) return;
    QTest::qWait(400); // the compositor shows the last frame
    QProcess shooter;
    shooter.setWorkingDirectory(folder);
    // The screenshooter is a Wayland client of the compositor, also when the program runs on XWayland.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the screenshooter at the compositor socket named by TOVIK_WESTON_SOCKET.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), qEnvironmentVariable("TOVIK_WESTON_SOCKET"));
    shooter.setProcessEnvironment(env);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // Allows up to 10 s; a screenshooter that hangs fails the test.
    ASSERT_TRUE(shooter.waitForFinished(10000)) << "weston-screenshooter did not finish";
    // It names its file by the time of day.
    QDir dir(folder);
    // Renames each matching file to the given name, first removing a picture of that name left by
    // an earlier run.
    for (const QString& file : dir.entryList({QStringLiteral("wayland-screenshot*.png")})) {
        dir.remove(name + QStringLiteral(".png"));
        dir.rename(file, name + QStringLiteral(".png"));
    }
}

// True when the dialog has a native window whose transient parent is the owner's window, so the
// compositor maps it as the owner's child.
bool childOf(QWidget& dialog, QWidget& owner) {
    return dialog.windowHandle() && dialog.windowHandle()->transientParent() == owner.windowHandle();
}

class WaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected platform is wayland unless TOVIK_EXPECT_PLATFORM names another one.
        const QString expected = qEnvironmentVariable("TOVIK_EXPECT_PLATFORM", QStringLiteral("wayland"));
        ASSERT_EQ(QGuiApplication::platformName(), expected)
            << "Qt did not start on the expected platform: is qt6-wayland installed and the display "
               "reachable?";
        ASSERT_TRUE(loadTestBundle());
        // Closes any device a previous test left open before switching the backend to a fresh
        // virtual keyboard.
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard("", error)) << error;
        keyboard = CurrentVirtualKeyboard();
        app().state().buildKeyTables();
        app().followLanguage();
        app().state().device = &app().device();
        window = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        // Key transfers go through the real progress window, paced by `waits`, which a test may
        // replace before it starts a transfer.
        window->hooks.runTransfer = [this](CLumarDlg& owner, tovik::TransferMode mode) {
            return runProgressTransfer(&owner, app().state(), app(), mode, waits);
        };
        // initialise must succeed before show; the wait confirms that the compositor has exposed
        // the window.
        ASSERT_TRUE(window->initialise());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // The transfer worker is joined before the window it reports to is destroyed.
        tovik::DeviceGuard::joinWorker();
        window.reset();
        app().device().__closeDev();
        // The shared state must not keep pointing at the device this test closed.
        app().state().device = nullptr;
    }

    std::unique_ptr<CLumarDlg> window;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
    tovik::TransferWaits waits = kNoWaits;
};

TEST_F(WaylandDesktop, MainWindowMapsFramelessWithTheKeyColourTransparent) {
    EXPECT_TRUE(SkinWindow::isWaylandDesktop());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(mw::kSize.width, mw::kSize.height));
    // A Wayland mask only limits input: the corners must be transparent pixels as well.
    ASSERT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    // The mask leaves out the corner and the grabbed picture has alpha 0 there, so the corner
    // neither takes input nor shows.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    const QImage shown = window->grab().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    const QPoint middle(mw::kSize.width / 2, 110);
    EXPECT_TRUE(window->mask().contains(middle));
    // Inside the mask, the window shows its background picture unchanged.
    EXPECT_EQ(shown.pixel(middle), app().picture(mw::kBackgroundPicture).toImage().pixel(middle));
    screenshot(QStringLiteral("main-window"));
}

TEST_F(WaylandDesktop, AMoveTheCompositorRefusesIsToldNotDroppedSilently) {
    // Without a real pointer press the compositor has no input serial to move the window by.
    const QPoint version(20, 545); // the version text lies outside every control: the caption zone
    ASSERT_EQ(window->hoverHitTest(window->mapToGlobal(version)), SkinWindow::Zone::Caption);
    const QPoint before = window->pos();
    // The press and drag ask for a move. Without a real pointer serial it is refused, so the
    // window shows the refusal as a tooltip and keeps its position.
    mousePress(*window, version);
    mouseMove(*window, version + QPoint(40, 30), Qt::LeftButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), window->movedRefusedText());
    mouseRelease(*window, version + QPoint(40, 30));
    EXPECT_EQ(window->pos(), before);
    // Hides the tooltip so it does not carry over into later tests.
    QToolTip::hideText();
}

TEST_F(WaylandDesktop, KeyWriteRunsBehindTheProgressWindowAndReachesTheVirtualKeyboard) {
    // Key 33 on layer 0 gets mode 1 and hardware code 4, values that appear in key 33's written
    // report below.
    app().state().modes[tovik::AppState::slotIndex(33, 0)] = 1;
    app().state().hwCodes[tovik::AppState::slotIndex(33, 0)] = 4;
    keyboard->setReportLog(true);
    // The worker waits at its last pause until the progress window has been seen on the compositor.
    Gate gate;
    waits = gate.waits();
    bool progressShownAsChild = false;
    // Runs when the progress window appears: it records whether the compositor exposed it as the
    // main window's child, then opens the gate so the worker can finish.
    ProgressWatcher watcher([&](CLumarDialogProgress& progress) {
        progressShownAsChild = QTest::qWaitForWindowExposed(&progress) && childOf(progress, *window);
        screenshot(QStringLiteral("progress-window"));
        gate.open();
    });

    window->dispatchCommand(mw::kWriteKeys);

    EXPECT_EQ(watcher.seen, 1);
    EXPECT_TRUE(progressShownAsChild);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    std::vector<VirtualReport> sent;
    // Keeps, in order, only the reports the program wrote; the one at index 33 is checked below.
    for (const auto& r : keyboard->reportLog()) {
        if (r.written) sent.push_back(r);
    }
    ASSERT_EQ(sent.size(), 170u);
    const std::vector<uint8_t> key33(sent[33].bytes.begin(), sent[33].bytes.begin() + 9);
    EXPECT_EQ(key33, (std::vector<uint8_t>{0x00, 0x00, 0xF0, 0x01, 33, 0x00, 0x01, 0x04, 0x00}));
}

TEST_F(WaylandDesktop, MessageBoxOpensOverTheMainWindowInTheInterfaceLanguage) {
    const auto boxText = [this] {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tovik"),
                        window->language() == "en-US"
                            ? QStringLiteral("Cannot read the profile: the file is not well-formed XML")
                            : QStringLiteral("无法读取配置文件：文件不是有效的 XML"),
                        QMessageBox::Ok | QMessageBox::Cancel, window.get());
        box.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_TRUE(childOf(box, *window));
        // The file name carries the language, so the pictures of both boxes are kept.
        screenshot(QStringLiteral("message-box-") + QString::fromStdString(window->language()));
        const QString text =
            box.button(QMessageBox::Ok)->text() + u'|' + box.button(QMessageBox::Cancel)->text();
        box.close();
        return text;
    };
    EXPECT_EQ(boxText(), QStringLiteral("确定|取消"));
    // Language toggles between the two languages; the second toggle returns the state to zh-CN for
    // later tests.
    window->dispatchCommand(mw::kLanguage);
    EXPECT_EQ(boxText(), QStringLiteral("OK|Cancel"));
    window->dispatchCommand(mw::kLanguage);
    EXPECT_EQ(app().state().language, "zh-CN");
}

TEST_F(WaylandDesktop, BacklightEditorAndFirmwareDialogMapAsChildrenOfTheMainWindow) {
    ASSERT_EQ(app().state().deviceType, 1); // a keyboard with a backlight
    CLumarDialogBkLightSettings backlight(app().state(), app(), window.get());
    backlight.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backlight));
    EXPECT_TRUE(childOf(backlight, *window));
    EXPECT_EQ(backlight.size(), backlight.backgroundPicture().size());
    // The corner check holds only on a Wayland desktop and is skipped under any other expected
    // platform.
    if (SkinWindow::isWaylandDesktop()) {
        EXPECT_EQ(qAlpha(backlight.grab().toImage().pixel(0, 0)), 0);
    }
    screenshot(QStringLiteral("backlight-editor"));
    backlight.hide();

    CLumarDialogFirmwareUpdate firmware(app().state(), app().device(), app(), window.get());
    firmware.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&firmware));
    EXPECT_TRUE(childOf(firmware, *window));
    EXPECT_EQ(firmware.size(), firmware.backgroundPicture().size());
    screenshot(QStringLiteral("firmware-dialog"));
    firmware.hide();
}

TEST_F(WaylandDesktop, KeyEditorOpensOverTheMainWindowOnTheClickedKey) {
    // The editor opens on key 33.
    app().state().currentKeyId = 33;
    CLumarDialogKeyMapSettings editor(app().state(), app().device(), app(), window.get());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(childOf(editor, *window));
    EXPECT_EQ(editor.size(), editor.backgroundPicture().size());
    if (SkinWindow::isWaylandDesktop()) {
        EXPECT_EQ(qAlpha(editor.grab().toImage().pixel(0, 0)), 0);
    }
    screenshot(QStringLiteral("key-editor"));
    editor.hide();
}

TEST_F(WaylandDesktop, MinimiseKeepsTheWindowReachableWhenTheDesktopHasNoTray) {
    // Read before minimising, because the expected outcome depends on whether the desktop offers a
    // tray.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    window->dispatchCommand(mw::kMinimise);
    // Gives the hide or the minimise time to take effect before the checks.
    QTest::qWait(100);
    // Hidden only behind a tray icon; without a tray the window stays mapped, minimised.
    EXPECT_EQ(window->isVisible(), !tray);
    EXPECT_EQ(window->trayIcon()->isVisible(), tray);
}

} // namespace
