/*
 * Runs the editor page where a key is set to one key or to a combination taken from the
 * combination catalogue. singleMode_ decides what store writes to the slot: the chosen key code
 * turned back into a hardware code, or the catalogue pane's content list. load fills the page from
 * a slot's kind, and click handles the radios and the record, new and delete buttons. While the
 * host's capture session runs, captured keys either replace the single choice or are appended to
 * the combination. prepare paints the chosen-key label, the catalogue rows and the combination
 * text box, whose font fittingFont shrinks until the text fits.
 */
#include "keymap/SingleComboPage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>

#include "keymap/CaptureSession.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

namespace {

constexpr std::size_t kMaxComboKeys = tovik::kMaxComboKeys;

} // namespace

SingleComboPage::SingleComboPage(EditorHost& host)
    : host_(host), combos_(host, Page::SingleCombo, kComboViewRows, CatalogueKind::Combos) {}

// hwToCode is indexed directly, so a code outside 0..kKeyCodeTableSize-1 gives -1 instead of a
// read past the array.
int SingleComboPage::codeOfHw(int hw) const {
    return hw < 0 || hw >= kKeyCodeTableSize
               ? -1
               : static_cast<int>(host_.state().hwToCode[static_cast<std::size_t>(hw)]);
}

// A Single slot only sets the code and leaves the mode as it is, while a Combo slot switches to
// combination mode and selects or adds the catalogue entry with that content; any other kind
// returns false.
bool SingleComboPage::load(AssignKind kind, int hwCode, const ViewList& content) {
    switch (kind) {
    case AssignKind::Single:
        singleCode_ = codeOfHw(hwCode);
        return true;
    case AssignKind::Combo:
        setSingleMode(false);
        combos_.selectOrAdd(content);
        return true;
    default:
        return false;
    }
}

void SingleComboPage::store(const SlotWriter& slot) const {
    const AppState& state_ = host_.state();
    if (singleMode_) {
        // With no single key chosen (-1), nothing is written.
        if (singleCode_ >= 0) {
            slot.code(static_cast<int>(
                          state_.codeToHw[static_cast<std::size_t>(singleCode_ & tovik::kKeyCodeMask)]),
                      AssignKind::Single);
        }
    } else {
        slot.list(combos_.content(), AssignKind::Combo);
    }
}

void SingleComboPage::chooseDefault() {
    setSingleMode(true);
    const AppState& state = host_.state();
    // With a negative current key the choice is cleared to -1; otherwise the key's default
    // hardware code on the current layer is turned into its key code.
    singleCode_ =
        state.currentKeyId < 0 ? -1 : codeOfHw(state.defaultHwCode(state.currentKeyId, state.currentLayer));
}

void SingleComboPage::setSingleMode(bool single) {
    host_.setSelected(km::kSingleRadio, single);
    host_.setSelected(km::kSingleCaption, single);
    host_.setSelected(km::kComboRadio, !single);
    host_.setSelected(km::kComboCaption, !single);
    singleMode_ = single;
    host_.refresh();
}

void SingleComboPage::click(int id) {
    const bool single = singleMode_;
    switch (id) {
    case km::kSingleRadio:
        // The radio's state is read before it changes, so each radio toggles the mode: a click on
        // a selected radio leaves that mode, and a click on an unselected one enters it.
        setSingleMode(!host_.controlOf(km::kSingleRadio).selected);
        return;
    case km::kComboRadio:
        setSingleMode(host_.controlOf(km::kComboRadio).selected);
        return;
    case km::kRecordSingle:
        // Recording a single key needs single mode, and the page is refreshed either way.
        if (single) host_.startCapture(Capture::Single);
        host_.refresh();
        return;
    case km::kNewCombo:
        if (!single) combos_.newEntry();
        return;
    case km::kDeleteCombo:
        if (!single && !combos_.catalogue().empty()) combos_.deleteEntry();
        return;
    case km::kRecordCombo:
        if (single) {
            host_.refresh();
            return;
        }
        // The selected combination's keys are replaced by what is recorded.
        if (host_.startCapture(Capture::Combo)) {
            // An entry is readied and emptied only once the capture has started, so a refused
            // capture leaves the catalogue untouched.
            combos_.addEntryToRecordInto();
            combos_.content().clear();
        }
        host_.refresh();
        return;
    default:
        return;
    }
}

void SingleComboPage::keyCaptured(const CapturedKey& key) {
    if (host_.session().kind() == Capture::Single) {
        singleKeyCaptured(key);
    } else {
        comboKeyCaptured(key);
    }
}

void SingleComboPage::singleKeyCaptured(const CapturedKey& key) {
    const AppState& state_ = host_.state();
    // Releases are ignored, as is a code equal to the session's last code.
    if (key.release || key.code == host_.session().lastCode()) return;
    const int h = static_cast<int>(state_.codeToHw[static_cast<std::size_t>(key.code & tovik::kKeyCodeMask)]);
    if (h <= 0) {
        // A key the keyboard has no code for cannot be chosen; the choice made before stays and the
        // capture goes on once the user has read why.
        host_.tellDuringCapture(host_.unsupportedKeyText());
        host_.refresh();
        return;
    }
    // A key whose code the keyboard knows under another key code simply chooses that key.
    singleCode_ = static_cast<int>(state_.hwToCode[static_cast<std::size_t>(h)]);
    host_.repaintControl(km::kChosenKeyLabel);
}

void SingleComboPage::comboKeyCaptured(const CapturedKey& key) {
    if (key.release || key.code == host_.session().lastCode()) return;
    ViewList& comboContent_ = combos_.content();
    // Keys beyond kMaxComboKeys are dropped without notice; each accepted key is set at the index
    // equal to the current size, which appends it, and is labelled without a direction.
    if (comboContent_.size() >= kMaxComboKeys) return;
    comboContent_.setItem(static_cast<int32_t>(comboContent_.size()),
                          host_.state().labelForCode(key.code, false));
    // prepare rebuilds the joined key text before the content pane's rows are repainted.
    prepare();
    host_.repaintRows(*km::paneOf(pageNumber(Page::SingleCombo), false));
}

void SingleComboPage::captureEnded(Capture kind) {
    // Only a combination capture stores the recorded content into its catalogue entry, because a
    // single capture has already set singleCode_.
    if (kind == Capture::Combo) combos_.storeContentIfOnEntry();
}

void SingleComboPage::prepare() {
    CSkinControl& chosen = host_.controlOf(km::kChosenKeyLabel);
    const QString name = QString::fromStdString(host_.state().labelForCode(singleCode_, false));
    chosen.setText(std::string(kChinese), name);
    chosen.setText(std::string(kEnglish), name);
    combos_.paintRows();
    QStringList keys;
    for (const auto& item : combos_.content().items())
        keys << QString::fromStdString(item);
    const QString text = keys.join(QStringLiteral(" + "));
    QPlainTextEdit* keysBox = host_.widgets().keysBox;
    // The font is measured and the text set only when the joined text has changed.
    if (keysBox->toPlainText() != text) {
        keysBox->setFont(fittingFont(text));
        keysBox->setPlainText(text);
    }
}

QFont SingleComboPage::fittingFont(const QString& text) const {
    // Six long key names do not fit the box in the skin's font: the font gets smaller until every line
    // shows, as the box has no scroll bar of the skin's look.
    QFont font = host_.editFont();
    const QPlainTextEdit* keysBox = host_.widgets().keysBox;
    const int margin = static_cast<int>(keysBox->document()->documentMargin());
    // The room is the viewport less the document margin on every side; for example, a 200x80
    // viewport with a margin of 4 leaves 192x72.
    const QSize room = keysBox->viewport()->size() - QSize(2 * margin, 2 * margin);
    constexpr int kSmallestPixels = 8;
    // The loop stops at the first size whose wrapped text fits the room's height. If none fits,
    // the font ends at 9 pixels, since 8 is never tried, and a font already 8 pixels or smaller is
    // returned unchanged.
    for (int pixels = QFontInfo(font).pixelSize(); pixels > kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        // The measuring rectangle is as wide as the room and 10000 pixels high, so wrapping
        // depends on the width alone and the full height is measured.
        const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), QSize(room.width(), 10000)),
                                                             Qt::TextWordWrap, text);
        if (needed.height() <= room.height()) break;
    }
    return font;
}

} // namespace tovik::keymap
