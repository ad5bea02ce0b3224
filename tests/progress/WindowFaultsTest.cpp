// Keyboard faults met through the windows: the keyboard unplugged in the middle of a transfer, reads
// that stop answering, key reads with records outside the format or thousands of records. Whatever
// happens, the windows end, tell the failure in the user's language, and leave the configuration in
// memory and the profiles on disk as they were.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "device_ops/DeviceGuard.h"
#include "device_ops/DeviceWorkflows.h"
#include "model/Profile.h"
#include "progress/LumarDialogProgress.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/BacklightLayout.h"
#include "skin/MainWindowLayout.h"
#include "skin/ProgressWindowLayout.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;
namespace pw = tovik::layout::progress_window;
namespace bl = tovik::layout::backlight;
using namespace std::chrono_literals;
using tovik::AppState;
using tovik::AssignKind;
using tovik::BacklightArea;

namespace {

const QString kFailedZh = QString::fromUtf8("操作失败，请检查键盘连接！");
const QString kFailedEn = QStringLiteral("Transfer failed. Please check the keyboard connection!");
const QString kDisconnected = QStringLiteral("Keyboard is disconnected");
const QString kOk = QStringLiteral("OK!");

QString failedText(const std::string& language) {
    return language == "en-US" ? kFailedEn : kFailedZh;
}

// The one message of a removal during a transfer.
QString cutText(const std::string& language) {
    return kDisconnected + u'\n' +
           (language == "en-US"
                ? QStringLiteral("The transfer did not finish; the keyboard may hold part of it.")
                : QString::fromUtf8("传输未完成，键盘可能只收到了部分数据。"));
}

QPoint editorCommandPoint(int id) {
    for (const auto& c : bl::controls()) {
        if (c.id == id && !c.isLabel) return centreOf(c.rect);
    }
    return {};
}

// Ends the test binary when a test hangs, so the run fails instead of waiting for ever. Timers cannot
// do this for a main thread that is blocked.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                std::fputs("watchdog: the test hung\n", stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// The part of the model a failed transfer must leave alone.
struct Configuration {
    std::array<int32_t, tovik::kSlotCount> modes;
    std::array<int32_t, tovik::kSlotCount> hwCodes;
    std::array<tovik::ViewList, tovik::kSlotCount> comboKeys;
    std::array<BacklightArea, tovik::kAreaCount> areas;

    static Configuration of(const AppState& s) { return {s.modes, s.hwCodes, s.comboKeys, s.areas}; }
    bool operator==(const Configuration&) const = default;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class WindowFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTestBundle());
        ASSERT_TRUE(dir.isValid());
        profilePath = dir.filePath(QStringLiteral("before.prf"));
    }

    void TearDown() override {
        tovik::DeviceGuard::joinWorker();
        editor.reset();
        window.reset();
        app().device().__closeDev();
        state().device = nullptr;
        state().language = "zh-CN";
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static AppState& state() { return app().state(); }

    // A virtual keyboard with these options, and the device opened on it.
    void select(const std::string& options) {
        if (window) window.reset();
        app().device().__closeDev();
        std::string error;
        ASSERT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        keyboard = CurrentVirtualKeyboard();
        ASSERT_TRUE(keyboard);
        state().buildKeyTables();
        state().device = &app().device();
    }

    // The main window on a keyboard with these options, its transfers behind the progress window.
    bool openMainWindow(const std::string& options, const tovik::TransferWaits& waits = kNoWaits) {
        select(options);
        window = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        window->services.chooseProfilePath = [this](bool) { return profilePath; };
        window->hooks.runTransfer = [waits](CLumarDlg& owner, tovik::TransferMode mode) {
            return runProgressTransfer(&owner, state(), app(), mode, waits);
        };
        if (!window->initialise()) return false;
        window->show();
        return true;
    }

    // A configuration with every kind of slot and coloured keys.
    static void configure(AppState& s) {
        s.resetToDefaults(1);
        s.modes[AppState::slotIndex(1, 0)] = 0; // the keyboard holds nothing for the first key
        const auto combo = AppState::slotIndex(5, 0);
        s.modes[combo] = static_cast<int32_t>(AssignKind::Combo);
        s.comboKeys[combo].clear();
        for (int hw : {4, 5, 6})
            s.comboKeys[combo].append(s.labelForHwCode(hw));
        const auto macro = AppState::slotIndex(6, 1);
        s.modes[macro] = static_cast<int32_t>(AssignKind::Macro);
        s.comboKeys[macro].clear();
        s.comboKeys[macro].IsAutoInterval = true;
        s.comboKeys[macro].Delay = 40;
        for (int hw : {7, 8, 9, 10})
            s.comboKeys[macro].append(s.labelForHwCode(hw));
        s.modes[AppState::slotIndex(20, 1)] = static_cast<int32_t>(AssignKind::Single);
        s.hwCodes[AppState::slotIndex(20, 1)] = 7;
        for (int a = 1; a < tovik::kAreaCount; ++a)
            s.areas[static_cast<std::size_t>(a)] = {a, 255 - a, (a * 3) & 0xff};
    }

    // Exports the model through the main window and keeps the file's bytes.
    void exportThroughTheWindow() {
        click(*window, mainCommandPoint(mw::kExport));
        profileBefore = fileBytes(profilePath);
        ASSERT_FALSE(profileBefore.isEmpty());
    }

    void expectProfileUnchanged() const { EXPECT_EQ(fileBytes(profilePath), profileBefore); }

    long countOf(const QString& text) const { return std::count(messages.begin(), messages.end(), text); }

    std::size_t writtenReports() const {
        std::size_t n = 0;
        for (const auto& r : keyboard->reportLog())
            n += r.written ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    QString profilePath;
    QByteArray profileBefore;
    std::unique_ptr<CLumarDlg> window;
    std::unique_ptr<CLumarDialogBkLightSettings> editor;
    std::shared_ptr<VirtualKeyboardControl> keyboard;
    std::vector<QString> messages;
};

TEST_F(WindowFaults, KeyWriteUnpluggedMidwayTellsTheRemovalOnceAndKeepsEverything) {
    struct Case {
        int unplugAfter; // reports the keyboard takes before it goes
        const char* language;
    };
    // The begin report, halfway through the slots, and every slot but not the end report.
    const Case cases[] = {{1, "zh-CN"}, {90, "en-US"}, {169, "zh-CN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unplugAfter);
        messages.clear();
        ASSERT_TRUE(openMainWindow("unplug-after=" + std::to_string(c.unplugAfter)));
        state().language = c.language;
        configure(state());
        exportThroughTheWindow();
        const Configuration before = Configuration::of(state());
        keyboard->setReportLog(true);
        QSignalSpy finished(window.get(), &QDialog::finished);
        Watchdog watchdog(30s);

        click(*window, mainCommandPoint(mw::kWriteKeys));
        QCoreApplication::processEvents();
        window->onDeviceChange(); // a later notice of the same removal

        // One message: the keyboard went and the transfer did not finish.
        EXPECT_EQ(messages, std::vector<QString>{cutText(c.language)});
        // The removal ends the program once.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(keyboard->isPlugged());
        // Nothing was tried after the keyboard went.
        EXPECT_EQ(writtenReports(), static_cast<std::size_t>(c.unplugAfter));
        EXPECT_EQ(Configuration::of(state()), before);
        // The worker lets go of the keyboard as it ends, just after it has told the window.
        tovik::DeviceGuard::joinWorker();
        EXPECT_FALSE(tovik::DeviceGuard::busy());
        expectProfileUnchanged();
    }
}

TEST_F(WindowFaults, TheMonitorTellsTheUnplugOnceAndAWorkerOutlivingTheWindowsIsHarmless) {
    // The keyboard goes with the last report of the key write; the worker then waits at the gate.
    Gate gate;
    ASSERT_TRUE(openMainWindow("unplug-after=170", gate.waits()));
    configure(state());
    exportThroughTheWindow();
    const Configuration before = Configuration::of(state());
    keyboard->setReportLog(true);
    Watchdog watchdog(30s);
    // Should the removal leave the progress window open, it is cancelled, which tells nothing.
    ProgressWatcher cancel([&](CLumarDialogProgress& w) {
        (void)QTest::qWaitFor([this] { return !messages.empty(); }, 5000);
        if (w.isVisible()) click(w, progressControlPoint(pw::kCancel));
    });

    // The monitor's notice closes the progress window and tells the removal while the worker runs.
    click(*window, mainCommandPoint(mw::kWriteKeys));
    EXPECT_EQ(messages, std::vector<QString>{cutText("zh-CN")});
    EXPECT_TRUE(tovik::DeviceGuard::busy()); // the worker still holds the keyboard

    // The windows go first; the worker ends afterwards and has nobody to tell.
    window.reset();
    gate.open();
    tovik::DeviceGuard::joinWorker();
    QCoreApplication::processEvents();

    EXPECT_EQ(messages, std::vector<QString>{cutText("zh-CN")});
    EXPECT_EQ(writtenReports(), 170u);
    EXPECT_EQ(Configuration::of(state()), before);
    EXPECT_EQ(state().progressWindow, nullptr);
    EXPECT_FALSE(tovik::DeviceGuard::busy());
    expectProfileUnchanged();
}

TEST_F(WindowFaults, KeyReadsWithRecordsOutsideTheFormatOrAFloodBringOnlyTheKeyboardsKeys) {
    // One keyboard memory, kept in a state file, read under each fault.
    const std::string stateFile = dir.filePath(QStringLiteral("keyboard.state")).toStdString();
    select("state=" + stateFile);
    ASSERT_TRUE(app().device().__createDev());
    AppState written = state();
    configure(written);
    written.device = &app().device();
    ASSERT_TRUE(tovik::writeKeyboardKeys(written, nullptr));
    std::array<uint8_t, 252> light{};
    for (std::size_t i = 0; i < light.size(); ++i)
        light[i] = static_cast<uint8_t>(i + 1);
    keyboard->setLightArea(light);
    std::string error;
    ASSERT_TRUE(keyboard->saveState(error)) << error;

    struct Case {
        const char* faults;
        const char* language;
        bool reads;            // false: the read fails and changes nothing
        uint64_t extraReports; // records the keyboard sends beyond its keys
    };
    const Case cases[] = {
        {"", "zh-CN", true, 0},
        {"bad-records=1", "zh-CN", true, 3},
        {"flood=5000", "en-US", true, 5000},
        {"bad-records=1,flood=5000", "en-US", true, 5003},
        // The flood stops answering halfway.
        {"flood=5000,no-reply-after=2500", "en-US", false, 0},
        {"bad-records=1,no-reply-after=3", "zh-CN", false, 0},
    };
    std::optional<Configuration> cleanRead;
    uint64_t cleanReports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        messages.clear();
        std::string options = "state=" + stateFile;
        if (*c.faults) options += std::string(",") + c.faults;
        ASSERT_TRUE(openMainWindow(options));
        state().language = c.language;
        // The model differs from the keyboard everywhere before the read.
        state().resetToDefaults(2);
        state().areas.fill(BacklightArea{9, 9, 9});
        exportThroughTheWindow();
        const Configuration before = Configuration::of(state());
        Watchdog watchdog(30s);

        window->dispatchCommand(mw::kReadKeyboard);
        QCoreApplication::processEvents();

        // The worker lets go of the keyboard as it ends, just after it has told the window.
        tovik::DeviceGuard::joinWorker();
        EXPECT_FALSE(tovik::DeviceGuard::busy());
        expectProfileUnchanged();
        if (!c.reads) {
            EXPECT_EQ(messages, std::vector<QString>{failedText(c.language)});
            EXPECT_EQ(Configuration::of(state()), before);
            continue;
        }
        EXPECT_EQ(messages, std::vector<QString>{kOk});
        const Configuration got = Configuration::of(state());
        if (!cleanRead) {
            // The read without faults brings back what was written.
            cleanRead = got;
            cleanReports = keyboard->reportCount();
            const auto top1 = AppState::slotIndex(1, 0);
            const auto combo = AppState::slotIndex(5, 0);
            const auto macro = AppState::slotIndex(6, 1);
            const auto fn20 = AppState::slotIndex(20, 1);
            EXPECT_EQ(got.modes[top1], 0);
            EXPECT_EQ(got.modes[combo], static_cast<int32_t>(AssignKind::Combo));
            EXPECT_EQ(got.comboKeys[combo].items(), written.comboKeys[combo].items());
            EXPECT_EQ(got.modes[macro], static_cast<int32_t>(AssignKind::Macro));
            EXPECT_EQ(got.comboKeys[macro].items(), written.comboKeys[macro].items());
            EXPECT_EQ(got.modes[fn20], static_cast<int32_t>(AssignKind::Single));
            EXPECT_EQ(got.hwCodes[fn20], 7);
            EXPECT_EQ(got.areas[1], (BacklightArea{1, 2, 3}));
            EXPECT_EQ(got.areas[0], (BacklightArea{9, 9, 9}));
            continue;
        }
        // Records outside the format and the flood's extra records were read and leave no trace.
        EXPECT_EQ(keyboard->reportCount(), cleanReports + c.extraReports);
        EXPECT_EQ(got, *cleanRead);
    }
}

TEST_F(WindowFaults, AReadThatStopsAnsweringEndsWithTheReadTimeLimit) {
    // The read request goes out; the answer never comes, and the read waits the full limit once.
    ASSERT_TRUE(openMainWindow("real-timeout=1,no-reply-after=1"));
    state().language = "en-US";
    configure(state());
    exportThroughTheWindow();
    const Configuration before = Configuration::of(state());
    Watchdog lastResort(60s);
    bool stillOpen = false;
    // Owned by the test, so it cannot fire into a later one.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        if (CLumarDialogProgress* w = shownProgressWindow()) {
            stillOpen = true;
            click(*w, progressControlPoint(pw::kCancel));
        }
    });
    bound.start(10s);
    QElapsedTimer clock;
    clock.start();

    window->dispatchCommand(mw::kReadKeyboard);

    EXPECT_FALSE(stillOpen) << "the progress window was still open after 10 s";
    // The read ended because the time limit ran out, not because nothing was waited for.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_EQ(messages, std::vector<QString>{kFailedEn});
    EXPECT_EQ(Configuration::of(state()), before);
    // The worker lets go of the keyboard as it ends, just after it has told the window.
    tovik::DeviceGuard::joinWorker();
    EXPECT_FALSE(tovik::DeviceGuard::busy());
    expectProfileUnchanged();
}

TEST_F(WindowFaults, BacklightTransfersUnpluggedMidwayCloseTheEditorSilentlyAndKeepTheColours) {
    struct Case {
        int command;
        int unplugAfter;
        const char* language;
    };
    // The light write is a begin report, five slices and an end report; the read a request and five
    // answers.
    const Case cases[] = {
        {bl::kWrite, 3, "zh-CN"}, {bl::kWrite, 6, "en-US"}, {bl::kRead, 2, "en-US"}, {bl::kRead, 1, "zh-CN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unplugAfter);
        messages.clear();
        select("unplug-after=" + std::to_string(c.unplugAfter));
        ASSERT_TRUE(app().device().__createDev());
        state().language = c.language;
        configure(state());
        ASSERT_TRUE(tovik::exportProfile(state(), profilePath.toStdString()).ok());
        profileBefore = fileBytes(profilePath);
        const Configuration before = Configuration::of(state());
        keyboard->setReportLog(true);
        Watchdog watchdog(30s);

        editor = std::make_unique<CLumarDialogBkLightSettings>(state(), app());
        editor->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        editor->services.chooseColor = [](QWidget*, const QColor&) -> std::optional<QColor> {
            return QColor(0x12, 0x34, 0x56);
        };
        editor->services.runTransfer = [](QWidget* parent, tovik::TransferMode mode) {
            return runProgressTransfer(parent, state(), app(), mode, kNoWaits);
        };
        editor->show();
        click(*editor, editorCommandPoint(bl::kSetAll));
        const auto edited = editor->colorTable();
        click(*editor, editorCommandPoint(c.command));

        // The editor closes without a word; the main window tells the removal.
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(state().transferCutByRemoval);
        state().transferCutByRemoval = false;
        EXPECT_EQ(keyboard->reportLog().size(), static_cast<std::size_t>(c.unplugAfter));
        // A failed read keeps the editor's colours; a failed write keeps the edit in the model, and
        // the keys are untouched either way.
        EXPECT_EQ(editor->colorTable(), edited);
        Configuration expected = before;
        if (c.command == bl::kWrite) expected.areas = edited;
        EXPECT_EQ(Configuration::of(state()), expected);
        // The worker lets go of the keyboard as it ends, just after it has told the window.
        tovik::DeviceGuard::joinWorker();
        EXPECT_FALSE(tovik::DeviceGuard::busy());
        expectProfileUnchanged();
        editor.reset();
    }
}

TEST_F(WindowFaults, AReadShowsWhatTheKeyboardHoldsNotWhatWasWrittenEarlier) {
    ASSERT_TRUE(openMainWindow(""));
    configure(state());
    click(*window, mainCommandPoint(mw::kWriteKeys));
    ASSERT_EQ(messages, std::vector<QString>{kOk});
    const Configuration written = Configuration::of(state());
    // Meanwhile another program empties two keys: the keyboard sends nothing for them any more.
    const int fnKey20 = 84 + 19;
    const int topKey5 = 4;
    ASSERT_TRUE(keyboard->setKeyRecords(fnKey20, {}));
    ASSERT_TRUE(keyboard->setKeyRecords(topKey5, {}));
    messages.clear();

    window->dispatchCommand(mw::kReadKeyboard);

    EXPECT_EQ(messages, std::vector<QString>{kOk});
    Configuration expected = written;
    expected.modes[AppState::slotIndex(20, 1)] = 0;
    expected.modes[AppState::slotIndex(5, 0)] = 0;
    const Configuration got = Configuration::of(state());
    EXPECT_EQ(got.modes, expected.modes);
}

} // namespace
