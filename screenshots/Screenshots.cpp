// Draws the program's windows as a user sees them, for the user's manual and the software centre's
// screenshots:
//
//   tovik_screenshots OUTDIR [LANGUAGE...]   each language (zh-CN, en-US; both when none is given)
//                                            into OUTDIR/LANGUAGE/NAME.png
//   tovik_screenshots --list                 the names, one a line
//
// The windows are the real ones, on the virtual keyboard, with a small example configuration so
// marks, lists and colours show. Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TovikHWI/DeviceSelection.h"
#include "backlight/LumarDialogBkLightSettings.h"
#include "facts/KeyboardFacts.h"
#include "firmware/LumarDialogFirmwareUpdate.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/AppState.h"
#include "progress/LumarDialogProgress.h"
#include "shell/LumarApp.h"
#include "shell/LumarDlg.h"
#include "skin/KeyMapLayout.h"
#include "skin/MainWindowLayout.h"

namespace mw = tovik::layout::main_window;

namespace {

// The key the editor shots are taken on: F3, on the top layer.
constexpr int kEditedKey = 4;

tovik::ViewList listOf(std::initializer_list<const char*> texts, int32_t sizeOfView) {
    tovik::ViewList list;
    list.SizeOfView = sizeOfView;
    for (const char* text : texts)
        list.setItem(static_cast<int32_t>(list.size()), text);
    return list;
}

// An example configuration: a few named entries in each catalogue, some keys with functions (on both
// layers, so the marks show), and colours along the rows.
void exampleConfiguration(tovik::AppState& state) {
    state.deviceType = 1;
    state.resetToDefaults();
    for (const char* name : {"Copy", "Paste", "Screenshot"})
        state.predefinedCombos.setItem(static_cast<int32_t>(state.predefinedCombos.size()), name);
    state.predefinedCombos.setChild(0, listOf({"Left CONTROL", "C"}, tovik::kComboViewRows));
    state.predefinedCombos.setChild(1, listOf({"Left CONTROL", "V"}, tovik::kComboViewRows));
    state.predefinedCombos.setChild(2, listOf({"Left SHIFT", "Left WIN", "S"}, tovik::kComboViewRows));
    for (const char* name : {"Hello", "Reload"})
        state.predefinedMacros.setItem(static_cast<int32_t>(state.predefinedMacros.size()), name);
    state.predefinedMacros.setChild(
        0,
        listOf({"H  ↓↓", "[35 ms]", "H  ↑↑", "[60 ms]", "I  ↓↓", "[30 ms]", "I  ↑↑"}, tovik::kMacroViewRows));
    state.predefinedMacros.setChild(1, listOf({"R  ↓↓", "[40 ms]", "R  ↑↑"}, tovik::kMacroViewRows));
    for (const char* name : {"Greeting"})
        state.predefinedEmus.setItem(static_cast<int32_t>(state.predefinedEmus.size()), name);
    state.predefinedEmus.setChild(0, listOf({"H", "I"}, tovik::kEmulationViewRows));

    for (int key : {2, 3, 18, 34})
        state.modes[static_cast<std::size_t>(tovik::AppState::slotIndex(key, 0))] = 5;
    for (int key : {2, 3, 4, 18, 19, 34, 48})
        state.modes[static_cast<std::size_t>(tovik::AppState::slotIndex(key, 1))] = 5;
    for (std::size_t i = 0; i < state.areas.size(); ++i) {
        const auto row = static_cast<int32_t>(i * 255 / state.areas.size());
        state.areas[i] = {255 - row, row / 2 + 64, row};
    }
}

// What the edited key holds when the editor opens decides the page it opens on.
struct EditorShot {
    const char* name;
    int32_t mode;
    int32_t hwCode;
    std::function<tovik::ViewList()> content;
    // What the user does in the editor before the picture is taken.
    std::function<void(CLumarDialogKeyMapSettings&)> act = {};
};

tovik::ViewList exampleMacro() {
    return listOf({"H  ↓↓", "[35 ms]", "H  ↑↑", "[60 ms]", "I  ↓↓", "[30 ms]", "I  ↑↑"},
                  tovik::kMacroViewRows);
}

// A recording under way, as after a click on Record; the keyboard is not really taken.
void startRecording(CLumarDialogKeyMapSettings& editor) {
    editor.services.grabKeyboard = [](QWidget&) { return true; };
    editor.services.releaseKeyboard = [](QWidget&) {};
    editor.services.keyboardShared = [] { return false; };
    editor.dispatchCommand(tovik::layout::keymap::kRecordMacro);
}

const std::vector<EditorShot>& editorShots() {
    static const std::vector<EditorShot> shots = {
        {"keymap-single", 1, 6, {}},
        {"keymap-combo", 2, 0,
         [] {
             return listOf({"Left CONTROL", "C"}, tovik::kComboViewRows);
         }},
        {"keymap-macro", 3, 0, exampleMacro},
        {"keymap-macro-recording", 3, 0, exampleMacro, startRecording},
        {"keymap-rename", 3, 0, exampleMacro,
         [](CLumarDialogKeyMapSettings& editor) {
             editor.dispatchCommand(tovik::layout::keymap::kNewMacro);
         }},
        {"keymap-emulation", 4, 0,
         [] {
             return listOf({"H", "I"}, tovik::kEmulationViewRows);
         }},
        {"keymap-media", 5, 110, {}},
        {"keymap-mouse", 6, 127, {}},
        {"keymap-function", 7, 140, {}},
        {"keymap-power", 8, 75, {}},
    };
    return shots;
}

// The progress window as a transfer shows it, without a transfer running.
class StillProgressWindow : public CLumarDialogProgress {
public:
    using CLumarDialogProgress::CLumarDialogProgress;
    void prepare(int value) {
        setupWindow();
        progress = value;
    }
};

struct Shot {
    std::string name;
    std::function<bool(CLumarApp&, CLumarDlg&, const QString& path)> take;
};

bool save(QWidget& window, const QString& path) {
    window.show();
    QCoreApplication::processEvents();
    return window.grab().save(path);
}

std::vector<Shot> shots() {
    std::vector<Shot> all;
    for (bool fnLayer : {false, true}) {
        all.push_back(
            {fnLayer ? "main-fn" : "main", [fnLayer](CLumarApp& app, CLumarDlg& main, const QString& path) {
                 if ((app.state().currentLayer == 1) != fnLayer) main.dispatchCommand(mw::kLayer);
                 main.update();
                 return save(main, path);
             }});
    }
    for (const EditorShot& shot : editorShots()) {
        all.push_back({shot.name, [&shot](CLumarApp& app, CLumarDlg& main, const QString& path) {
                           auto& state = app.state();
                           if (state.currentLayer != 0) main.dispatchCommand(mw::kLayer);
                           state.currentKeyId = kEditedKey;
                           const auto slot =
                               static_cast<std::size_t>(tovik::AppState::slotIndex(kEditedKey, 0));
                           state.modes[slot] = shot.mode;
                           state.hwCodes[slot] = shot.hwCode;
                           state.comboKeys[slot] = shot.content ? shot.content() : tovik::ViewList{};
                           CLumarDialogKeyMapSettings editor(state, app.device(), app, &main);
                           if (shot.act) {
                               editor.show();
                               shot.act(editor);
                           }
                           const bool saved = save(editor, path);
                           editor.reject();
                           return saved;
                       }});
    }
    all.push_back({"backlight", [](CLumarApp& app, CLumarDlg& main, const QString& path) {
                       CLumarDialogBkLightSettings editor(app.state(), app, &main);
                       return save(editor, path);
                   }});
    all.push_back({"firmware", [](CLumarApp& app, CLumarDlg& main, const QString& path) {
                       CLumarDialogFirmwareUpdate window(app.state(), app.device(), app, &main);
                       return save(window, path);
                   }});
    all.push_back({"progress", [](CLumarApp& app, CLumarDlg& main, const QString& path) {
                       // A key write a little past half way.
                       StillProgressWindow window(app.state(), app, &main);
                       window.prepare(60);
                       return save(window, path);
                   }});
    return all;
}

// The offscreen platform cannot shape windows; the pictures are taken without their mask anyway.
void quietAboutMasks(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("window masks"))) return;
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Shot& shot : shots())
            std::printf("%s\n", shot.name.c_str());
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tovik_screenshots OUTDIR [zh-CN|en-US...]\n"
                             "       tovik_screenshots --list\n");
        return 2;
    }
    std::vector<std::string> languages(argv + 2, argv + argc);
    if (languages.empty()) languages.assign(tovik::kLanguages.begin(), tovik::kLanguages.end());
    for (const std::string& language : languages) {
        if (std::find(tovik::kLanguages.begin(), tovik::kLanguages.end(), language) ==
            tovik::kLanguages.end()) {
            std::fprintf(stderr, "tovik_screenshots: no language \"%s\" (zh-CN or en-US)\n",
                         language.c_str());
            return 2;
        }
    }

    qInstallMessageHandler(quietAboutMasks);
    CLumarApp app(argc, argv);
    // A steady text cursor, so the same windows always give the same pictures.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    std::string error;
    if (!SelectVirtualKeyboard("", error)) {
        std::fprintf(stderr, "tovik_screenshots: %s\n", error.c_str());
        return 1;
    }
    if (auto problem = app.prepare(CLumarApp::defaultBundlePath())) {
        std::fprintf(stderr, "tovik_screenshots: %s\n", qPrintable(*problem));
        return 1;
    }
    CLumarDlg main(app.state(), app.device(), app);
    if (!main.initialise()) return 1;
    exampleConfiguration(app.state());

    for (const std::string& language : languages) {
        if (app.state().language != language) main.dispatchCommand(mw::kLanguage);
        const QDir out(QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromStdString(language)));
        if (!QDir().mkpath(out.path())) {
            std::fprintf(stderr, "tovik_screenshots: cannot make the folder %s\n", qPrintable(out.path()));
            return 1;
        }
        for (const Shot& shot : shots()) {
            const QString path = out.filePath(QString::fromStdString(shot.name) + QStringLiteral(".png"));
            if (!shot.take(app, main, path)) {
                std::fprintf(stderr, "tovik_screenshots: cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }
    return 0;
}
