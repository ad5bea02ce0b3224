// Page 1: one ordinary key, or a combination of up to six keys from the combination catalogue.

#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"

namespace km = tovik::layout::keymap;

namespace {

constexpr std::size_t kMaxComboKeys = tovik::kMaxComboKeys;

} // namespace

void CLumarDialogKeyMapSettings::setSingleMode(bool single) {
    setSelected(km::kSingleRadio, single);
    setSelected(km::kSingleCaption, single);
    setSelected(km::kComboRadio, !single);
    setSelected(km::kComboCaption, !single);
    singleMode_ = single ? 1 : 0;
    recordingSingle_ = 0;
    recordingCombo_ = 0;
    update();
}

void CLumarDialogKeyMapSettings::onPage1Click(int id) {
    const bool single = singleMode_ == 1;
    switch (id) {
    case km::kSingleRadio:
        setSingleMode(!control(km::kSingleRadio).selected);
        return;
    case km::kComboRadio:
        setSingleMode(control(km::kComboRadio).selected);
        return;
    case km::kRecordSingle:
        if (single) startCapture(Capture::Single);
        update();
        return;
    case km::kNewCombo:
        if (!single) newEntry();
        return;
    case km::kDeleteCombo:
        if (!single && !combos_.empty()) deleteEntry();
        return;
    case km::kRecordCombo:
        if (single) {
            update();
            return;
        }
        // The selected combination's keys are replaced by what is recorded.
        if (startCapture(Capture::Combo)) {
            addEntryToRecordInto(1);
            comboContent_.clear();
        }
        update();
        return;
    default:
        return;
    }
}

void CLumarDialogKeyMapSettings::singleKeyCaptured(const tovik::keymap::CapturedKey& key) {
    if (key.release || key.code == lastCode_) return;
    const int h = static_cast<int>(state_.codeToHw[static_cast<std::size_t>(key.code & tovik::kKeyCodeMask)]);
    if (h <= 0) {
        // A key the keyboard has no code for cannot be chosen; the choice made before stays and the
        // capture goes on once the user has read why.
        tellDuringCapture(unsupportedKeyText());
        update();
        return;
    }
    // A key whose code the keyboard knows under another key code simply chooses that key.
    singleCode_ = static_cast<int>(state_.hwToCode[static_cast<std::size_t>(h)]);
    update(control(km::kChosenKeyLabel).qrect());
}

void CLumarDialogKeyMapSettings::comboKeyCaptured(const tovik::keymap::CapturedKey& key) {
    if (key.release || key.code == lastCode_) return;
    if (comboContent_.size() >= kMaxComboKeys) return;
    comboContent_.setItem(static_cast<int32_t>(comboContent_.size()), state_.labelForCode(key.code, false));
    preparePage1();
    repaintRows(141, 146);
}

void CLumarDialogKeyMapSettings::preparePage1() {
    CSkinControl& chosen = control(km::kChosenKeyLabel);
    const QString name = QString::fromStdString(state_.labelForCode(singleCode_, false));
    chosen.setText("zh-CN", name);
    chosen.setText("en-US", name);
    paintRows(1);
    QStringList keys;
    for (const auto& item : comboContent_.items())
        keys << QString::fromStdString(item);
    const QString text = keys.join(QStringLiteral(" + "));
    if (keysBox_->toPlainText() != text) {
        keysBox_->setFont(fittingFont(text));
        keysBox_->setPlainText(text);
    }
}

QFont CLumarDialogKeyMapSettings::fittingFont(const QString& text) const {
    // Six long key names do not fit the box in the skin's font: the font gets smaller until every line
    // shows, as the box has no scroll bar of the skin's look.
    QFont font = resources().fontEntry(km::kEditFont);
    const int margin = static_cast<int>(keysBox_->document()->documentMargin());
    const QSize room = keysBox_->viewport()->size() - QSize(2 * margin, 2 * margin);
    constexpr int kSmallestPixels = 8;
    for (int pixels = QFontInfo(font).pixelSize(); pixels > kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), QSize(room.width(), 10000)),
                                                             Qt::TextWordWrap, text);
        if (needed.height() <= room.height()) break;
    }
    return font;
}
