/*
 * Drives the backlight editor dialog on a virtual keyboard by simulated mouse clicks, and checks
 * its edits in three places: the dialog's own colour table and marks, the painted frame pixels,
 * and the shared model in the app state. The fixture replaces the dialog's message, colour chooser
 * and transfer services with recorders. Queued answers feed the chooser, and each chooser call
 * logs its starting colour. Each test calls open() first, which selects a fresh virtual keyboard
 * and builds the editor. reopen() builds a new editor on the same keyboard to show what the model
 * kept.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "device_ops/DeviceGuard.h"
#include "progress/LumarDialogProgress.h"
#include "shell/LumarApp.h"
#include "skin/BacklightLayout.h"
#include "tests/support/WindowTestSupport.h"

namespace bl = tovik::layout::backlight;
using tovik::BacklightArea;

namespace {

// The transfer tests compare the recorded message text with these strings exactly, so their
// wording must match what the dialog reports.
const QString kFailedZh = QString::fromUtf8("操作失败，请检查键盘连接！");
const QString kFailedEn = QStringLiteral("Transfer failed. Please check the keyboard connection!");
const QString kBusyZh = QString::fromUtf8("键盘正忙，请稍候再试。");

QPoint centre(const tovik::layout::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// Key numbers start at 1 and the layout table starts at 0, so key 7 reads entry 6.
QPoint keyPoint(int keyIndex) {
    return centre(bl::keys()[static_cast<std::size_t>(keyIndex - 1)]);
}
// A pixel of the colour frame: just left of the key.
QPoint framePoint(int keyIndex) {
    const auto& r = bl::keys()[static_cast<std::size_t>(keyIndex - 1)];
    // One pixel left of the key's left edge and ten below its top: a key at left 100, top 40 is
    // sampled at (99, 50).
    return {r.left - 1, r.top + 10};
}
// Skips labels that share the id and returns the centre of the clickable control; an id with no
// such control gives QPoint(0, 0).
QPoint commandPoint(int id) {
    for (const auto& c : bl::controls()) {
        if (c.id == id && !c.isLabel) return centre(c.rect);
    }
    return {};
}
// The title is found as the label carrying the close control's id; the discard test clicks it as a
// third way of rejecting the dialog.
QPoint titlePoint() {
    for (const auto& c : bl::controls()) {
        if (c.id == bl::kClose && c.isLabel) return centre(c.rect);
    }
    return {};
}

void doubleClick(QWidget& w, QPoint local) {
    // As the platform delivers it: press, release, press, double click, release.
    const QPointF global = w.mapToGlobal(QPointF(local));
    // Each event names the left button as the one that changed, while the buttons argument gives
    // what is still held: left on press and double click, none after release.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    };
    mouseMove(w, local);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

class BacklightEditor : public ::testing::Test {
protected:
    // The model lives in the app singleton and outlives each test, so colours, marks and language
    // are reset here. A test that seeds the model does so after SetUp and before open().
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        state().areas.fill(BacklightArea{});
        state().areaSelected.fill(false);
        state().language = "zh-CN";
    }

    // The worker is joined before the editor and device are torn down, and the language is put
    // back because some tests switch it.
    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        editor.reset();
        app().device().__closeDev();
        state().language = "zh-CN";
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    // The failure tests pass keyboard option strings here. Closing first lets a test open again
    // inside a loop, and the report log is turned on so tests can inspect what the keyboard
    // received.
    void open(const char* options = "") {
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        ASSERT_TRUE(app().device().__createDev());
        state().device = &app().device();
        keyboard = CurrentVirtualKeyboard();
        ASSERT_TRUE(keyboard);
        keyboard->setReportLog(true);
        reopen();
    }

    // A new editor on the same keyboard and model.
    void reopen() {
        editor = std::make_unique<CLumarDialogBkLightSettings>(state(), app());
        // Messages are recorded instead of shown, so a test can compare them after the click
        // returns.
        editor->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        // An empty queue and a queued nullopt both act as a cancelled chooser.
        editor->services.chooseColor = [this](QWidget*, const QColor& initial) -> std::optional<QColor> {
            initials.push_back(initial);
            if (answers.empty()) return std::nullopt;
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // A real progress transfer with the wait after a backlight transfer cut to zero, so the
        // tests do not sleep.
        editor->services.runTransfer = [](QWidget* parent, tovik::TransferMode mode) {
            tovik::TransferWaits waits;
            waits.afterLightTransfer = std::chrono::milliseconds(0);
            return runProgressTransfer(parent, state(), app(), mode, waits);
        };
        editor->show();
    }

    // Key controls are numbered from 100, so key 7 is control 106.
    bool marked(int keyIndex) { return editor->control(99 + keyIndex).selected; }
    // Unlike keyPoint, this indexes the table by the key number itself, so entry 0 exists and key
    // 84 is entry 84.
    BacklightArea colour(int keyIndex) const {
        return editor->colorTable()[static_cast<std::size_t>(keyIndex)];
    }
    // Grabs the whole dialog on each call, so the pixel shows the latest painting.
    QRgb framePixel(int keyIndex) { return editor->grab().toImage().pixel(framePoint(keyIndex)); }
    // Counts only log entries flagged as written; a read's log holds more entries than this.
    std::size_t writtenReports() const {
        std::size_t n = 0;
        for (const auto& r : keyboard->reportLog())
            n += r.written ? 1 : 0;
        return n;
    }

    std::unique_ptr<CLumarDialogBkLightSettings> editor;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
    std::deque<std::optional<QColor>> answers;
    std::vector<QColor> initials;
};

TEST_F(BacklightEditor, ClickingAKeyTwiceMarksAndUnmarksIt) {
    open();
    click(*editor, keyPoint(7));
    EXPECT_TRUE(marked(7));
    EXPECT_TRUE(state().areaSelected[7]);
    click(*editor, keyPoint(7));
    EXPECT_FALSE(marked(7));
    EXPECT_FALSE(state().areaSelected[7]);
}

// Keys 2, 5 and 84 are marked, and one chooser answer colours all three. The chooser opens on
// black, and every mark from 0 to 84 is cleared afterwards. Key 6, next to key 5, stays black.
TEST_F(BacklightEditor, ColorSetColoursEveryMarkedKeyAndUnmarksThem) {
    open();
    for (int key : {2, 5, 84})
        click(*editor, keyPoint(key));
    answers.push_back(QColor(255, 0, 0));
    click(*editor, commandPoint(bl::kColorSet));
    ASSERT_EQ(initials.size(), 1u);
    EXPECT_EQ(initials[0], QColor(0, 0, 0));
    for (int key = 0; key <= 84; ++key) {
        const bool wasMarked = key == 2 || key == 5 || key == 84;
        EXPECT_EQ(colour(key), (wasMarked ? BacklightArea{255, 0, 0} : BacklightArea{})) << key;
        EXPECT_FALSE(state().areaSelected[static_cast<std::size_t>(key)]) << key;
    }
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(marked(84));
    EXPECT_EQ(framePixel(5), qRgb(255, 0, 0));
    EXPECT_EQ(framePixel(6), qRgb(0, 0, 0));
    EXPECT_TRUE(state().areas[5] == BacklightArea{}); // nothing reaches the model before Confirm
}

// A nullopt answer is a cancel: the mark on key 3 stays and its colour stays the default.
TEST_F(BacklightEditor, ACancelledColorSetKeepsTheMarks) {
    open();
    click(*editor, keyPoint(3));
    answers.push_back(std::nullopt);
    click(*editor, commandPoint(bl::kColorSet));
    EXPECT_TRUE(marked(3));
    EXPECT_TRUE(state().areaSelected[3]);
    EXPECT_EQ(colour(3), BacklightArea{});
}

// A mark set in the model before the editor opens is dropped on open, so the later Color Set has
// no key to colour.
TEST_F(BacklightEditor, MarksLeftFromAnEarlierOpeningAreCleared) {
    state().areaSelected[9] = true;
    open();
    EXPECT_FALSE(state().areaSelected[9]);
    answers.push_back(QColor(0, 255, 0));
    click(*editor, commandPoint(bl::kColorSet));
    // No key looks marked, so none is coloured.
    EXPECT_EQ(colour(9), BacklightArea{});
}

// Set All colours every table entry. Default puts them all back to the default area without
// calling the chooser, so initials still holds one entry.
TEST_F(BacklightEditor, SetAllAndDefaultChangeEveryFrame) {
    open();
    answers.push_back(QColor(10, 20, 30));
    click(*editor, commandPoint(bl::kSetAll));
    EXPECT_EQ(initials.at(0), QColor(0, 0, 0));
    EXPECT_TRUE(
        std::all_of(editor->colorTable().begin(), editor->colorTable().end(), [](const BacklightArea& a) {
            return a == BacklightArea{10, 20, 30};
        }));
    for (int key : {1, 42, 84})
        EXPECT_EQ(framePixel(key), qRgb(10, 20, 30)) << key;

    click(*editor, commandPoint(bl::kDefault));
    EXPECT_TRUE(std::all_of(editor->colorTable().begin(), editor->colorTable().end(),
                            [](const BacklightArea& a) { return a == BacklightArea{}; }));
    EXPECT_EQ(framePixel(42), qRgb(0, 0, 0));
    EXPECT_TRUE(initials.size() == 1u); // Default asks for no colour
}

// Confirm accepts and copies the table into the model but sends nothing. The editor built by
// reopen() then reads (1, 2, 3) back from the model.
TEST_F(BacklightEditor, ConfirmKeepsTheEditsWithoutSendingThem) {
    open();
    answers.push_back(QColor(1, 2, 3));
    click(*editor, commandPoint(bl::kSetAll));
    click(*editor, commandPoint(bl::kConfirm));
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(state().areas[84], (BacklightArea{1, 2, 3}));
    EXPECT_EQ(writtenReports(), 0u);
    reopen();
    EXPECT_EQ(colour(84), (BacklightArea{1, 2, 3}));
    EXPECT_EQ(framePixel(84), qRgb(1, 2, 3));
}

// Each of the three ways runs on a freshly opened keyboard and editor. Each must reject the
// dialog, hide it and leave key 1 in the model at the default.
TEST_F(BacklightEditor, CancelCloseAndTheTitleDiscardTheEdits) {
    const std::vector<std::pair<const char*, QPoint>> ways{
        {"cancel", commandPoint(bl::kCancel)}, {"close", commandPoint(bl::kClose)}, {"title", titlePoint()}};
    for (const auto& [name, point] : ways) {
        SCOPED_TRACE(name);
        open();
        answers.push_back(QColor(9, 9, 9));
        click(*editor, commandPoint(bl::kSetAll));
        click(*editor, point);
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(state().areas[1], BacklightArea{});
    }
}

// The keyboard's 252 light bytes are set to 0..251, three per key, so key 1 reads (0, 1, 2) and
// key 84 reads (249, 250, 251).
TEST_F(BacklightEditor, ReadReplacesTheColoursWhenTheTransferEnds) {
    open();
    std::array<uint8_t, 252> light{};
    for (std::size_t i = 0; i < light.size(); ++i)
        light[i] = static_cast<uint8_t>(i);
    keyboard->setLightArea(light);
    click(*editor, commandPoint(bl::kRead));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    EXPECT_EQ(colour(1), (BacklightArea{0, 1, 2}));
    EXPECT_EQ(colour(84), (BacklightArea{249, 250, 251}));
    EXPECT_EQ(framePixel(84), qRgb(249, 250, 251));
    // The read request, then nothing else written.
    const auto log = keyboard->reportLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(log[0].written);
    EXPECT_EQ(log[0].bytes[2], 0xe2);
    EXPECT_EQ(writtenReports(), 1u);
}

// The language is switched after open and before Read, so the failure text follows the model's
// language at the time of the transfer. Key 30 keeps its Set All colour.
TEST_F(BacklightEditor, AFailedReadKeepsTheColoursAndSaysSo) {
    for (const char* language : {"zh-CN", "en-US"}) {
        SCOPED_TRACE(language);
        messages.clear();
        open("no-reply-after=0");
        state().language = language;
        answers.push_back(QColor(7, 7, 7));
        click(*editor, commandPoint(bl::kSetAll));
        click(*editor, commandPoint(bl::kRead));
        EXPECT_EQ(messages, std::vector<QString>{std::string(language) == "zh-CN" ? kFailedZh : kFailedEn});
        EXPECT_EQ(colour(30), (BacklightArea{7, 7, 7}));
    }
}

// Every key gets (0x11, 0x22, 0x33), then key 84 alone is recoloured. The keyboard's light bytes
// show key 1 in bytes 0..2 and key 84 in bytes 249..251.
TEST_F(BacklightEditor, WriteSendsTheEditedColours) {
    open();
    answers.push_back(QColor(0x11, 0x22, 0x33));
    click(*editor, commandPoint(bl::kSetAll));
    click(*editor, keyPoint(84));
    answers.push_back(QColor(0xaa, 0xbb, 0xcc));
    click(*editor, commandPoint(bl::kColorSet));
    click(*editor, commandPoint(bl::kWrite));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    EXPECT_EQ(state().areas[1], (BacklightArea{0x11, 0x22, 0x33}));
    const auto light = keyboard->lightArea();
    EXPECT_EQ(light[0], 0x11);
    EXPECT_EQ(light[2], 0x33);
    EXPECT_EQ(light[249], 0xaa);
    EXPECT_EQ(light[251], 0xcc);
    // Begin, five slices of 61, 61, 61, 61 and 8 bytes, end.
    const auto log = keyboard->reportLog();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].bytes[2], 0xe1);
    // 252 bytes split as 4 × 61 + 8; the fourth byte of each slice report holds that slice's
    // length.
    const int slices[] = {61, 61, 61, 61, 8};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log[static_cast<std::size_t>(1 + i)].bytes[2], 0xe0);
        EXPECT_EQ(log[static_cast<std::size_t>(1 + i)].bytes[3], slices[i]);
    }
    // Every byte after the first in the last report must be the same end marker.
    EXPECT_TRUE(
        std::all_of(log[6].bytes.begin() + 1, log[6].bytes.end(), [](uint8_t b) { return b == 0xe6; }));
}

// The write fails partway through, yet the model already holds the Set All colour, so the edits
// survive the error.
TEST_F(BacklightEditor, AFailedWriteSaysSoAndKeepsTheEditsInTheModel) {
    open("fail-write-after=2");
    answers.push_back(QColor(5, 6, 7));
    click(*editor, commandPoint(bl::kSetAll));
    click(*editor, commandPoint(bl::kWrite));
    EXPECT_EQ(messages, std::vector<QString>{kFailedZh});
    EXPECT_EQ(state().areas[10], (BacklightArea{5, 6, 7}));
}

// The test itself holds the device guard, so Read and Write are both refused with the busy text
// and nothing reaches the keyboard's log.
TEST_F(BacklightEditor, TransfersAreRefusedWhileTheKeyboardIsBusy) {
    open();
    ASSERT_TRUE(tovik::DeviceGuard::tryAcquire());
    click(*editor, commandPoint(bl::kRead));
    click(*editor, commandPoint(bl::kWrite));
    tovik::DeviceGuard::release();
    EXPECT_EQ(messages, (std::vector<QString>{kBusyZh, kBusyZh}));
    EXPECT_TRUE(keyboard->reportLog().empty());
}

// Key 20 is coloured in the model before open, so the chooser starts from (40, 50, 60). The double
// click then recolours that key alone.
TEST_F(BacklightEditor, DoubleClickColoursOneKeyFromItsColour) {
    state().areas[20] = {40, 50, 60};
    open();
    answers.push_back(QColor(200, 100, 0));
    doubleClick(*editor, keyPoint(20));
    ASSERT_EQ(initials.size(), 1u);
    EXPECT_EQ(initials[0], QColor(40, 50, 60));
    EXPECT_EQ(colour(20), (BacklightArea{200, 100, 0}));
    // The key ends unmarked, also after the release that ends the double click.
    EXPECT_FALSE(marked(20));
    EXPECT_FALSE(state().areaSelected[20]);
    // The frame is repainted with the chosen colour.
    EXPECT_EQ(framePixel(20), qRgb(200, 100, 0));
    // The next click marks it as usual.
    click(*editor, keyPoint(20));
    EXPECT_TRUE(marked(20));
}

// Key 4 is marked first. Double-clicking the Default button must not open the chooser, clear that
// mark or close the editor.
TEST_F(BacklightEditor, DoubleClickOnAButtonOpensNoChooser) {
    open();
    click(*editor, keyPoint(4));
    doubleClick(*editor, commandPoint(bl::kDefault));
    EXPECT_TRUE(initials.empty());
    EXPECT_TRUE(marked(4));
    EXPECT_TRUE(editor->isVisible());
}

} // namespace
