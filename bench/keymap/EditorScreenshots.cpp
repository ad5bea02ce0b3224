// Draws the key assignment editor into PNG files: every page in both languages, and the states a user
// sees (an item under the pointer, a chosen item, a running capture, the rename box).
//
//   keymap_screenshots <output directory>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <cstdio>

#include "TovikHWI/Hook.h"
#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/KeyCaptions.h"
#include "shell/LumarApp.h"
#include "skin/KeyMapLayout.h"

namespace km = tovik::layout::keymap;

namespace {

// Drives the key assignment editor with synthetic mouse events and keyboard hook calls, then saves
// the widget to PNG files named by page or state and language. pointOf gives the centre of the
// first non-label control with the id in the layout table, or (0, 0) when none matches. send,
// hover and click deliver mouse events synchronously, and key passes a down and up pair to
// KeyBoardProc before flushing the events posted to the editor. For each language, main shoots the
// seven pages, then a combination capture and the rename box, then a single-key and a six-key
// capture on the Right Alt key and a macro capture. Each capturing editor is rejected and
// UninstallHook is called before the next one opens.
QPoint pointOf(int id) {
    for (const auto& c : km::controls()) {
        if (c.id == id && !c.isLabel)
            return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    return {};
}

void send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
void hover(QWidget& w, QPoint p) {
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}
// The move comes first so the widget sees the pointer over the item before the press, as with a
// real click.
void click(QWidget& w, QPoint p) {
    hover(w, p);
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}
void key(QWidget& w, int vk) {
    KBDLLHOOKSTRUCT record;
    record.vkCode = static_cast<uint32_t>(vk);
    KeyBoardProc(0, WM_KEYDOWN, &record);
    KeyBoardProc(0, WM_KEYUP, &record);
    // Delivers what the hook posted for the editor now, so the next screenshot shows the captured
    // key.
    QCoreApplication::sendPostedEvents(&w, 0);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so the variable must be set
    // before CLumarApp; a value the caller set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CLumarApp app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keymap_screenshots <output directory>\n");
        return 2;
    }
    if (app.prepare(CLumarApp::defaultBundlePath())) return 1;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    auto& state = app.state();
    state.deviceType = 1;
    state.resetToDefaults();
    state.currentKeyId = 3;
    state.currentLayer = 1;
    // Catalogues with entries, so the panes show rows.
    for (const char* name : {"Copy", "Paste", "Undo"}) {
        // Writing at index size() appends, so each catalogue gets three entries in this order.
        state.predefinedCombos.setItem(static_cast<int32_t>(state.predefinedCombos.size()), name);
        state.predefinedMacros.setItem(static_cast<int32_t>(state.predefinedMacros.size()), name);
    }
    tovik::ViewList steps;
    steps.SizeOfView = 7;
    for (const char* s :
         {"Left CONTROL  ↓↓", "[35 ms]", "C  ↓↓", "[60 ms]", "C  ↑↑", "[20 ms]", "Left CONTROL  ↑↑"})
        steps.setItem(static_cast<int32_t>(steps.size()), s);
    // Attaches the seven steps to entry 0, the "Copy" entry of the macro catalogue, so its step
    // pane has rows.
    state.predefinedMacros.setChild(0, steps);
    tovik::ViewList keys;
    keys.SizeOfView = 5;
    for (const char* s : {"Left CONTROL", "C"})
        keys.setItem(static_cast<int32_t>(keys.size()), s);
    state.predefinedCombos.setChild(0, keys);

    auto save = [&](QWidget& w, const QString& name) {
        w.grab().save(out.filePath(name + QStringLiteral(".png")));
    };
    struct PageShot {
        // A tab of 0 means no click, leaving the editor on the page its slot opens with; a
        // chooseItem of 0 likewise means nothing is chosen.
        int tab; // 0: opened on the page by the slot
        int page;
        int hoverItem;
        int chooseItem;
    };
    const PageShot shots[] = {{90, 1, km::kRecordSingle, 0},
                              {91, 2, 222, 0},
                              {0, 3, 302, 0},
                              {93, 4, 418, 402},
                              {94, 5, 505, 509},
                              {95, 6, 622, 607},
                              {0, 7, 703, 702}};
    for (const char* language : {"zh-CN", "en-US"}) {
        state.language = language;
        for (const auto& shot : shots) {
            const int s = tovik::AppState::slotIndex(state.currentKeyId, state.currentLayer);
            // Page 3 gets mode 4, page 7 mode 8 and hardware code 75; every other page gets mode 1
            // and code 2.
            state.modes[s] = shot.page == 3 ? 4 : shot.page == 7 ? 8 : 1;
            state.hwCodes[s] = shot.page == 7 ? 75 : 2;
            if (shot.page == 3) {
                tovik::ViewList emu;
                emu.SizeOfView = 7;
                for (const char* k : {"H", "I"})
                    emu.setItem(static_cast<int32_t>(emu.size()), k);
                state.comboKeys[s] = emu;
            }
            CLumarDialogKeyMapSettings editor(state, app.device(), app);
            editor.show();
            // Tab, then chosen item, then hover, so the pointer rests on an item of the page that
            // is shown.
            if (shot.tab) click(editor, pointOf(shot.tab));
            if (shot.chooseItem) click(editor, pointOf(shot.chooseItem));
            hover(editor, pointOf(shot.hoverItem));
            // Names such as "page3-en-US", so both languages keep separate files.
            save(editor, QStringLiteral("page%1-%2").arg(shot.page).arg(QString::fromLatin1(language)));
        }
        // Page 1: combinations, a running capture, the rename box.
        const int s = tovik::AppState::slotIndex(state.currentKeyId, state.currentLayer);
        state.modes[s] = 1;
        CLumarDialogKeyMapSettings editor(state, app.device(), app);
        editor.show();
        click(editor, pointOf(km::kComboRadio));
        click(editor, pointOf(km::kRecordCombo));
        key(editor, 0xA2);
        key(editor, 0x41);
        hover(editor, {5, 370});
        save(editor, QStringLiteral("capture-%1").arg(QString::fromLatin1(language)));
        click(editor, {300, 240});
        click(editor, pointOf(km::kNewCombo));
        save(editor, QStringLiteral("rename-%1").arg(QString::fromLatin1(language)));
        // Closes the editor and removes the keyboard hook so the next editor begins with no
        // capture running.
        editor.reject();
        UninstallHook();

        // The right Alt key: a single-key capture, then six long key names in the combination box.
        const int keptKey = state.currentKeyId;
        // The loop keeps the last key named "Right Alt"; if none matches, currentKeyId stays 3.
        for (int k = 1; k <= tovik::kKeyCount; ++k) {
            if (tovik::keyName(k) == "Right Alt") state.currentKeyId = k;
        }
        CLumarDialogKeyMapSettings rightAlt(state, app.device(), app);
        rightAlt.show();
        click(rightAlt, pointOf(km::kRecordSingle));
        hover(rightAlt, {5, 370});
        save(rightAlt, QStringLiteral("capture-single-%1").arg(QString::fromLatin1(language)));
        click(rightAlt, {300, 240});
        click(rightAlt, pointOf(km::kComboRadio));
        click(rightAlt, pointOf(km::kRecordCombo));
        for (int vk : {0x5C, 0xA3, 0x5B, 0xA2, 0x2C, 0x91})
            key(rightAlt, vk);
        click(rightAlt, {300, 240});
        save(rightAlt, QStringLiteral("long-combo-%1").arg(QString::fromLatin1(language)));
        // A macro capture told of a key the keyboard cannot send.
        click(rightAlt, pointOf(91));
        click(rightAlt, pointOf(km::kRecordMacro));
        key(rightAlt, 0x41);
        key(rightAlt, 0xAD);
        save(rightAlt, QStringLiteral("unsendable-%1").arg(QString::fromLatin1(language)));
        rightAlt.reject();
        UninstallHook();
        // Restores key 3 so the next language starts from the same key as the first.
        state.currentKeyId = keptKey;
    }
    return 0;
}
