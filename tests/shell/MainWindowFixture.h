/*
 * Provides a Google Test fixture that opens the main window on a virtual keyboard chosen by an
 * options string, with each desktop dialog the window uses replaced by a lambda that records the
 * call. Messages, profile-path requests (true for save), opened links and questions with their
 * buttons collect in vectors the tests inspect. Tests call open first. TearDown destroys the
 * window, expects recovery::remove() to return nullopt, and closes the device.
 */
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "shell/RecoveryProfile.h"
#include "skin/MainWindowLayout.h"
#include "tests/support/WindowTestSupport.h"

namespace mw = tovik::layout::main_window;

// The main window on the virtual keyboard for window tests.
namespace {

// Offsets 10 right and 8 down from the rectangle's top-left corner.
QPoint inside(const tovik::layout::Rect& r) {
    return {r.left + 10, r.top + 8};
}
// keyIndex counts from 1, so key 1 is mw::keys()[0].
QPoint keyPoint(int keyIndex) {
    return inside(mw::keys()[static_cast<std::size_t>(keyIndex - 1)].rect);
}
QPoint commandPoint(int id) {
    for (const auto& c : mw::commands()) {
        if (c.id == id) return inside(c.rect);
    }
    // With no command of this id, the point is (0, 0).
    return {};
}

// The main window on the virtual keyboard, with the desktop's dialogs replaced by recorders.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadTestBundle()); }

    void TearDown() override {
        window.reset();
        EXPECT_EQ(tovik::recovery::remove(), std::nullopt);
        app().device().__closeDev();
    }

    static CLumarApp& app() { return *CLumarApp::instance(); }
    static tovik::AppState& state() { return app().state(); }

    // A null options string keeps the current virtual keyboard selection. currentKeyId is reset to
    // 0 before the window is built. Returns false, with the window not shown, when initialise
    // fails.
    bool open(const char* options = "") {
        app().device().__closeDev();
        std::string error;
        if (options) {
            EXPECT_TRUE(SelectVirtualKeyboard(options, error)) << error;
        }
        state().buildKeyTables();
        state().currentKeyId = 0;
        window = std::make_unique<CLumarDlg>(app().state(), app().device(), app());
        window->services.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        window->services.chooseProfilePath = [this](bool save) {
            dialogs.push_back(save);
            return profilePath;
        };
        window->services.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        window->services.trayAvailable = [this] { return trayAvailable; };
        // Each question is stored as its text and buttons joined by '|'. Answers are taken from
        // the front of the queue, and once it is empty every question gets 1.
        window->services.ask = [this](QWidget*, const QString& text, const QStringList& buttons) {
            questions.push_back(text + u'|' + buttons.join(u'|'));
            if (answers.empty()) return 1;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        if (!window->initialise()) return false;
        window->show();
        return true;
    }

    QImage shot() { return window->grab().toImage(); }
    // Whether a key is drawn with the marked (selected) look.
    bool drawnMarked(int keyIndex) {
        // The probe point is (18, 14) from the key's corner. The two pictures must differ there,
        // or the check cannot tell the looks apart.
        const QPoint p = keyPoint(keyIndex) + QPoint(8, 6);
        const QRgb got = shot().pixel(p);
        const QRgb marked = app().picture(mw::kSelectedPicture).toImage().pixel(p);
        const QRgb plain = app().picture(mw::kBackgroundPicture).toImage().pixel(p);
        EXPECT_NE(marked, plain);
        EXPECT_TRUE(got == marked || got == plain);
        return got == marked;
    }
    int32_t& mode(int keyIndex, int layer) {
        return state().modes[static_cast<std::size_t>(tovik::AppState::slotIndex(keyIndex, layer))];
    }
    QString caption(int labelId) { return window->control(labelId).caption(window->language()); }

    std::unique_ptr<CLumarDlg> window;
    std::vector<QString> messages;
    std::vector<bool> dialogs;
    std::vector<QUrl> opened;
    QString profilePath;
    bool trayAvailable = false;
    std::vector<QString> questions;
    std::vector<int> answers; // the buttons chosen, in order; Discard once they run out
};

} // namespace
