/*
 * Sets up the controls, the child widgets and the three catalogues from AppState. loadSlot then
 * asks each page in turn to take the edited slot and shows the first one that accepts. Clicks go
 * through onCommand, which first ends an open rename or a running capture. It then sends the click
 * to a pane row, a fixed button, a tab or the page the id belongs to. Each paint asks the shown
 * page to set its selections, lets decorate offer a tooltip and lets the tip follow. Only confirm
 * writes the catalogues and the shown page's choice into AppState.
 */
#include "keymap/LumarDialogKeyMapSettings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "TovikHWI/Hook.h"
#include "keymap/ControlTable.h"
#include "model/KeyCaptions.h"
#include "model/SlotAssignment.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::AssignKind;
using tovik::ViewList;
using tovik::keymap::pageAt;
using tovik::keymap::pageNumber;

namespace {

QString fromView(std::string_view text) {
    // Builds the string from the pointer and the size, so the view needs no terminating zero.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The base window starts with page 1's pictures, which matches page_'s initial SingleCombo.
// showPage swaps them later.
CLumarDialogKeyMapSettings::CLumarDialogKeyMapSettings(tovik::AppState& state, CLumarHWI& device,
                                                       SkinResources& resources, QWidget* owner)
    : SkinWindow(resources, km::kTableSize,
                 {km::normalPicture(pageNumber(Page::SingleCombo)),
                  km::hoverPicture(pageNumber(Page::SingleCombo)),
                  km::pressedPicture(pageNumber(Page::SingleCombo))},
                 owner),
      state_(state), device_(device) {
    setWindowTitle(QStringLiteral("Tovik"));
    // Fills the public services member with the desktop's implementations. Because it is a plain
    // member, it can be replaced after construction.
    services = desktopServices();

    // The pointer function is called when the tip's timer fires, so the tip is placed where the
    // mouse is at that moment.
    tip_ = std::make_unique<tovik::keymap::ItemTip>(*this, [this] { return mapToGlobal(mousePoint()); });

    setupWindow(false);
    tovik::keymap::fillControlTable(controls());
    createChildren();

    // The catalogues open from the model's copies. The dialog edits these copies, and only confirm
    // assigns them back.
    single_.combos().open(state_.predefinedCombos);
    macro_.macros().open(state_.predefinedMacros);
    emulation_.emus().open(state_.predefinedEmus);

    // The slot is loaded after the catalogues are open, because the macro and emulation pages hand
    // the slot's content to their catalogue.
    loadSlot();
}

CLumarDialogKeyMapSettings::~CLumarDialogKeyMapSettings() {
    // However the dialog ends, no capture may outlive it.
    if (session_.running()) {
        // The hook is uninstalled before the session is told to stop.
        UninstallHook();
        session_.stop();
    }
    // Runs whether or not a capture was running.
    releaseGrab();
}

const tovik::keymap::FunctionPage& CLumarDialogKeyMapSettings::functionPage(Page page) const {
    // Looks through the four function pages. An unknown page falls back to the media page, so a
    // reference is always returned.
    for (const auto* p : {&media_, &mouse_, &function_, &power_}) {
        if (p->page() == page) return *p;
    }
    return media_;
}

tovik::keymap::ChoicePage& CLumarDialogKeyMapSettings::choiceOf(Page page) {
    // Page numbers start at 1. For example, the macro page, number 2, is pages_[1].
    return *pages_[static_cast<std::size_t>(pageNumber(page) - 1)];
}

tovik::keymap::CataloguePane* CLumarDialogKeyMapSettings::catalogueOf(Page page) {
    return choiceOf(page).catalogue();
}

QFont CLumarDialogKeyMapSettings::editFont() const {
    return resources().fontEntry(km::kEditFont);
}

QString CLumarDialogKeyMapSettings::titleText() const {
    // The unsupported-key notice takes precedence over every other title.
    if (session_.unsupportedKeySeen()) return unsupportedKeyText();
    // While a capture runs where the keyboard cannot be taken from the desktop, the title says so.
    if (session_.running() && services.keyboardShared && services.keyboardShared())
        return words("录制中：桌面的快捷键仍可能起作用", "Recording: shortcuts of the desktop may still act");
    // The key is named as its tooltip names it: "Right Alt", not the caption both Alt keys share.
    const QString name = fromView(tovik::keyName(state_.currentKeyId));
    // Only layer 1 counts as the FN layer; any other value is titled as the top layer.
    const bool fn = state_.currentLayer == 1;
    if (state_.language == tovik::kEnglish) {
        return QStringLiteral("KeySet Dialog — %1 (%2)").arg(name, fn ? "FN Layer" : "Top Layer");
    }
    // The layer index is 0 or 1 only, so kLayerWords is read within its first two entries.
    const auto layer = static_cast<std::size_t>(fn ? 1 : 0);
    return QString::fromUtf8("按键设置窗口 — %1（%2）")
        .arg(name, fromView(tovik::kLayerWords[layer].chinese));
}

void CLumarDialogKeyMapSettings::createChildren() {
    widgets_ = tovik::keymap::createEditorWidgets(*this, resources());
    // The filter lets eventFilter see focus leaving these boxes and Escape in the rename box.
    for (QLineEdit* box : {widgets_.count, widgets_.interval, widgets_.rename})
        box->installEventFilter(this);
    renameBox_ = std::make_unique<tovik::keymap::RenameBox>(*widgets_.rename);
    connect(widgets_.rename, &QLineEdit::returnPressed, this, [this] {
        // Return commits only while a rename is open, so a stray Return in the closed box does
        // nothing.
        if (renameBox_->isOpen()) renameBox_->commit();
    });
    for (QLineEdit* box : {widgets_.count, widgets_.interval})
        connect(box, &QLineEdit::textEdited, this, [this, box] { choiceOf(page_).boxEdited(box); });
}

void CLumarDialogKeyMapSettings::placeChildren() {
    // Each child's visibility and enabled state come from the layout table for the shown page's
    // number.
    const km::PageChildren& children = km::pageChildren(page());
    auto apply = [](QWidget* w, km::ChildState s) {
        w->setVisible(s.shown);
        w->setEnabled(s.enabled);
    };
    apply(widgets_.count, children.count);
    apply(widgets_.interval, children.interval);
    apply(widgets_.keysBox, children.keysBox);
    // An open rename box keeps its state, so placing children does not hide it mid-edit.
    if (!renameBox_->isOpen()) apply(widgets_.rename, children.rename);
    const tovik::keymap::CataloguePane* pane = catalogueOf(page_);
    auto placeBar = [&](CSkinScrollBar* bar, const km::BarPlacement& placement, const ViewList* list) {
        // A negative left edge means the layout gives no position, so the bar keeps its geometry.
        if (placement.rect.left >= 0) {
            // The bar's own cell size wins when it is positive. For example, with cell size 0 and
            // a rect 17 pixels wide, the bar is 17 wide.
            const int thickness = bar->cellSize() > 0 ? bar->cellSize() : placement.rect.width();
            bar->setGeometry(placement.rect.left, placement.rect.top, thickness, placement.rect.height());
        }
        if (placement.shown && list) {
            tovik::keymap::setBarRange(*bar, static_cast<int>(list->size()), placement.rows);
        } else {
            // A hidden bar keeps an empty range.
            tovik::keymap::setBarRange(*bar, 0, placement.rows);
            bar->changeRange(-(placement.rows - 1));
        }
        bar->setVisible(placement.shown);
    };
    // Function pages have no catalogue pane, so both bars get empty ranges there.
    placeBar(widgets_.catalogueBar, children.catalogueBar, pane ? &pane->catalogue() : nullptr);
    placeBar(widgets_.contentBar, children.contentBar,
             pane && pane->contentRows() ? &pane->content() : nullptr);
}

void CLumarDialogKeyMapSettings::loadSlot() {
    const auto s =
        static_cast<std::size_t>(tovik::AppState::slotIndex(state_.currentKeyId, state_.currentLayer));
    // An index outside the slot table reads slot 0 for the code, the content and the mode alike.
    const bool inRange = s < static_cast<std::size_t>(tovik::kSlotCount);
    const int hw = state_.hwCodes[inRange ? s : 0];
    const ViewList& content = state_.comboKeys[inRange ? s : 0];
    const auto kind = static_cast<AssignKind>(state_.modes[inRange ? s : 0]);
    // A slot of another page's kind opens with single-key mode set, so page 1 always shows what a
    // Confirm there would store.
    single_.setSingleMode(true);
    Page page = Page::SingleCombo;
    // Pages are asked in order from 1 to 7, and the first one whose load accepts the kind is
    // shown. If none accepts, page 1 is shown.
    for (tovik::keymap::ChoicePage* choice : pages_) {
        if (choice->load(kind, hw, content)) {
            page = choice->page();
            break;
        }
    }
    showPage(page);
}

void CLumarDialogKeyMapSettings::showPage(Page page) {
    // The boxes are settled while page_ still names the old page, so the page that owned the typed
    // values settles them.
    settleBoxes();
    page_ = page;
    setPictures(
        {km::normalPicture(this->page()), km::hoverPicture(this->page()), km::pressedPicture(this->page())});
    placeChildren();
    // The tip and the unsupported-key notice are dropped, so nothing from the old page carries
    // over to the new one.
    tip_->clear();
    session_.forgetUnsupportedKey();
    tip_->hide();
    update();
}

void CLumarDialogKeyMapSettings::settleBoxes() {
    widgets_.typingIn = nullptr;
    choiceOf(page_).settleBoxes();
}

bool CLumarDialogKeyMapSettings::isActive(const CSkinControl& c) const {
    const int p = km::pageOf(c.id);
    // Controls on page 0 belong to every page. All others are live only on the shown page.
    return p == 0 || p == page();
}

bool CLumarDialogKeyMapSettings::drawsCaption(const CSkinControl& c) const {
    return (c.isLabel || c.showsText) && c.textVisible;
}

int CLumarDialogKeyMapSettings::captionAlignment(const CSkinControl& c) const {
    // textFormat 0 aligns to the top left; any other value centres horizontally.
    return c.textFormat == 0 ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignTop);
}

void CLumarDialogKeyMapSettings::setSelected(int id, bool selected) {
    CSkinControl& c = control(id);
    // The change is made only when the lookup returns the control with this exact id.
    if (c.id == id) c.selected = selected;
}

void CLumarDialogKeyMapSettings::setCaptionVisible(int id, bool visible) {
    CSkinControl& c = control(id);
    if (c.id == id) c.textVisible = visible;
}

void CLumarDialogKeyMapSettings::repaintRows(const km::PaneRow& pane) {
    for (const auto& c : controls()) {
        // A pane's row ids are consecutive, from firstRow to firstRow + rows - 1. Only those
        // rectangles are repainted.
        if (c.id >= pane.firstRow && c.id < pane.firstRow + pane.rows) update(c.qrect());
    }
}

void CLumarDialogKeyMapSettings::preparePaint() {
    // Every paint starts with no tip. decorate may offer one, and paintOverlay then shows it or
    // hides the window.
    tip_->clear();
    // The title is rebuilt on every paint, so a change of language, capture or notice shows at the
    // next paint.
    control(km::kTitle).setText(state_.language, titleText());
    choiceOf(page_).prepare();
}

void CLumarDialogKeyMapSettings::decorate(QPainter&, const CSkinControl& c) {
    // The tooltip follows the hover picture: only an unselected item under the pointer has one.
    if (c.selected || c.isLabel || !c.contains(mousePoint()) || !tovik::keymap::isFunctionItem(c)) return;
    auto& record = const_cast<CSkinControl&>(c);
    tip_->offer(record.tipText(state_.language));
}

void CLumarDialogKeyMapSettings::paintOverlay(QPainter&) {
    tip_->follow();
}

void CLumarDialogKeyMapSettings::onCommand(int id) {
    // The confirm and cancel ids pass through the rename and single or combo stages. Other clicks
    // are used up there.
    const bool confirmOrCancel = id == km::kConfirm || id == km::kCancel;
    if (renameBox_->isOpen()) {
        renameBox_->commit();
        // The click that ended the rename does nothing else unless it is Confirm or Cancel.
        if (!confirmOrCancel) return;
    }
    const Capture running = session_.kind();
    if (running == Capture::Single || running == Capture::Combo) {
        stopCapture();
        // Stopping a single-key or combo capture uses up the click, except Confirm and Cancel,
        // which still act.
        if (!confirmOrCancel) return;
    }
    if (running == Capture::Macro || running == Capture::Emu) {
        stopCapture();
        // A macro or emulation capture is only stopped. Even Confirm or Cancel does nothing more
        // on that click.
        return;
    }
    // Pane rows are matched before the fixed buttons and tabs.
    if (const km::PaneRow* pane = km::paneOfRow(id)) {
        rowClick(*pane, id);
        return;
    }
    switch (id) {
    case km::kDefault:
        setDefault();
        return;
    case km::kConfirm:
        confirm();
        return;
    case km::kCancel:
    // Cancel and Close both reject, discarding all edits.
    case km::kClose:
        reject();
        return;
    default:
        break;
    }
    if (id >= km::kFirstTab && id <= km::kLastTab) {
        // Tab ids are consecutive. For example, kFirstTab shows page 1 and kFirstTab + 2 shows
        // page 3.
        showPage(pageAt(id - km::kFirstTab + 1));
    } else if (km::pageOf(id) != 0) {
        // The click goes to the page the id belongs to, which is not necessarily the shown page.
        choiceOf(pageAt(km::pageOf(id))).click(id);
    }
}

void CLumarDialogKeyMapSettings::rowClick(const km::PaneRow& pane, int id) {
    const Page page = pageAt(pane.page);
    if (pane.catalogue) {
        // Rows are passed relative to the pane's first row. For example, firstRow + 3 becomes row
        // 3.
        catalogueOf(page)->catalogueRowClick(id - pane.firstRow);
    } else {
        choiceOf(page).contentRowClick(id - pane.firstRow);
    }
}

void CLumarDialogKeyMapSettings::confirm() {
    // Typed values are settled first, so the stored content holds what the boxes show.
    settleBoxes();
    // Every catalogue is written as the dialog holds it, whichever page is shown: what was recorded or
    // renamed on another page is the user's work too.
    for (tovik::keymap::ChoicePage* choice : pages_) {
        if (tovik::keymap::CataloguePane* pane = choice->catalogue()) pane->storeContentIfOnEntry();
    }
    state_.predefinedCombos = single_.combos().catalogue();
    state_.predefinedMacros = macro_.macros().catalogue();
    state_.predefinedEmus = emulation_.emus().catalogue();
    const int slotIndex = tovik::AppState::slotIndex(state_.currentKeyId, state_.currentLayer);
    // An index outside 0 to kSlotCount - 1 writes slot 0, matching what loadSlot reads.
    const auto s = static_cast<std::size_t>(slotIndex < 0 || slotIndex >= tovik::kSlotCount ? 0 : slotIndex);
    tovik::SlotFunction chosen;
    // Only the shown page stores its choice, so a choice made on another page is not assigned.
    choiceOf(page_).store({chosen});
    tovik::assignFunction(state_, static_cast<int32_t>(s), chosen);
    update();
    // Accepted only after the model has been written.
    accept();
}

void CLumarDialogKeyMapSettings::setDefault() {
    // Default gives the edited key its default function; the catalogues are the user's work and stay.
    for (tovik::keymap::ChoicePage* choice : pages_)
        choice->forget();
    showPage(Page::SingleCombo);
    single_.chooseDefault();
    update();
}

void CLumarDialogKeyMapSettings::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_KEY_CAPTURED) {
        // A captured-key message carries the raw wParam and lParam that decodeCapturedKey reads.
        keyCaptured(wParam, lParam);
    } else if (message == WM_VSCROLL) {
        // The low 16 bits of wParam are the request and the high 16 bits the signed track
        // position; lParam is the bar. For example, wParam 0xFFFF0005 gives request 5 and position
        // -1.
        onScroll(reinterpret_cast<CSkinScrollBar*>(lParam), static_cast<int>(wParam & 0xffff),
                 static_cast<int>(static_cast<int16_t>((wParam >> 16) & 0xffff)));
    }
}

void CLumarDialogKeyMapSettings::onScroll(CSkinScrollBar* bar, int request, int trackPosition) {
    // Only the two shared bars scroll the shown page's catalogue. On function pages there is no
    // pane and nothing happens.
    if (bar != widgets_.catalogueBar && bar != widgets_.contentBar) return;
    if (tovik::keymap::CataloguePane* pane = catalogueOf(page_)) pane->scroll(*bar, request, trackPosition);
}

bool CLumarDialogKeyMapSettings::eventFilter(QObject* watched, QEvent* event) {
    const bool renaming = watched == widgets_.rename && renameBox_->isOpen();
    // When an open rename box loses focus, it commits, unless a commit is already running and
    // caused the focus change.
    if (renaming && event->type() == QEvent::FocusOut && !renameBox_->committing()) renameBox_->commit();
    // Escape in the box gives up the rename or the delay edit, not the dialog and all its work.
    if (renaming && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // ShortcutOverride is accepted too, so Escape reaches the box and not a dialog shortcut.
        // The rename is cancelled once, on the key press.
        if (event->type() == QEvent::KeyPress) renameBox_->cancel();
        event->accept();
        return true;
    }
    if ((watched == widgets_.count || watched == widgets_.interval) && event->type() == QEvent::FocusOut)
        settleBoxes();
    return SkinWindow::eventFilter(watched, event);
}

void CLumarDialogKeyMapSettings::keyPressEvent(QKeyEvent* event) {
    // An accidental Enter must not end the dialog and lose the edits; Escape still cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    SkinWindow::keyPressEvent(event);
}

void CLumarDialogKeyMapSettings::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        SkinWindow::mouseReleaseEvent(event);
        return;
    }
    // The right button opens the step menu only on the macro page, and not while a capture runs.
    if (page_ != Page::Macro || session_.running()) return;
    macro_.rightClick(event->position().toPoint(), event->globalPosition().toPoint());
}

void CLumarDialogKeyMapSettings::done(int result) {
    // Every way the dialog ends stops a running capture and releases the grab before the base
    // window closes.
    if (session_.running()) stopCapture();
    releaseGrab();
    tip_->hide();
    SkinWindow::done(result);
}
