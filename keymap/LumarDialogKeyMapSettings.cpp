#include "keymap/LumarDialogKeyMapSettings.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWindow>

#include "TovikHWI/Hook.h"
#include "model/EntryName.h"
#include "model/KeyCaptions.h"
#include "model/KeyCodes.h"
#include "model/SlotAssignment.h"
#include "skin/MessageBox.h"
#include "skin/ScrollBarSkinLayout.h"
#include "skin/SkinColor.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::AssignKind;
using tovik::ViewList;

namespace {

// A typed or pasted name that a profile could not keep is not taken.
class EntryNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        return tovik::entryNameProblem(text.toStdString()) ? Invalid : Acceptable;
    }
};

// Under X11 the grab is exclusive and fails while another program holds the keyboard. Where no
// program can grab the keyboard from the others (Wayland), the capture runs while the editor has the
// focus.
bool grabKeyboardOf(QWidget& window) {
    QWindow* handle = window.windowHandle();
    const bool exclusive = QGuiApplication::platformName() == QLatin1String("xcb");
    if (exclusive && (!handle || !handle->setKeyboardGrabEnabled(true))) return false;
    window.grabKeyboard();
    return true;
}

void releaseKeyboardOf(QWidget& window) {
    window.releaseKeyboard();
    if (QWindow* handle = window.windowHandle()) handle->setKeyboardGrabEnabled(false);
}

CSkinControl controlFromRow(const km::EditorControlRow& s) {
    CSkinControl c;
    c.id = s.id;
    c.rect = s.rect;
    if (s.zh) c.setText("zh-CN", QString::fromUtf8(s.zh));
    if (s.en) c.setText("en-US", QString::fromUtf8(s.en));
    if (s.tipZh) c.setTip("zh-CN", QString::fromUtf8(s.tipZh));
    if (s.tipEn) c.setTip("en-US", QString::fromUtf8(s.tipEn));
    c.isLabel = s.isLabel;
    c.showsText = s.showsText;
    c.textVisible = s.textVisible;
    c.textFormat = s.textFormat;
    c.fontIndex = s.fontIndex;
    c.textColor = toColor(s.textColor);
    c.selectedTextColor = toColor(s.selectedTextColor);
    c.value = s.value;
    c.role = roleOf(s.look);
    return c;
}

bool showsTip(int id) {
    return (id >= 401 && id <= 418) || (id >= 601 && id <= 633) || (id >= 701 && id <= 703);
}

} // namespace

CLumarDialogKeyMapSettings::CLumarDialogKeyMapSettings(tovik::AppState& state, CLumarHWI& device,
                                                       SkinResources& resources, QWidget* owner)
    : SkinWindow(resources, km::kTableSize,
                 {km::normalPicture(1), km::hoverPicture(1), km::pressedPicture(1)}, owner),
      state_(state), device_(device) {
    setWindowTitle(QStringLiteral("Tovik"));
    services.message = showMessageBox;
    services.grabKeyboard = grabKeyboardOf;
    services.releaseKeyboard = releaseKeyboardOf;
    services.keyboardShared = [] {
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    };
    services.now = [] { return std::chrono::steady_clock::now(); };

    tooltip_ = new QLabel(this, Qt::ToolTip);
    tooltip_->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 255); background: rgb(255, 255, 0); "
                                           "border: 1px solid rgb(0, 0, 255); padding: 2px; }"));
    tooltip_->hide();
    tooltipTimer_ = new QTimer(this);
    tooltipTimer_->setSingleShot(true);
    tooltipTimer_->setInterval(100);
    connect(tooltipTimer_, &QTimer::timeout, this, [this] {
        if (tipText_.isEmpty()) return;
        tooltip_->setText(tipText_);
        tooltip_->adjustSize();
        tooltip_->move(mapToGlobal(mousePoint()) + QPoint(12, 18));
        tooltip_->show();
    });

    setupWindow(false);
    fillControls();
    createChildren();

    combos_ = state_.predefinedCombos;
    combos_.SizeOfView = 5;
    comboContent_ = combos_.childAt(combos_.CursorPos);
    comboContent_.SizeOfView = 5;
    macros_ = state_.predefinedMacros;
    macros_.SizeOfView = 7;
    macroSteps_ = macros_.childAt(macros_.CursorPos);
    macroSteps_.SizeOfView = 7;
    emus_ = state_.predefinedEmus;
    emus_.SizeOfView = 7;
    emuContent_ = emus_.childAt(emus_.CursorPos);
    emuContent_.SizeOfView = 7;

    loadSlot();
}

CLumarDialogKeyMapSettings::~CLumarDialogKeyMapSettings() {
    // However the dialog ends, no capture may outlive it.
    if (capture() != Capture::None) {
        UninstallHook();
        recordingSingle_ = recordingCombo_ = recordingMacro_ = recordingEmu_ = 0;
    }
    releaseGrab();
}

QString CLumarDialogKeyMapSettings::tr2(const char* zh, const char* en) const {
    return QString::fromUtf8(state_.language == "en-US" ? en : zh);
}

int CLumarDialogKeyMapSettings::slot() const {
    const int s = tovik::AppState::slotIndex(state_.currentKeyId, state_.currentLayer);
    return s < 0 || s >= tovik::kSlotCount ? 0 : s;
}

CLumarDialogKeyMapSettings::Capture CLumarDialogKeyMapSettings::capture() const {
    if (recordingSingle_) return Capture::Single;
    if (recordingCombo_) return Capture::Combo;
    if (recordingMacro_) return Capture::Macro;
    if (recordingEmu_) return Capture::Emu;
    return Capture::None;
}

QString CLumarDialogKeyMapSettings::unsupportedKeyText() const {
    return tr2("这个键不能设置到键盘上。", "This key cannot be assigned on the keyboard.");
}

QString CLumarDialogKeyMapSettings::titleText() const {
    if (unsupportedKeySeen_) return unsupportedKeyText();
    // While a capture runs where the keyboard cannot be taken from the desktop, the title says so.
    if (capture() != Capture::None && services.keyboardShared && services.keyboardShared())
        return state_.language == "en-US"
                   ? QStringLiteral("Recording: shortcuts of the desktop may still act")
                   : QString::fromUtf8("录制中：桌面的快捷键仍可能起作用");
    // The key is named as its tooltip names it: "Right Alt", not the caption both Alt keys share.
    const std::string_view keyName = tovik::keyName(state_.currentKeyId);
    const QString name = QString::fromUtf8(keyName.data(), static_cast<qsizetype>(keyName.size()));
    const bool fn = state_.currentLayer == 1;
    if (state_.language == "en-US") {
        return QStringLiteral("KeySet Dialog — %1 (%2)").arg(name, fn ? "FN Layer" : "Top Layer");
    }
    return QString::fromUtf8("按键设置窗口 — %1（%2）").arg(name, QString::fromUtf8(fn ? "Fn层" : "顶层"));
}

void CLumarDialogKeyMapSettings::fillControls() {
    auto table = controls();
    std::size_t slot = 0;
    for (const auto& row : km::controls())
        table[slot++] = controlFromRow(row);
}

void CLumarDialogKeyMapSettings::createChildren() {
    const QFont& font = resources().fontEntry(km::kEditFont);
    QPalette palette;
    palette.setBrush(QPalette::Base, resources().editBrush());
    palette.setColor(QPalette::Window, toColor(km::kEditTextBackground));
    palette.setColor(QPalette::Text, toColor(km::kEditText));
    palette.setColor(QPalette::Highlight, QColor(255, 111, 0));
    palette.setColor(QPalette::HighlightedText, toColor(km::kEditTextBackground));
    auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);

    auto makeEdit = [&](const tovik::layout::Rect& r) {
        auto* edit = new QLineEdit(this);
        edit->setFont(font);
        edit->setPalette(palette);
        edit->setFrame(false);
        edit->setGeometry(r.left, r.top, r.width(), r.height());
        return edit;
    };
    // A box that does not apply (the count outside "times" play, the interval with recorded delays)
    // reads as off.
    const QPalette renamePalette = palette;
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
    countEdit_ = makeEdit(km::kCountEditRect);
    countEdit_->setValidator(digits);
    intervalEdit_ = makeEdit(km::kIntervalEditRect);
    intervalEdit_->setValidator(digits);
    countEdit_->installEventFilter(this);
    intervalEdit_->installEventFilter(this);
    renameEdit_ = makeEdit({0, 0, 10, 10});
    renameEdit_->setPalette(renamePalette);
    renameEdit_->setValidator(new EntryNameValidator(renameEdit_));
    renameEdit_->setAlignment(Qt::AlignCenter);
    renameEdit_->hide();
    renameEdit_->setEnabled(false);
    renameEdit_->installEventFilter(this);
    connect(renameEdit_, &QLineEdit::returnPressed, this, [this] {
        if (renaming_) commitRename();
    });
    connect(countEdit_, &QLineEdit::textEdited, this, [this] { countEdited(); });
    connect(intervalEdit_, &QLineEdit::textEdited, this, [this] { intervalEdited(); });

    keysBox_ = new QPlainTextEdit(this);
    keysBox_->setReadOnly(true);
    keysBox_->setTextInteractionFlags(Qt::NoTextInteraction);
    keysBox_->setFont(font);
    keysBox_->setPalette(palette);
    keysBox_->setFrameShape(QFrame::NoFrame);
    keysBox_->setFocusPolicy(Qt::NoFocus);
    keysBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto& k = km::kKeysBoxRect;
    keysBox_->setGeometry(k.left, k.top, k.width(), k.height());

    const QPixmap& skin = resources().picture(tovik::layout::scroll_bar_skin::kPicture);
    for (CSkinScrollBar** bar : {&catalogueBar_, &contentBar_}) {
        *bar = new CSkinScrollBar(Qt::Vertical, this);
        (*bar)->setSkin(skin);
        (*bar)->setSkin(resources().pictureAt(tovik::layout::scroll_bar_skin::kPicture, 2));
        (*bar)->hide();
    }
}

void CLumarDialogKeyMapSettings::placeChildren() {
    const km::PageChildren& children = km::pageChildren(page_);
    auto apply = [](QWidget* w, km::ChildState s) {
        w->setVisible(s.shown);
        w->setEnabled(s.enabled);
    };
    apply(countEdit_, children.count);
    apply(intervalEdit_, children.interval);
    apply(keysBox_, children.keysBox);
    if (!renaming_) apply(renameEdit_, children.rename);
    const auto lists = listsOf(page_);
    auto placeBar = [&](CSkinScrollBar* bar, const km::BarPlacement& placement, const ViewList* list) {
        if (placement.rect.left >= 0) {
            const int thickness = bar->cellSize() > 0 ? bar->cellSize() : placement.rect.width();
            bar->setGeometry(placement.rect.left, placement.rect.top, thickness, placement.rect.height());
        }
        if (placement.shown && list) {
            setBarRange(bar, static_cast<int>(list->size()), placement.rows);
        } else {
            // A hidden bar keeps an empty range.
            setBarRange(bar, 0, placement.rows);
            bar->changeRange(-(placement.rows - 1));
        }
        bar->setVisible(placement.shown);
    };
    placeBar(catalogueBar_, children.catalogueBar, lists.catalogue);
    placeBar(contentBar_, children.contentBar, page_ == 1 ? nullptr : lists.content);
}

void CLumarDialogKeyMapSettings::setBarRange(CSkinScrollBar* bar, int items, int rows) {
    CSkinScrollBar::ScrollInfo info;
    info.mask = CSkinScrollBar::Range | CSkinScrollBar::PageSize | CSkinScrollBar::Pos;
    info.minimum = 0;
    info.maximum = items + rows - 1;
    info.page = rows;
    info.position = 0;
    bar->setScrollInfo(info, true);
}

void CLumarDialogKeyMapSettings::loadSlot() {
    const int s = slot();
    const int hw = state_.hwCodes[static_cast<std::size_t>(s)];
    const ViewList& content = state_.comboKeys[static_cast<std::size_t>(s)];
    int page = 1;
    // A slot of another page's kind opens with single-key mode set, so page 1 always shows what a
    // Confirm there would store.
    setSingleMode(true);
    switch (static_cast<AssignKind>(state_.modes[static_cast<std::size_t>(s)])) {
    case AssignKind::Single:
        singleCode_ = hw < 0 || hw >= tovik::kKeyCodeTableSize
                          ? -1
                          : static_cast<int>(state_.hwToCode[static_cast<std::size_t>(hw)]);
        break;
    case AssignKind::Combo:
        setSingleMode(false);
        ViewList::selectOrAddDefault(combos_, content);
        comboContent_ = combos_.childAt(combos_.CursorPos);
        comboContent_.SizeOfView = 5;
        break;
    case AssignKind::Macro:
        ViewList::selectOrAddDefault(macros_, content);
        macroSteps_ = macros_.childAt(macros_.CursorPos);
        macroSteps_.SizeOfView = 7;
        page = 2;
        break;
    case AssignKind::Emulation:
        ViewList::selectOrAddDefault(emus_, content);
        emuContent_ = emus_.childAt(emus_.CursorPos);
        emuContent_.SizeOfView = 7;
        page = 3;
        break;
    case AssignKind::Multimedia:
        multimediaCode_ = hw;
        page = 4;
        break;
    case AssignKind::Mouse:
        mouseCode_ = hw;
        page = 5;
        break;
    case AssignKind::Function:
        functionCode_ = hw;
        page = 6;
        break;
    case AssignKind::Power:
        powerCode_ = hw;
        page = 7;
        break;
    default:
        break;
    }
    showPage(page);
}

void CLumarDialogKeyMapSettings::showPage(int page) {
    settleBoxes();
    page_ = page < 1 || page > km::kPageCount ? 1 : page;
    setPictures({km::normalPicture(page_), km::hoverPicture(page_), km::pressedPicture(page_)});
    placeChildren();
    tipText_.clear();
    unsupportedKeySeen_ = false;
    tooltipTimer_->stop();
    tooltip_->hide();
    update();
}

bool CLumarDialogKeyMapSettings::isActive(const CSkinControl& c) const {
    const int p = km::pageOf(c.id);
    return p == 0 || p == page_;
}

bool CLumarDialogKeyMapSettings::drawsCaption(const CSkinControl& c) const {
    return (c.isLabel || c.showsText) && c.textVisible;
}

int CLumarDialogKeyMapSettings::captionAlignment(const CSkinControl& c) const {
    return c.textFormat == 0 ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignHCenter | Qt::AlignTop);
}

void CLumarDialogKeyMapSettings::setSelected(int id, bool selected) {
    CSkinControl& c = control(id);
    if (c.id == id) c.selected = selected;
}

void CLumarDialogKeyMapSettings::setCaptionVisible(int id, bool visible) {
    CSkinControl& c = control(id);
    if (c.id == id) c.textVisible = visible;
}

void CLumarDialogKeyMapSettings::repaintRows(int first, int last) {
    for (const auto& c : controls()) {
        if (c.id >= first && c.id <= last) update(c.qrect());
    }
}

void CLumarDialogKeyMapSettings::preparePaint() {
    tipText_.clear();
    CSkinControl& title = control(km::kTitle);
    const QString text = titleText();
    title.setText(state_.language, text);
    switch (page_) {
    case 1:
        preparePage1();
        break;
    case 2:
        prepareMacroPage();
        break;
    case 3:
        prepareEmulationPage();
        break;
    default:
        prepareFunctionPage();
        break;
    }
}

void CLumarDialogKeyMapSettings::decorate(QPainter&, const CSkinControl& c) {
    // The tooltip follows the hover picture: only an unselected item under the pointer has one.
    if (c.selected || c.isLabel || !c.contains(mousePoint()) || !showsTip(c.id)) return;
    auto& record = const_cast<CSkinControl&>(c);
    tipText_ = record.tipText(state_.language);
}

void CLumarDialogKeyMapSettings::paintOverlay(QPainter&) {
    updateTooltip();
}

void CLumarDialogKeyMapSettings::updateTooltip() {
    if (tipText_.isEmpty()) {
        tooltipTimer_->stop();
        tooltip_->hide();
        return;
    }
    if (tooltip_->isVisible() && tooltip_->text() == tipText_) return;
    tooltip_->hide();
    tooltipTimer_->start();
}

void CLumarDialogKeyMapSettings::onCommand(int id) {
    const bool confirmOrCancel = id == km::kConfirm || id == km::kCancel;
    if (renaming_ || editingDelay_ == 1) {
        commitRename();
        if (!confirmOrCancel) return;
    }
    if (recordingSingle_ || recordingCombo_) {
        stopCapture();
        if (!confirmOrCancel) return;
    }
    if (recordingMacro_ || recordingEmu_) {
        stopCapture();
        return;
    }
    if (isFunctionItem(id)) {
        chooseFunction(id);
        return;
    }
    if (isListRow(id)) {
        rowClick(id);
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
    case km::kClose:
        reject();
        return;
    default:
        break;
    }
    if (id >= km::kFirstTab && id < km::kFirstTab + km::kPageCount) {
        showPage(id - km::kFirstTab + 1);
    } else if (id >= 101 && id <= 107) {
        onPage1Click(id);
    } else if (id == 201 || id == 203 || (id >= 205 && id <= 210)) {
        onMacroClick(id);
    } else if (id == 302 || id == 305 || id == 306) {
        onEmulationClick(id);
    }
}

void CLumarDialogKeyMapSettings::confirm() {
    settleBoxes();
    // Every catalogue is written as the dialog holds it, whichever page is shown: what was recorded or
    // renamed on another page is the user's work too.
    for (int page = 1; page <= 3; ++page) {
        const PaneLists lists = listsOf(page);
        const ViewList& catalogue = *lists.catalogue;
        if (catalogue.ViewStartAt + catalogue.CursorPos < static_cast<int>(catalogue.size()))
            storeContent(page);
    }
    state_.predefinedCombos = combos_;
    state_.predefinedMacros = macros_;
    state_.predefinedEmus = emus_;
    const auto s = static_cast<std::size_t>(slot());
    tovik::SlotFunction chosen;
    auto store = [&](int code, AssignKind kind) { chosen = {kind, code, {}, -1}; };
    auto storeList = [&](const ViewList& content, AssignKind kind) { chosen = {kind, 0, content, -1}; };
    switch (page_) {
    case 1:
        if (singleMode_ == 1) {
            if (singleCode_ >= 0) {
                store(static_cast<int>(
                          state_.codeToHw[static_cast<std::size_t>(singleCode_ & tovik::kKeyCodeMask)]),
                      AssignKind::Single);
            }
        } else {
            storeList(comboContent_, AssignKind::Combo);
        }
        break;
    case 2:
        storeList(macroSteps_, AssignKind::Macro);
        break;
    case 3:
        storeList(emuContent_, AssignKind::Emulation);
        break;
    case 4:
        store(multimediaCode_, AssignKind::Multimedia);
        break;
    case 5:
        store(mouseCode_, AssignKind::Mouse);
        break;
    case 6:
        store(functionCode_, AssignKind::Function);
        break;
    case 7:
        store(powerCode_, AssignKind::Power);
        break;
    default:
        break;
    }
    tovik::assignFunction(state_, static_cast<int32_t>(s), chosen);
    update();
    accept();
}

void CLumarDialogKeyMapSettings::setDefault() {
    // Default gives the edited key its default function; the catalogues are the user's work and stay.
    for (int page = 4; page <= km::kPageCount; ++page) {
        if (int* field = functionField(page)) *field = -1;
    }
    showPage(1);
    recordingSingle_ = recordingCombo_ = 0;
    setSingleMode(true);
    if (state_.currentKeyId < 0) {
        singleCode_ = -1;
    } else {
        const int d = state_.defaultHwCode(state_.currentKeyId, state_.currentLayer);
        singleCode_ = d < 0 || d >= tovik::kKeyCodeTableSize
                          ? -1
                          : static_cast<int>(state_.hwToCode[static_cast<std::size_t>(d)]);
    }
    update();
}

void CLumarDialogKeyMapSettings::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_KEY_CAPTURED) {
        keyCaptured(wParam, lParam);
    } else if (message == WM_VSCROLL) {
        onScroll(reinterpret_cast<CSkinScrollBar*>(lParam), static_cast<int>(wParam & 0xffff),
                 static_cast<int>(static_cast<int16_t>((wParam >> 16) & 0xffff)));
    }
}

bool CLumarDialogKeyMapSettings::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (capture() != Capture::None) {
            if (event->type() != QEvent::ShortcutOverride) forwardKeyEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowDeactivate:
        // Losing the window loses the grab: stop as a click would, so nothing meant for another
        // program is recorded.
        if (capture() != Capture::None && !noticeOpen_) onCommand(-1);
        break;
    default:
        break;
    }
    return SkinWindow::event(event);
}

bool CLumarDialogKeyMapSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == renameEdit_ && event->type() == QEvent::FocusOut && renaming_ && !committing_) {
        commitRename();
    }
    // Escape in the box gives up the rename or the delay edit, not the dialog and all its work.
    if (watched == renameEdit_ && renaming_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress) cancelRename();
        event->accept();
        return true;
    }
    if ((watched == countEdit_ || watched == intervalEdit_) && event->type() == QEvent::FocusOut)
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

void CLumarDialogKeyMapSettings::done(int result) {
    if (capture() != Capture::None) stopCapture();
    releaseGrab();
    tooltipTimer_->stop();
    tooltip_->hide();
    SkinWindow::done(result);
}
