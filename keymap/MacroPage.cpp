// Page 2: macros. The catalogue, recording with recorded delays or a fixed interval, the play mode
// radios, the count and interval boxes, and the step menu that inserts mouse steps and deletes.

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "keymap/LumarDialogKeyMapSettings.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;
using tovik::ViewList;

namespace {

constexpr int kMaxAutoSteps = static_cast<int>(tovik::kMaxMacroStepsTimed);
constexpr int kMaxRecordedSteps = static_cast<int>(tovik::kMaxMacroStepsRecorded);
constexpr int kFirstStepRow = 241;
constexpr int kStepRows = 7;
constexpr int kLastStepRow = 249;
constexpr int kDeleteStep = 1147;
const std::string kZeroDelay = tovik::delayLabel(0);

struct MenuEntry {
    const char* zh;
    const char* en;
    int command; // 0: a sub-menu of the entries that follow with command > 0 until the next group
};

// The step menu, in order. Press and Release insert the same step; Click inserts it twice.
constexpr MenuEntry kStepMenu[] = {
    {"鼠标左键", "Left Click", 0}, {"按下", "Press", 1135},        {"释放", "Release", 1136},
    {"点击", "Click", 1137},       {"鼠标右键", "Right Click", 0}, {"按下", "Press", 1138},
    {"释放", "Release", 1139},     {"点击", "Click", 1140},        {"鼠标中键", "Middle Click", 0},
    {"按下", "Press", 1141},       {"释放", "Release", 1142},      {"点击", "Click", 1143},
    {"滚轮", "Wheel", 0},          {"前翻", "Up", 1144},           {"后翻", "Down", 1145},
};

struct StepInsertion {
    int command;
    int hwCode;
    int times;
};

constexpr StepInsertion kInsertions[] = {
    {1135, 130, 1}, {1136, 130, 1}, {1137, 130, 2}, {1138, 131, 1}, {1139, 131, 1}, {1140, 131, 2},
    {1141, 132, 1}, {1142, 132, 1}, {1143, 132, 2}, {1144, 133, 1}, {1145, 134, 1},
};

bool isDelayStep(const std::string& text) {
    return tovik::isDelayLabel(text);
}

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
        if (macroSteps_.IsAutoInterval != autoInterval && !conversionFits(autoInterval)) return;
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
        if (!startCapture(Capture::Macro)) return;
        addEntryToRecordInto(2);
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

bool CLumarDialogKeyMapSettings::conversionFits(bool toAutoInterval) {
    // Recorded delays stand between key steps: n key steps become 2n - 1 steps, and back.
    const int steps = static_cast<int>(macroSteps_.size());
    const int keySteps = toAutoInterval ? (steps + 1) / 2 : steps;
    const int result = toAutoInterval ? keySteps : std::max(2 * keySteps - 1, 0);
    const int limit = toAutoInterval ? kMaxAutoSteps : kMaxRecordedSteps;
    if (result <= limit) return true;
    const int maxKeySteps = toAutoInterval ? limit : (limit + 1) / 2;
    services.message(this, tr2("转换后宏将有 %1 步，超过上限 %2 步。请先删除 %3 个按键步骤。",
                               "Converted, the macro would have %1 steps, more than the limit of %2. "
                               "Delete %3 key steps first.")
                               .arg(result)
                               .arg(limit)
                               .arg(keySteps - maxKeySteps));
    return false;
}

void CLumarDialogKeyMapSettings::macroKeyCaptured(const tovik::keymap::CapturedKey& key) {
    auto& down = keyDown_[static_cast<std::size_t>(key.vk & 0xff)];
    if (key.release != down) return;
    down = !down;
    downCode_[static_cast<std::size_t>(key.vk & 0xff)] = key.code;
    const int steps = static_cast<int>(macroSteps_.size());
    // No delay before the first step, even after an ignored release of a key held before the capture.
    if (lastEventTime_ > 0 && steps > 0 && !macroSteps_.IsAutoInterval && steps < kMaxRecordedSteps) {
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
    if (const auto ms = tovik::delayOfLabel(content->itemText(row))) {
        openRename(clicked, QString::number(*ms));
        editingDelay_ = 1;
    }
}

namespace {

struct BoxLimits {
    int minimum;
    int maximum;
};

constexpr BoxLimits kCountLimits{tovik::kMacroCycles.minimum, tovik::kMacroCycles.maximum};
constexpr BoxLimits kIntervalLimits{tovik::kMacroInterval.minimum, tovik::kMacroInterval.maximum};
constexpr BoxLimits kEmuIntervalLimits{tovik::kEmulationInterval.minimum, tovik::kEmulationInterval.maximum};

// The value a box stands for. A value above the limit is corrected at once, as typing more digits
// cannot bring it back; one below it (an empty box, a leading 0) is left while the user types and
// corrected when the box is left.
int takeBoxValue(QLineEdit* box, BoxLimits limits) {
    const int value = boxValue(box->text());
    if (value > limits.maximum) box->setText(QString::number(limits.maximum));
    return std::clamp(value, limits.minimum, limits.maximum);
}

void settleBox(QLineEdit* box, BoxLimits limits) {
    const QString settled = QString::number(takeBoxValue(box, limits));
    if (box->text() != settled) box->setText(settled);
}

// Whether the box already shows the value, perhaps as the user left it while typing.
bool boxShows(const QLineEdit* box, BoxLimits limits, int value) {
    return std::clamp(boxValue(box->text()), limits.minimum, limits.maximum) == value;
}

} // namespace

void CLumarDialogKeyMapSettings::countEdited() {
    if (page_ == 3) {
        intervalEdited();
        return;
    }
    if (page_ != 2) return;
    typingIn_ = countEdit_;
    macroSteps_.Cycles = takeBoxValue(countEdit_, kCountLimits);
    storeContent(2);
}

void CLumarDialogKeyMapSettings::intervalEdited() {
    if (page_ == 3) {
        // The emulation's interval lives in the count box.
        typingIn_ = countEdit_;
        emuContent_.Delay = takeBoxValue(countEdit_, kEmuIntervalLimits);
        storeContent(3);
        return;
    }
    if (page_ != 2) return;
    typingIn_ = intervalEdit_;
    macroSteps_.Delay = takeBoxValue(intervalEdit_, kIntervalLimits);
    storeContent(2);
}

void CLumarDialogKeyMapSettings::settleBoxes() {
    typingIn_ = nullptr;
    if (page_ == 2) {
        settleBox(countEdit_, kCountLimits);
        settleBox(intervalEdit_, kIntervalLimits);
    } else if (page_ == 3) {
        settleBox(countEdit_, kEmuIntervalLimits);
    }
}

void CLumarDialogKeyMapSettings::showBoxValues() {
    // The box being typed in keeps what the user typed while it stands for the value.
    auto show = [this](QLineEdit* box, BoxLimits limits, int value) {
        const QString text = QString::number(value);
        if (box->text() != text && (box != typingIn_ || !boxShows(box, limits, value))) box->setText(text);
    };
    if (page_ == 2) {
        show(countEdit_, kCountLimits, macroSteps_.Cycles);
        show(intervalEdit_, kIntervalLimits, macroSteps_.Delay);
    } else if (page_ == 3) {
        show(countEdit_, kEmuIntervalLimits, emuContent_.Delay);
    }
}

void CLumarDialogKeyMapSettings::prepareMacroPage() {
    paintRows(2);
    showBoxValues();
    setSelected(km::kPlayTimes, macroSteps_.PlayMode == 0);
    setSelected(km::kPlayHeld, macroSteps_.PlayMode == 1);
    setSelected(km::kPlayToggle, macroSteps_.PlayMode == 2);
    setSelected(km::kAutoDelay, macroSteps_.IsAutoInterval);
    setSelected(km::kRecordDelay, !macroSteps_.IsAutoInterval);
    if (macroSteps_.IsAutoInterval) intervalEdit_->setEnabled(true);
}

void CLumarDialogKeyMapSettings::reportKeysLeftPressed() {
    QStringList names;
    for (std::size_t vk = 0; vk < keyDown_.size(); ++vk) {
        if (keyDown_[vk]) names << QString::fromStdString(state_.labelForCode(downCode_[vk], false));
    }
    if (names.isEmpty()) return;
    services.message(this, tr2("宏中有未释放的按键：", "Keys left pressed in the macro: ") +
                               names.join(tr2("、", ", ")));
}

void CLumarDialogKeyMapSettings::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        SkinWindow::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (page_ != 2 || capture() != Capture::None) return;
    for (int id = kFirstStepRow; id <= kLastStepRow; ++id) {
        const CSkinControl& row = control(id);
        if (row.isEmpty() || !row.qrect().contains(point)) continue;
        if (macroSteps_.ViewStartAt + (id - kFirstStepRow) < static_cast<int>(macroSteps_.size()))
            openStepMenu(id, event->globalPosition().toPoint());
        return;
    }
}

void CLumarDialogKeyMapSettings::openStepMenu(int rowId, QPoint globalPos) {
    if (renaming_ || editingDelay_ == 1) commitRename();
    if (stepMenu_) stepMenu_->close();
    menuRow_ = rowId;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    stepMenu_ = menu;
    // Only the two languages of the program have a menu; any other leaves it empty.
    if (state_.language == "zh-CN" || state_.language == "en-US") {
        QMenu* group = nullptr;
        for (const MenuEntry& entry : kStepMenu) {
            if (entry.command == 0) {
                group = menu->addMenu(tr2(entry.zh, entry.en));
                continue;
            }
            const int command = entry.command;
            group->addAction(tr2(entry.zh, entry.en), this, [this, command] { stepMenuCommand(command); });
        }
        menu->addAction(tr2("删除", "Delete"), this, [this] { stepMenuCommand(kDeleteStep); });
    }
    menu->popup(globalPos);
}

void CLumarDialogKeyMapSettings::removeStepWithItsDelay(int row) {
    const int index = macroSteps_.ViewStartAt + row;
    macroSteps_.removeItem(row);
    contentBar_->changeRange(-1);
    if (macroSteps_.IsAutoInterval || macroSteps_.empty()) return;
    // The delay that belonged to the removed step: the one after it, or before it at the end.
    const int count = static_cast<int>(macroSteps_.size());
    const int partner = index < count ? index : count - 1;
    macroSteps_.removeItem(partner - macroSteps_.ViewStartAt);
    contentBar_->changeRange(-1);
}

void CLumarDialogKeyMapSettings::stepMenuCommand(int command) {
    const int row = menuRow_ - kFirstStepRow;
    if (row < 0 || macroSteps_.ViewStartAt + row >= static_cast<int>(macroSteps_.size())) return;
    if (command == kDeleteStep) {
        // A delay between two key steps cannot go alone without two key steps meeting; deleting it
        // makes it no wait at all.
        if (!macroSteps_.IsAutoInterval && isDelayStep(macroSteps_.itemText(row))) {
            macroSteps_.setItem(row, kZeroDelay);
        } else {
            removeStepWithItsDelay(row);
        }
    } else {
        const StepInsertion* insertion = nullptr;
        for (const auto& candidate : kInsertions) {
            if (candidate.command == command) insertion = &candidate;
        }
        if (!insertion) return;
        const std::string label = state_.labelForHwCode(insertion->hwCode);
        // Before a key step the delay follows the mouse step; before a delay step it precedes it,
        // so that steps and delays keep alternating.
        std::vector<std::string> inserted;
        const bool beforeDelay = isDelayStep(macroSteps_.itemText(row));
        for (int i = 0; i < insertion->times; ++i) {
            if (macroSteps_.IsAutoInterval) {
                inserted.push_back(label);
            } else if (beforeDelay) {
                inserted.insert(inserted.end(), {kZeroDelay, label});
            } else {
                inserted.insert(inserted.end(), {label, kZeroDelay});
            }
        }
        for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
            macroSteps_.insertItem(row, *it);
            contentBar_->changeRange(1);
        }
    }
    const std::size_t limit = macroSteps_.IsAutoInterval ? kMaxAutoSteps : kMaxRecordedSteps;
    while (macroSteps_.size() > limit) {
        macroSteps_.removeItem(static_cast<int32_t>(macroSteps_.size()) - 1 - macroSteps_.ViewStartAt);
        contentBar_->changeRange(-1);
    }
    storeContent(2);
    paintRows(2);
    update();
}

QMenu* CLumarDialogKeyMapSettings::stepMenu() const {
    return stepMenu_.data();
}
