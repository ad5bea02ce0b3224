// Page 2: macros. The catalogue, recording with recorded delays or a fixed interval, the play mode
// radios and the count and interval boxes. The step menu is not built yet.

#include <QLineEdit>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/KeyCodes.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::ViewList;

namespace {

constexpr int kMaxAutoSteps = 1600;
constexpr int kMaxRecordedSteps = 799;
constexpr int kFirstStepRow = 241;
constexpr int kStepRows = 7;

int boxValue(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) return text.isEmpty() ? 0 : 1'000'000;
    return v > 1'000'000 ? 1'000'000 : static_cast<int>(v);
}

} // namespace

void CLumarDialogKeyMapSettings::onMacroClick(int id) {
    switch (id) {
    case km::kPlayTimes:
    case km::kPlayHeld:
    case km::kPlayToggle: {
        const int mode = id == km::kPlayTimes ? 0 : id == km::kPlayHeld ? 1 : 2;
        macroSteps_.PlayMode = mode;
        countEdit_->setEnabled(mode == 0);
        if (mode == 0) countEdit_->setFocus();
        storeContent(2);
        update();
        return;
    }
    case km::kAutoDelay:
    case km::kRecordDelay: {
        const bool autoInterval = id == km::kAutoDelay;
        if (macroSteps_.IsAutoInterval != autoInterval) {
            // Rebuild the steps: drop every delay step, or put the fixed interval between every two.
            ViewList rebuilt;
            rebuilt.SizeOfView = macroSteps_.SizeOfView;
            const auto& items = macroSteps_.items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (autoInterval) {
                    if (i % 2 == 0) rebuilt.setItem(static_cast<int32_t>(rebuilt.size()), items[i]);
                } else {
                    if (i > 0)
                        rebuilt.setItem(static_cast<int32_t>(rebuilt.size()),
                                        tovik::delayLabel(macroSteps_.Delay));
                    rebuilt.setItem(static_cast<int32_t>(rebuilt.size()), items[i]);
                }
            }
            rebuilt.ViewStartAt = 0;
            rebuilt.CursorPos = 0;
            rebuilt.Cycles = macroSteps_.Cycles;
            rebuilt.Delay = macroSteps_.Delay;
            rebuilt.PlayMode = macroSteps_.PlayMode;
            macroSteps_ = std::move(rebuilt);
            setBarRange(contentBar_, static_cast<int>(macroSteps_.size()), kStepRows);
        }
        macroSteps_.IsAutoInterval = autoInterval;
        if (autoInterval) intervalEdited();
        storeContent(2);
        intervalEdit_->setEnabled(autoInterval);
        if (autoInterval) intervalEdit_->setFocus();
        update();
        return;
    }
    case km::kNewMacro:
        newEntry();
        return;
    case km::kRemoveMacro:
        if (!macros_.empty()) deleteEntry();
        return;
    case km::kRecordMacro: {
        if (macros_.empty() || !startCapture(Capture::Macro)) return;
        // The macro keeps its parameters and loses its steps.
        const ViewList kept = macroSteps_;
        macroSteps_.clear();
        macroSteps_.Cycles = kept.Cycles;
        macroSteps_.IsAutoInterval = kept.IsAutoInterval;
        macroSteps_.Delay = kept.Delay;
        macroSteps_.PlayMode = kept.PlayMode;
        setBarRange(contentBar_, 0, kStepRows);
        update();
        return;
    }
    default:
        return;
    }
}

void CLumarDialogKeyMapSettings::macroKeyCaptured(const tovik::keymap::CapturedKey& key) {
    auto& down = keyDown_[static_cast<std::size_t>(key.vk & 0xff)];
    if (key.release != down) return;
    down = !down;
    const int steps = static_cast<int>(macroSteps_.size());
    if (lastEventTime_ > 0 && !macroSteps_.IsAutoInterval && steps < kMaxRecordedSteps) {
        macroSteps_.setItem(steps, tovik::delayLabel(key.elapsed));
        contentBar_->changeRange(1);
    }
    const int now = static_cast<int>(macroSteps_.size());
    if ((macroSteps_.IsAutoInterval && now < kMaxAutoSteps) ||
        (!macroSteps_.IsAutoInterval && now < kMaxRecordedSteps)) {
        macroSteps_.setItem(now, state_.labelForCode(key.code, true));
        contentBar_->changeRange(1);
    }
    paintRows(2);
    repaintRows(kFirstStepRow, 249);
}

void CLumarDialogKeyMapSettings::contentRowClick(int page, int row) {
    ViewList* content = page == 2 ? &macroSteps_ : page == 3 ? &emuContent_ : nullptr;
    if (!content) return;
    if (content->ViewStartAt + row >= static_cast<int>(content->size())) return;
    const int first = page == 2 ? kFirstStepRow : 341;
    CSkinControl& clicked = control(first + row);
    if (!clicked.selected) {
        for (int id = first; id <= first + 8; ++id)
            setSelected(id, false);
        clicked.selected = true;
        content->CursorPos = row;
        update();
        return;
    }
    if (page != 2) {
        update();
        return;
    }
    // A selected delay step opens the box on its number.
    const QString text = QString::fromStdString(content->itemText(row));
    if (text.startsWith(QLatin1Char('[')) && text.indexOf(QLatin1Char(']')) == text.size() - 1 &&
        text.size() >= 5) {
        openRename(clicked, text.mid(1, text.size() - 5));
        editingDelay_ = 1;
    }
}

void CLumarDialogKeyMapSettings::countEdited() {
    int value = boxValue(countEdit_->text());
    if (page_ == 3) {
        intervalEdited();
        return;
    }
    if (page_ != 2) return;
    if (value > 255) {
        value = 255;
        countEdit_->setText(QStringLiteral("255"));
    } else if (value < 1) {
        value = 1;
        countEdit_->setText(QStringLiteral("1"));
    }
    macroSteps_.Cycles = value;
    storeContent(2);
}

void CLumarDialogKeyMapSettings::intervalEdited() {
    if (page_ == 3) {
        // The emulation's interval lives in the count box.
        int value = boxValue(countEdit_->text());
        if (value > 6000) {
            value = 6000;
            countEdit_->setText(QStringLiteral("6000"));
        }
        emuContent_.Delay = value;
        storeContent(3);
        return;
    }
    if (page_ != 2) return;
    int value = boxValue(intervalEdit_->text());
    if (value > 60000) {
        value = 60000;
        intervalEdit_->setText(QStringLiteral("60000"));
    }
    macroSteps_.Delay = value;
    storeContent(2);
}

void CLumarDialogKeyMapSettings::prepareMacroPage() {
    paintRows(2);
    const QString count = QString::number(macroSteps_.Cycles);
    if (countEdit_->text() != count) countEdit_->setText(count);
    const QString delay = QString::number(macroSteps_.Delay);
    if (intervalEdit_->text() != delay) intervalEdit_->setText(delay);
    setSelected(km::kPlayTimes, macroSteps_.PlayMode == 0);
    setSelected(km::kPlayHeld, macroSteps_.PlayMode == 1);
    setSelected(km::kPlayToggle, macroSteps_.PlayMode == 2);
    setSelected(km::kAutoDelay, macroSteps_.IsAutoInterval);
    setSelected(km::kRecordDelay, !macroSteps_.IsAutoInterval);
    if (macroSteps_.IsAutoInterval) intervalEdit_->setEnabled(true);
}
