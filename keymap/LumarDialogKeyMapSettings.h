#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "keymap/CaptureSession.h"
#include "keymap/ChoicePage.h"
#include "keymap/EmulationPage.h"
#include "keymap/FunctionPage.h"
#include "keymap/ItemTip.h"
#include "keymap/MacroPage.h"
#include "keymap/RenameBox.h"
#include "keymap/SingleComboPage.h"
#include "model/AppState.h"
#include "skin/KeyMapLayout.h"
#include "skin/SkinResources.h"
#include "skin/SkinWindow.h"

class CLumarHWI;
class QLabel;

// The key assignment editor: chooses what one key does on one layer, on seven pages, and edits the
// three catalogues. It works on copies; only Confirm writes to the model. The window composes the
// pages, the capture session and the shared child widgets; the pages do the choosing.
class CLumarDialogKeyMapSettings : public SkinWindow, private tovik::keymap::EditorHost {
    Q_OBJECT
public:
    using Page = tovik::keymap::Page;
    using Capture = tovik::keymap::Capture;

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

    CLumarDialogKeyMapSettings(tovik::AppState& state, CLumarHWI& device, SkinResources& resources,
                               QWidget* owner = nullptr);
    ~CLumarDialogKeyMapSettings() override;

    Services services;

    Page shownPage() const { return page_; }
    // The shown page as the layout table numbers it.
    int page() const { return tovik::keymap::pageNumber(page_); }
    void showPage(Page page);
    void showPage(int number) { showPage(tovik::keymap::pageAt(number)); }

    // The parts, for tests.
    const tovik::keymap::SingleComboPage& singleComboPage() const { return single_; }
    const tovik::keymap::MacroPage& macroPage() const { return macro_; }
    const tovik::keymap::EmulationPage& emulationPage() const { return emulation_; }
    const tovik::keymap::FunctionPage& functionPage(Page page) const;
    const tovik::keymap::CaptureSession& captureSession() const { return session_; }
    const tovik::keymap::RenameBox& rename() const { return *renameBox_; }
    const tovik::keymap::EditorWidgets& childWidgets() const { return widgets_; }
    Capture capture() const { return session_.kind(); }
    int multimediaCode() const { return media_.code(); }

    // The tooltip window and the text painting gave it.
    QLabel* tooltip() const { return tip_->label(); }
    QString tooltipText() const { return tip_->text(); }
    // The title with the edited key and layer, in the current language.
    QString titleText() const;

    bool accessibleSelected(const CSkinControl& c) const override {
        return c.selected || c.id == tovik::layout::keymap::kFirstTab + page() - 1;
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
    // What the pages ask of the window.
    CSkinControl& controlOf(int id) override { return control(id); }
    std::span<CSkinControl> allControls() override { return controls(); }
    void setSelected(int id, bool selected) override;
    void refresh() override { update(); }
    void repaintControl(int id) override { update(control(id).qrect()); }
    void repaintRows(const tovik::layout::keymap::PaneRow& pane) override;
    QWidget& widget() override { return *this; }
    const tovik::AppState& state() const override { return state_; }
    QFont editFont() const override;
    tovik::keymap::EditorWidgets& widgets() override { return widgets_; }
    tovik::keymap::RenameBox& renameBox() override { return *renameBox_; }
    tovik::keymap::CaptureSession& session() override { return session_; }
    bool startCapture(Capture kind) override;
    void tell(const QString& text) override { services.message(this, text); }
    void tellDuringCapture(const QString& text) override;

    // ---- The window (LumarDialogKeyMapSettings.cpp) ----
    void createChildren();
    void placeChildren();
    void loadSlot();
    void confirm();
    void setDefault();
    void setCaptionVisible(int id, bool visible);
    void settleBoxes();
    void onScroll(CSkinScrollBar* bar, int request, int trackPosition);
    void rowClick(const tovik::layout::keymap::PaneRow& pane, int id);
    tovik::keymap::ChoicePage& choiceOf(Page page);
    // The catalogue shown on the page; nullptr on the function pages.
    tovik::keymap::CataloguePane* catalogueOf(Page page);

    // ---- Key capture (EditorCapture.cpp) ----
    static Services desktopServices();
    void stopCapture();
    void keyCaptured(uintptr_t wParam, intptr_t lParam);
    bool forwardKeyEvent(QKeyEvent* event);
    void releaseGrab();
    // Undoes the last release: it and the press that followed were a held key's repeat.
    void takeBackRelease();

    tovik::AppState& state_;
    CLumarHWI& device_;

    Page page_ = Page::SingleCombo;
    tovik::keymap::EditorWidgets widgets_;
    std::unique_ptr<tovik::keymap::RenameBox> renameBox_;
    tovik::keymap::CaptureSession session_;
    tovik::keymap::SingleComboPage single_{*this};
    tovik::keymap::MacroPage macro_{*this};
    tovik::keymap::EmulationPage emulation_{*this};
    tovik::keymap::FunctionPage media_{*this, Page::Multimedia, tovik::AssignKind::Multimedia};
    tovik::keymap::FunctionPage mouse_{*this, Page::Mouse, tovik::AssignKind::Mouse};
    tovik::keymap::FunctionPage function_{*this, Page::Function, tovik::AssignKind::Function};
    tovik::keymap::FunctionPage power_{*this, Page::Power, tovik::AssignKind::Power};
    // Every page by its number, from 1.
    const std::array<tovik::keymap::ChoicePage*, tovik::layout::keymap::kPageCount> pages_{
        &single_, &macro_, &emulation_, &media_, &mouse_, &function_, &power_};
    bool grabbed_ = false;

    std::unique_ptr<tovik::keymap::ItemTip> tip_;
};
