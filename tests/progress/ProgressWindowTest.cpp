#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "device_ops/DeviceGuard.h"
#include "device_ops/DeviceWorkflows.h"
#include "progress/LumarDialogProgress.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/MainWindowLayout.h"
#include "skin/MessageSink.h"
#include "skin/ProgressWindowLayout.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;
namespace pw = tovik::layout::progress_window;
using namespace std::chrono_literals;

namespace {

// Every message the progress windows receive, in order.
class MessageRecorder : public QObject {
public:
    MessageRecorder() { qApp->installEventFilter(this); }
    ~MessageRecorder() override { qApp->removeEventFilter(this); }
    std::vector<uintptr_t> progress;
    int done = 0;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == MessageEvent::eventType() && qobject_cast<CLumarDialogProgress*>(target)) {
            const auto* m = static_cast<MessageEvent*>(event);
            if (m->message == WM_TRANSFER_PROGRESS) progress.push_back(m->wParam);
            if (m->message == WM_TRANSFER_DONE) ++done;
        }
        return false;
    }
};

// The main window on the virtual keyboard, its transfers behind the progress window.
class Transfers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadTestBundle()); }

    void TearDown() override {
        // No worker may outlive the device it uses.
        tovik::DeviceGuard::joinWorker();
        window.reset();
        app().device().__closeDev();
        state().device = nullptr;
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    bool open(const char* options, const tovik::TransferWaits& waits = kNoWaits) {
        app().device().__closeDev();
        std::string error;
        EXPECT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        keyboard = CurrentVirtualKeyboard();
        state().buildKeyTables();
        state().device = &app().device();
        window = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        window->hooks.runTransfer = [waits](CLumarDlg& owner, tovik::TransferMode mode) {
            return runProgressTransfer(&owner, state(), app(), mode, waits);
        };
        if (!window->initialise()) return false;
        window->show();
        return true;
    }

    std::vector<VirtualReport> writtenReports() const {
        std::vector<VirtualReport> out;
        for (const auto& r : keyboard->reportLog()) {
            if (r.written) out.push_back(r);
        }
        return out;
    }

    bool shown(const char* text) const {
        return std::find(messages.begin(), messages.end(), QString::fromUtf8(text)) != messages.end();
    }

    std::unique_ptr<CLumarDlg> window;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
};

} // namespace

TEST_F(Transfers, KeyWriteReachesTheKeyboardMovesTheBarAndSaysOk) {
    ASSERT_TRUE(open(""));
    state().modes[tovik::AppState::slotIndex(33, 0)] = 1;
    state().hwCodes[tovik::AppState::slotIndex(33, 0)] = 4;
    keyboard->setReportLog(true);
    MessageRecorder recorder;

    click(*window, mainCommandPoint(mw::kWriteKeys));

    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    // One progress message per key slot, then the end.
    std::vector<uintptr_t> everySlot;
    for (uintptr_t i = 0; i < 168; ++i)
        everySlot.push_back(i);
    EXPECT_EQ(recorder.progress, everySlot);
    EXPECT_EQ(recorder.done, 1);
    // The window's handle does not outlive it in the model.
    EXPECT_EQ(state().progressWindow, nullptr);

    // What went out is the whole key table, exactly as the workflow sends it.
    const auto sent = writtenReports();
    ASSERT_EQ(sent.size(), 170u);
    const std::vector<uint8_t> key33(sent[33].bytes.begin(), sent[33].bytes.begin() + 9);
    EXPECT_EQ(key33, (std::vector<uint8_t>{0x00, 0x00, 0xF0, 0x01, 33, 0x00, 0x01, 0x04, 0x00}));
    keyboard->clearReportLog();
    tovik::AppState reference = state();
    ASSERT_TRUE(tovik::writeKeyboardKeys(reference, nullptr));
    const auto again = writtenReports();
    ASSERT_EQ(again.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(again[i].bytes, sent[i].bytes) << "report " << i;
}

TEST_F(Transfers, KeyReadFillsTheModelFromTheKeyboard) {
    ASSERT_TRUE(open(""));
    // Something to read back: a key written by an earlier transfer, and a backlight colour.
    state().modes[tovik::AppState::slotIndex(20, 1)] = 1;
    state().hwCodes[tovik::AppState::slotIndex(20, 1)] = 7;
    ASSERT_TRUE(tovik::writeKeyboardKeys(state(), nullptr));
    std::array<uint8_t, 252> light{};
    light[3 * 83] = 200;
    keyboard->setLightArea(light);
    state().modes.fill(0);

    window->dispatchCommand(mw::kReadKeyboard);

    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
    EXPECT_EQ(state().modes[tovik::AppState::slotIndex(20, 1)], 1);
    EXPECT_EQ(state().hwCodes[tovik::AppState::slotIndex(20, 1)], 7);
    EXPECT_EQ(state().areas[84].Red, 200);
}

TEST_F(Transfers, AFailedTransferShowsTheFailureAndNeverOk) {
    struct Case {
        const char* options;
        int command;
        const char* language;
        const char* failure;
    };
    const Case cases[] = {
        {"fail-write-after=5", mw::kWriteKeys, "zh-CN", "操作失败，请检查键盘连接！"},
        {"no-reply-after=3", mw::kReadKeyboard, "en-US",
         "Transfer failed. Please check the keyboard connection!"},
        // The keyboard gone: the main window tells that, once, and the program ends.
        {"unplug-after=20", mw::kWriteKeys, "en-US",
         "Keyboard is disconnected\nThe transfer did not finish; the keyboard may hold part of it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(open(c.options));
        state().language = c.language;
        messages.clear();
        const auto modesBefore = state().modes;
        state().areas[5] = {1, 2, 3};

        window->dispatchCommand(c.command);
        QCoreApplication::processEvents();

        EXPECT_TRUE(shown(c.failure));
        EXPECT_FALSE(shown("OK!"));
        // A read that failed leaves the configuration as it was.
        EXPECT_EQ(state().modes, modesBefore);
        EXPECT_EQ(state().areas[5], (tovik::BacklightArea{1, 2, 3}));
        // The worker lets go of the keyboard as it ends, just after it has told the window.
        tovik::DeviceGuard::joinWorker();
        EXPECT_FALSE(tovik::DeviceGuard::busy());
    }
}

TEST_F(Transfers, CancelClosesAtOnceTheWorkerFinishesAndTheKeyboardIsBusyUntilItHas) {
    Gate gate;
    ASSERT_TRUE(open("", gate.waits()));
    keyboard->setReportLog(true);
    int progressOnCancel = -1;
    QRect shownAt;
    ProgressWatcher cancel([&](CLumarDialogProgress& w) {
        shownAt = w.geometry();
        click(w, progressControlPoint(pw::kCancel));
        progressOnCancel = w.progress;
    });

    click(*window, mainCommandPoint(mw::kWriteKeys));
    ASSERT_EQ(cancel.seen, 1);
    EXPECT_EQ(progressOnCancel, 0);
    // Sized to its picture and centred over the main window.
    EXPECT_EQ(shownAt.size(), QSize(pw::kSize.width, pw::kSize.height));
    EXPECT_LE(std::abs(shownAt.center().x() - window->frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(shownAt.center().y() - window->frameGeometry().center().y()), 1);
    EXPECT_TRUE(messages.empty()); // nothing for a cancelled transfer
    EXPECT_TRUE(tovik::DeviceGuard::busy());

    // While the worker runs, a second transfer is refused without a window.
    {
        ProgressWatcher unexpected(
            [](CLumarDialogProgress& w) { click(w, progressControlPoint(pw::kCancel)); });
        click(*window, mainCommandPoint(mw::kWriteKeys));
        window->dispatchCommand(mw::kReadKeyboard);
        EXPECT_EQ(unexpected.seen, 0);
    }
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("键盘正忙，请稍候再试。"),
                                              QStringLiteral("键盘正忙，请稍候再试。")}));

    // The worker runs to its end; its last post goes to a window that is gone and is dropped.
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([] { return !tovik::DeviceGuard::busy(); }, 5000));
    tovik::DeviceGuard::joinWorker();
    EXPECT_EQ(writtenReports().size(), 170u);

    messages.clear();
    click(*window, mainCommandPoint(mw::kWriteKeys));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("OK!")});
}

TEST_F(Transfers, ACancelledBacklightReadLeavesTheColoursAlone) {
    Gate gate;
    ASSERT_TRUE(open(""));
    std::array<uint8_t, 252> light{};
    light.fill(90);
    keyboard->setLightArea(light);
    state().areas.fill({});

    ProgressWatcher close([](CLumarDialogProgress& w) { click(w, progressControlPoint(pw::kClose)); });
    EXPECT_EQ(runProgressTransfer(window.get(), state(), app(), tovik::TransferMode::ReadLight, gate.waits()),
              TransferResult::Cancelled);
    gate.open();
    tovik::DeviceGuard::joinWorker();
    QCoreApplication::processEvents();
    EXPECT_EQ(state().areas[1], tovik::BacklightArea{});

    EXPECT_EQ(runProgressTransfer(window.get(), state(), app(), tovik::TransferMode::ReadLight, kNoWaits),
              TransferResult::Ok);
    EXPECT_EQ(state().areas[1], (tovik::BacklightArea{90, 90, 90}));
    EXPECT_EQ(state().areas[0], tovik::BacklightArea{});
}

TEST_F(Transfers, AnotherHolderOfTheKeyboardMakesTransfersBusy) {
    ASSERT_TRUE(open(""));
    ASSERT_TRUE(tovik::DeviceGuard::tryAcquire()); // as a firmware download would
    {
        // No progress window may open while another holds the keyboard; the watcher ends before
        // the next transfer so its cancel click can never land there.
        ProgressWatcher unexpected(
            [](CLumarDialogProgress& w) { click(w, progressControlPoint(pw::kCancel)); });
        EXPECT_EQ(
            runProgressTransfer(window.get(), state(), app(), tovik::TransferMode::WriteLight, kNoWaits),
            TransferResult::Busy);
        EXPECT_EQ(unexpected.seen, 0);
    }
    tovik::DeviceGuard::release();
    EXPECT_EQ(runProgressTransfer(window.get(), state(), app(), tovik::TransferMode::WriteLight, kNoWaits),
              TransferResult::Ok);
}

TEST_F(Transfers, AWriteTheVirtualKeyboardCannotKeepInItsStateFileSaysWhy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state"));
    const std::string stateFile = (folder + QStringLiteral("/kb")).toStdString();
    // The state's folder is missing at first. The second write's third report is refused: a failure that
    // is not the state file's.
    ASSERT_TRUE(open(("state=" + stateFile + ",fail-write-after=171").c_str()));
    state().language = "en-US";
    auto writeKeys = [&] {
        CLumarDialogProgress progress(state(), app(), window.get());
        progress.mode = tovik::TransferMode::WriteKeys;
        progress.waits = kNoWaits;
        std::vector<QString> told;
        progress.tell = [&](QWidget*, const QString& text) { told.push_back(text); };
        EXPECT_EQ(progress.run(), TransferResult::Failed);
        return told;
    };
    EXPECT_EQ(writeKeys(),
              std::vector<QString>{QString::fromStdString(
                  "The virtual keyboard could not save its state file and did not keep the write: "
                  "cannot write \"" +
                  stateFile + "\": No such file or directory")});
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(writeKeys(), std::vector<QString>{});
}

TEST(ProgressWindow, ProgressMessagesMoveTheBar) {
    ASSERT_TRUE(loadTestBundle());
    CLumarApp& app = *CLumarApp::instance();
    CLumarDialogProgress window(app.state(), app);
    window.resize(pw::kSize.width, pw::kSize.height);
    window.show();
    const QImage background = app.picture(pw::kBackgroundPicture).toImage();
    const QImage selected = app.picture(pw::kSelectedPicture).toImage();
    const int y = (pw::kBar.top + pw::kBar.bottom) / 2;

    struct Case {
        uintptr_t value;
        int width;
    };
    // Full from 100 on; a backlight transfer's 150 and the last key slot 167 fill it, no further.
    const Case cases[] = {{1, 2}, {40, 100}, {99, 247}, {100, 250}, {150, 250}, {167, 250}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        window.messageSink()->post(WM_TRANSFER_PROGRESS, c.value, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.progress, static_cast<int>(c.value));
        EXPECT_EQ(window.barWidth(), c.width);
        const QImage shot = window.grab().toImage();
        for (int x = pw::kBar.left; x < pw::kBar.right; ++x) {
            const bool filled = x < pw::kBar.left + c.width;
            const QImage& expected = filled ? selected : background;
            ASSERT_EQ(shot.pixel(x, y), expected.pixel(x, y)) << "x " << x;
        }
        // Past the bar the window shows its background.
        EXPECT_EQ(shot.pixel(pw::kBar.right + 2, y), background.pixel(pw::kBar.right + 2, y));
    }
}
