#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "keymap/KeyCapture.h"
#include "model/AppState.h"
#include "skin/KeyMapLayout.h"
#include "skin/SkinResources.h"
#include "skin/SkinWindow.h"

class CLumarHWI;
class CSkinScrollBar;
class QFont;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;

// The key assignment editor: chooses what one key does on one layer, on seven pages, and edits the
// three catalogues. It works on copies; only Confirm writes to the model.
class CLumarDialogKeyMapSettings : public SkinWindow {
    Q_OBJECT
public:
    // What the editor asks of the desktop; tests replace these.
    struct Services {
        std::function<void(QWidget* parent, const QString& text)> message;
        // Takes the keyboard for a capture; false when another program holds it.
        std::function<bool(QWidget& window)> grabKeyboard;
        std::function<void(QWidget& window)> releaseKeyboard;
        // Whether other programs still see the keys during a capture (Wayland: no client can take
        // the keyboard from the others, so the desktop's shortcuts may still act).
        std::function<bool()> keyboardShared;
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    enum class Capture { None, Single, Combo, Macro, Emu };

    CLumarDialogKeyMapSettings(tovik::AppState& state, CLumarHWI& device, SkinResources& resources,
                               QWidget* owner = nullptr);
    ~CLumarDialogKeyMapSettings() override;

    Services services;

    // The dialog's own state, for the pages and for tests.
    int page() const { return page_; }
    int slot() const;
    int singleMode() const { return singleMode_; }
    int singleCode() const { return singleCode_; }
    int multimediaCode() const { return multimediaCode_; }
    int mouseCode() const { return mouseCode_; }
    int functionCode() const { return functionCode_; }
    int powerCode() const { return powerCode_; }
    const tovik::ViewList& combos() const { return combos_; }
    const tovik::ViewList& comboContent() const { return comboContent_; }
    const tovik::ViewList& macros() const { return macros_; }
    const tovik::ViewList& macroSteps() const { return macroSteps_; }
    const tovik::ViewList& emus() const { return emus_; }
    const tovik::ViewList& emuContent() const { return emuContent_; }
    Capture capture() const;
    bool renaming() const { return renaming_; }
    int lastCode() const { return lastCode_; }
    // Whether the last capture left out a key the keyboard cannot send (the title says so).
    bool unsupportedKeySeen() const { return unsupportedKeySeen_; }

    QLineEdit* countEdit() const { return countEdit_; }
    QLineEdit* intervalEdit() const { return intervalEdit_; }
    QLineEdit* renameEdit() const { return renameEdit_; }
    QPlainTextEdit* keysBox() const { return keysBox_; }
    CSkinScrollBar* catalogueBar() const { return catalogueBar_; }
    CSkinScrollBar* contentBar() const { return contentBar_; }
    // The tooltip window and the text painting gave it.
    QLabel* tooltip() const { return tooltip_; }
    // The step menu while it is open.
    QMenu* stepMenu() const;
    QString tooltipText() const { return tipText_; }
    // The title with the edited key and layer, in the current language.
    QString titleText() const;
    QString unsupportedKeyText() const;

    void showPage(int page);
    bool accessibleSelected(const CSkinControl& c) const override {
        return c.selected || c.id == tovik::layout::keymap::kFirstTab + page_ - 1;
    }

protected:
    void preparePaint() override;
    bool isActive(const CSkinControl& c) const override;
    void decorate(QPainter& painter, const CSkinControl& c) override;
    bool drawsCaption(const CSkinControl& c) const override;
    int captionAlignment(const CSkinControl& c) const override;
    void paintOverlay(QPainter& painter) override;
    bool clickConsidersLabels() const override { return true; }
    void onCommand(int id) override;
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    void done(int result) override;

private:
    // ---- The window (LumarDialogKeyMapSettings.cpp) ----
    void fillControls();
    void createChildren();
    void placeChildren();
    void loadSlot();
    void confirm();
    void setDefault();
    void setSelected(int id, bool selected);
    void setCaptionVisible(int id, bool visible);
    void repaintRows(int first, int last);
    void updateTooltip();

    // ---- Page 1 (SingleComboPage.cpp) ----
    void setSingleMode(bool single);
    void onPage1Click(int id);
    void singleKeyCaptured(const tovik::keymap::CapturedKey& key);
    void comboKeyCaptured(const tovik::keymap::CapturedKey& key);
    void preparePage1();
    // The edit font, made as much smaller as the combination box needs to show the whole text.
    QFont fittingFont(const QString& text) const;

    // ---- Pages 4 to 7 (FunctionPages.cpp) ----
    static bool isFunctionItem(int id);
    void chooseFunction(int id);
    int* functionField(int page);
    void prepareFunctionPage();

    // ---- List panes, rename box, catalogue entries, scrolling (EditorList.cpp) ----
    struct PaneLists {
        tovik::ViewList* catalogue;
        tovik::ViewList* content;
        const char* patternZh;
        const char* patternEn;
    };
    PaneLists listsOf(int page);
    static bool isListRow(int id);
    void rowClick(int id);
    void catalogueRowClick(int page, int row);
    void selectEntry(int page, int newCursor, bool byScroll);
    void openRename(const CSkinControl& row, const QString& text);
    void commitRename();
    void cancelRename();
    void newEntry();
    void deleteEntry();
    // Record on an empty catalogue records into a new entry, named as New names it.
    void addEntryToRecordInto(int page);
    void onScroll(CSkinScrollBar* bar, int request, int trackPosition);
    void setBarRange(CSkinScrollBar* bar, int items, int rows);
    void storeContent(int page);
    void paintRows(int page);
    QString proposedName(const tovik::ViewList& catalogue, const char* zh, const char* en) const;

    // ---- Key capture (KeyCapture.cpp side of the window: EditorCapture.cpp) ----
    bool startCapture(Capture kind);
    void stopCapture();
    void keyCaptured(uintptr_t wParam, intptr_t lParam);
    bool forwardKeyEvent(QKeyEvent* event);
    void releaseGrab();
    // Shows a message box in the middle of a capture, which then goes on.
    void tellDuringCapture(const QString& text);
    // Undoes the last release: it and the press that followed were a held key's repeat.
    void takeBackRelease();

    // ---- Pages 2 and 3 (MacroPage.cpp, EmulationPage.cpp) ----
    void onMacroClick(int id);
    // Whether switching the macro's delay mode keeps it within the step limit; tells the user if not.
    bool conversionFits(bool toAutoInterval);
    void macroKeyCaptured(const tovik::keymap::CapturedKey& key);
    void prepareMacroPage();
    void onEmulationClick(int id);
    void emuKeyCaptured(const tovik::keymap::CapturedKey& key);
    void prepareEmulationPage();
    void countEdited();
    void intervalEdited();
    // Puts the value each box stands for back into a box left empty or below its limit.
    void settleBoxes();
    // Shows the values of the page's list in its boxes, leaving a box that already stands for them.
    void showBoxValues();
    void contentRowClick(int page, int row);
    void openStepMenu(int rowId, QPoint globalPos);
    void stepMenuCommand(int command);
    void removeStepWithItsDelay(int row);
    void reportKeysLeftPressed();

    QString tr2(const char* zh, const char* en) const;

    tovik::AppState& state_;
    CLumarHWI& device_;

    int page_ = 1;
    int singleMode_ = 1;
    int singleCode_ = -1;
    tovik::ViewList combos_, comboContent_;
    tovik::ViewList macros_, macroSteps_;
    tovik::ViewList emus_, emuContent_;
    int multimediaCode_ = -1;
    int mouseCode_ = -1;
    int functionCode_ = -1;
    int powerCode_ = -1;
    int recordingSingle_ = 0;
    int recordingCombo_ = 0;
    int recordingMacro_ = 0;
    int recordingEmu_ = 0;
    bool renaming_ = false;
    int editingDelay_ = 0;
    int lastCode_ = -1;
    int64_t lastEventTime_ = 0; // steady-clock nanoseconds; 0: no key message yet
    std::array<bool, 256> keyDown_{};
    std::array<int, 256> downCode_{}; // code recorded for each key that keyDown_ holds down
    int menuRow_ = -1;
    bool grabbed_ = false;
    bool committing_ = false;
    // The last key event forwarded, when it was a release: a press with the same server time is a repeat.
    struct RepeatRelease {
        int scanCode = -1;
        quint64 timestamp = 0;
    } repeatRelease_;
    // What the last captured release changed, to take it back.
    struct BeforeRelease {
        int vk = -1;
        bool down = false;
        int macroSteps = 0;
        int64_t lastEventTime = 0;
        int lastCode = -1;
    } beforeRelease_;
    bool noticeOpen_ = false;         // a message box is open in the middle of a capture
    bool unsupportedKeySeen_ = false; // the running capture left out a key the keyboard cannot send
    tovik::keymap::ShiftTracker shiftTracker_;

    QLineEdit* countEdit_ = nullptr;
    QLineEdit* intervalEdit_ = nullptr;
    QLineEdit* renameEdit_ = nullptr;
    QLineEdit* typingIn_ = nullptr; // the count or interval box the user types in, until it is left
    QPlainTextEdit* keysBox_ = nullptr;
    CSkinScrollBar* catalogueBar_ = nullptr;
    CSkinScrollBar* contentBar_ = nullptr;
    QLabel* tooltip_ = nullptr;
    QTimer* tooltipTimer_ = nullptr;
    QString tipText_;
    QPointer<QMenu> stepMenu_;
};
