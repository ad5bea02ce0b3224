/*
 * Edits the entry shown in the macro catalogue: its play mode, cycles, interval and delay style.
 * Its steps come from captured keys or a right-click menu. In recorded-delay mode the steps
 * alternate key, delay, key; conversion, recording, deletion and insertion each keep that pattern.
 * In auto-interval mode there are only key steps, and Delay is the one interval. Each change is
 * written back with storeContent. The shared content bar's range moves by the number of steps
 * added or removed.
 */
#include "keymap/MacroPage.h"

#include <QLineEdit>
#include <QMenu>
#include <algorithm>

#include "keymap/CaptureSession.h"
#include "keymap/NumberBox.h"
#include "keymap/RenameBox.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"
#include "model/StepText.h"
#include "skin/SkinScrollBar.h"

namespace km = tovik::layout::keymap;

namespace tovik::keymap {

namespace {

constexpr int kMaxAutoSteps = static_cast<int>(tovik::kMaxMacroStepsTimed);
constexpr int kMaxRecordedSteps = static_cast<int>(tovik::kMaxMacroStepsRecorded);
constexpr int kDeleteStep = 1147;
// The label for a delay of 0 ms, used where a delay is inserted or a deleted delay stays as no
// wait.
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

// Maps a menu command to the hardware code whose label is inserted, and to how many times it is
// inserted.
struct StepInsertion {
    int command;
    int hwCode;
    int times;
};

// For example, command 1137 (left Click) inserts the label of code 130 twice, and 1135 (Press)
// inserts it once.
constexpr StepInsertion kInsertions[] = {
    {1135, 130, 1}, {1136, 130, 1}, {1137, 130, 2}, {1138, 131, 1}, {1139, 131, 1}, {1140, 131, 2},
    {1141, 132, 1}, {1142, 132, 1}, {1143, 132, 2}, {1144, 133, 1}, {1145, 134, 1},
};

bool isDelayStep(const std::string& text) {
    return tovik::isDelayLabel(text);
}

// The count and interval boxes are bounded by the model's cycle and interval ranges.
constexpr BoxLimits kCountLimits{tovik::kMacroCycles.minimum, tovik::kMacroCycles.maximum};
constexpr BoxLimits kIntervalLimits{tovik::kMacroInterval.minimum, tovik::kMacroInterval.maximum};

} // namespace

MacroPage::MacroPage(EditorHost& host)
    : host_(host), macros_(host, Page::Macro, kMacroViewRows, CatalogueKind::Macros) {}

bool MacroPage::load(AssignKind kind, int, const ViewList& content) {
    // The hardware code is not used. The slot's step list goes to selectOrAdd in the catalogue.
    if (kind != AssignKind::Macro) return false;
    macros_.selectOrAdd(content);
    return true;
}

void MacroPage::click(int id) {
    ViewList& macroSteps_ = macros_.content();
    EditorWidgets& widgets = host_.widgets();
    switch (id) {
    case km::kPlayTimes:
    case km::kPlayHeld:
    case km::kPlayToggle: {
        // kPlayTimes gives mode 0, kPlayHeld gives 1 and kPlayToggle gives 2. Only mode 0 uses the
        // count, so the count box is enabled only then.
        const int mode = id == km::kPlayTimes ? 0 : id == km::kPlayHeld ? 1 : 2;
        macroSteps_.PlayMode = mode;
        widgets.count->setEnabled(mode == 0);
        if (mode == 0) widgets.count->setFocus();
        macros_.storeContent();
        host_.refresh();
        return;
    }
    case km::kAutoDelay:
    case km::kRecordDelay: {
        const bool autoInterval = id == km::kAutoDelay;
        // Switching to the mode already set skips the conversion check. A conversion that would
        // pass the step limit is refused, with conversionFits's message.
        if (macroSteps_.IsAutoInterval != autoInterval && !conversionFits(autoInterval)) return;
        if (macroSteps_.IsAutoInterval != autoInterval) {
            // Rebuild the steps: drop every delay step, or put the fixed interval between every two.
            ViewList rebuilt;
            rebuilt.SizeOfView = macroSteps_.SizeOfView;
            const auto& items = macroSteps_.items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (autoInterval) {
                    // Keeps the even positions, which are the key steps of an alternating list.
                    // For example, [A, d, B, d, C] becomes [A, B, C].
                    if (i % 2 == 0) rebuilt.setItem(static_cast<int32_t>(rebuilt.size()), items[i]);
                } else {
                    // A delay of Delay milliseconds goes between every two steps. For example, [A,
                    // B, C] with Delay 50 becomes A, 50 ms, B, 50 ms, C.
                    if (i > 0)
                        rebuilt.setItem(static_cast<int32_t>(rebuilt.size()),
                                        tovik::delayLabel(macroSteps_.Delay));
                    rebuilt.setItem(static_cast<int32_t>(rebuilt.size()), items[i]);
                }
            }
            // The list was rebuilt, so the view and the cursor go back to the top.
            rebuilt.ViewStartAt = 0;
            rebuilt.CursorPos = 0;
            rebuilt.Cycles = macroSteps_.Cycles;
            rebuilt.Delay = macroSteps_.Delay;
            rebuilt.PlayMode = macroSteps_.PlayMode;
            macroSteps_ = std::move(rebuilt);
            setBarRange(*widgets.contentBar, static_cast<int>(macroSteps_.size()), stepRows());
        }
        macroSteps_.IsAutoInterval = autoInterval;
        // Switching to the auto interval rereads the interval box into Delay.
        if (autoInterval) intervalEdited();
        macros_.storeContent();
        widgets.interval->setEnabled(autoInterval);
        if (autoInterval) widgets.interval->setFocus();
        host_.refresh();
        return;
    }
    case km::kNewMacro:
        macros_.newEntry();
        return;
    case km::kRemoveMacro:
        // Deleting is attempted only when the catalogue has an entry.
        if (!macros_.catalogue().empty()) macros_.deleteEntry();
        return;
    case km::kRecordMacro: {
        // Nothing changes when startCapture refuses.
        if (!host_.startCapture(Capture::Macro)) return;
        macros_.addEntryToRecordInto();
        // The macro keeps its parameters and loses its steps.
        ViewList& steps = macros_.content();
        // The old content is copied first, so that the four parameters can be put back after
        // clear.
        const ViewList kept = steps;
        steps.clear();
        steps.Cycles = kept.Cycles;
        steps.IsAutoInterval = kept.IsAutoInterval;
        steps.Delay = kept.Delay;
        steps.PlayMode = kept.PlayMode;
        setBarRange(*widgets.contentBar, 0, stepRows());
        host_.refresh();
        return;
    }
    default:
        return;
    }
}

bool MacroPage::conversionFits(bool toAutoInterval) {
    // Recorded delays stand between key steps: n key steps become 2n - 1 steps, and back.
    const int steps = static_cast<int>(macros_.content().size());
    // To auto interval, an alternating list of n steps has (n + 1) / 2 key steps. For example, 9
    // steps give 5.
    const int keySteps = toAutoInterval ? (steps + 1) / 2 : steps;
    // Back to recorded, k key steps need 2k - 1 steps, so 6 give 11. The max keeps an empty macro
    // at 0 and not -1.
    const int result = toAutoInterval ? keySteps : std::max(2 * keySteps - 1, 0);
    const int limit = toAutoInterval ? kMaxAutoSteps : kMaxRecordedSteps;
    if (result <= limit) return true;
    // With limit L, recorded mode fits (L + 1) / 2 key steps. The message asks for the key steps
    // beyond that to be deleted.
    const int maxKeySteps = toAutoInterval ? limit : (limit + 1) / 2;
    host_.tell(host_
                   .words("转换后宏将有 %1 步，超过上限 %2 步。请先删除 %3 个按键步骤。",
                          "Converted, the macro would have %1 steps, more than the limit of %2. "
                          "Delete %3 key steps first.")
                   .arg(result)
                   .arg(limit)
                   .arg(keySteps - maxKeySteps));
    return false;
}

void MacroPage::keyCaptured(const CapturedKey& key) {
    const CaptureSession& session = host_.session();
    // Key messages that the session does not count as a press or a release are dropped.
    if (!host_.session().pressOrRelease(key)) return;
    ViewList& macroSteps_ = macros_.content();
    CSkinScrollBar* contentBar_ = host_.widgets().contentBar;
    const int steps = static_cast<int>(macroSteps_.size());
    // No delay before the first step, even after an ignored release of a key held before the capture.
    if (session.hasLastKey() && steps > 0 && !macroSteps_.IsAutoInterval && steps < kMaxRecordedSteps) {
        macroSteps_.setItem(steps, tovik::delayLabel(key.elapsed));
        contentBar_->changeRange(1);
    }
    // The size is read again because a delay may just have been appended. The key is added only
    // below the mode's limit.
    const int now = static_cast<int>(macroSteps_.size());
    if ((macroSteps_.IsAutoInterval && now < kMaxAutoSteps) ||
        (!macroSteps_.IsAutoInterval && now < kMaxRecordedSteps)) {
        macroSteps_.setItem(now, host_.state().labelForCode(key.code, true));
        contentBar_->changeRange(1);
    }
    macros_.paintRows();
    host_.repaintRows(*macros_.contentRows());
}

void MacroPage::keepSteps(int steps) {
    ViewList& macroSteps_ = macros_.content();
    while (static_cast<int>(macroSteps_.size()) > steps) {
        // removeItem takes a row relative to ViewStartAt, so the last absolute index is shifted by
        // it.
        macroSteps_.removeItem(static_cast<int32_t>(macroSteps_.size()) - 1 - macroSteps_.ViewStartAt);
        host_.widgets().contentBar->changeRange(-1);
    }
}

void MacroPage::captureEnded(Capture) {
    // The content is stored before the report, so the recorded steps are kept whatever the message
    // says.
    macros_.storeContentIfOnEntry();
    // The macro stays as recorded; the user is told which presses have no release.
    reportKeysLeftPressed();
}

void MacroPage::reportKeysLeftPressed() {
    QStringList names;
    for (int code : host_.session().codesLeftDown())
        names << QString::fromStdString(host_.state().labelForCode(code, false));
    // No message when every recorded press also had its release.
    if (names.isEmpty()) return;
    host_.tell(host_.words("宏中有未释放的按键：", "Keys left pressed in the macro: ") +
               names.join(host_.words("、", ", ")));
}

void MacroPage::contentRowClick(int row) {
    // Nothing more happens when the pane does not take the click.
    if (!macros_.contentRowClick(row)) return;
    // A selected delay step opens the box on its number.
    ViewList* content = &macros_.content();
    // Only a delay step opens the rename box, filled with its milliseconds.
    if (const auto ms = tovik::delayOfLabel(content->itemText(row))) {
        const CSkinControl& clicked = host_.controlOf(macros_.contentRows()->firstRow + row);
        host_.renameBox().open(clicked, QString::number(*ms), [this](const QString& typed) {
            ViewList& macroSteps_ = macros_.content();
            // NFKC turns full-width digits into ASCII ones before the text is read as a number.
            // The result is clamped to the step delay's range.
            const int value = tovik::kStepDelay.clamp(
                tovik::typedNumber(typed.normalized(QString::NormalizationForm_KC).toStdString()));
            macroSteps_.setItem(macroSteps_.CursorPos, tovik::delayLabel(value));
            macros_.storeContent();
        });
    }
}

void MacroPage::countEdited() {
    EditorWidgets& widgets = host_.widgets();
    // Marks the count box as being typed in. prepare passes this to showBoxValue, and the window's
    // settleBoxes clears it.
    widgets.typingIn = widgets.count;
    macros_.content().Cycles = takeBoxValue(widgets.count, kCountLimits);
    macros_.storeContent();
}

void MacroPage::intervalEdited() {
    EditorWidgets& widgets = host_.widgets();
    widgets.typingIn = widgets.interval;
    macros_.content().Delay = takeBoxValue(widgets.interval, kIntervalLimits);
    macros_.storeContent();
}

void MacroPage::boxEdited(QLineEdit* box) {
    if (box == host_.widgets().count) {
        countEdited();
    } else {
        // Any other box is taken to be the interval box.
        intervalEdited();
    }
}

void MacroPage::settleBoxes() {
    // Both boxes are settled, whichever one was typed in.
    settleBox(host_.widgets().count, kCountLimits);
    settleBox(host_.widgets().interval, kIntervalLimits);
}

void MacroPage::prepare() {
    macros_.paintRows();
    const ViewList& steps = macros_.content();
    EditorWidgets& widgets = host_.widgets();
    showBoxValue(widgets.count, kCountLimits, steps.Cycles, widgets.typingIn);
    showBoxValue(widgets.interval, kIntervalLimits, steps.Delay, widgets.typingIn);
    host_.setSelected(km::kPlayTimes, steps.PlayMode == 0);
    host_.setSelected(km::kPlayHeld, steps.PlayMode == 1);
    host_.setSelected(km::kPlayToggle, steps.PlayMode == 2);
    host_.setSelected(km::kAutoDelay, steps.IsAutoInterval);
    host_.setSelected(km::kRecordDelay, !steps.IsAutoInterval);
    // This only enables the box. In recorded mode the box keeps the state that click or
    // placeChildren gave it.
    if (steps.IsAutoInterval) widgets.interval->setEnabled(true);
}

void MacroPage::rightClick(QPoint point, QPoint globalPos) {
    const km::PaneRow& rows = *macros_.contentRows();
    for (int k = 0; k < rows.rows; ++k) {
        const CSkinControl& row = host_.controlOf(rows.firstRow + k);
        // Empty rows and rows away from the click are skipped.
        if (row.isEmpty() || !row.qrect().contains(point)) continue;
        // A menu opens only when the visible row maps to an existing step.
        if (macros_.content().ViewStartAt + k < static_cast<int>(macros_.content().size()))
            openStepMenu(rows.firstRow + k, globalPos);
        // The first row that holds the point ends the search, whether or not a menu opened.
        return;
    }
}

void MacroPage::openStepMenu(int rowId, QPoint globalPos) {
    // An open rename is committed and an earlier menu closed, so only one edit is in progress at a
    // time.
    if (host_.renameBox().isOpen()) host_.renameBox().commit();
    if (stepMenu_) stepMenu_->close();
    // Remembers the clicked row's control id. stepMenuCommand turns it back into a row.
    menuRow_ = rowId;
    QWidget& window = host_.widget();
    auto* menu = new QMenu(&window);
    // The menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    stepMenu_ = menu;
    // Only the two languages of the program have a menu; any other leaves it empty.
    const std::string& language = host_.state().language;
    if (language == kChinese || language == kEnglish) {
        QMenu* group = nullptr;
        for (const MenuEntry& entry : kStepMenu) {
            // A command of 0 starts a new submenu. The first entry is such a group, so group is
            // set before any action is added to it.
            if (entry.command == 0) {
                group = menu->addMenu(host_.words(entry.zh, entry.en));
                continue;
            }
            const int command = entry.command;
            group->addAction(host_.words(entry.zh, entry.en), &window,
                             [this, command] { stepMenuCommand(command); });
        }
        menu->addAction(host_.words("删除", "Delete"), &window, [this] { stepMenuCommand(kDeleteStep); });
    }
    menu->popup(globalPos);
}

void MacroPage::removeStepWithItsDelay(int row) {
    ViewList& macroSteps_ = macros_.content();
    CSkinScrollBar* contentBar_ = host_.widgets().contentBar;
    // The absolute index is taken before removal, because the partner delay is found by it.
    const int index = macroSteps_.ViewStartAt + row;
    macroSteps_.removeItem(row);
    contentBar_->changeRange(-1);
    if (macroSteps_.IsAutoInterval || macroSteps_.empty()) return;
    // The delay that belonged to the removed step: the one after it, or before it at the end.
    const int count = static_cast<int>(macroSteps_.size());
    // After removal, the following delay sits at the old index. At the end of the list, the
    // preceding delay does. For example, removing B from [A, d1, B, d2, C] removes d2, and
    // removing C removes d2.
    const int partner = index < count ? index : count - 1;
    macroSteps_.removeItem(partner - macroSteps_.ViewStartAt);
    contentBar_->changeRange(-1);
}

void MacroPage::stepMenuCommand(int command) {
    ViewList& macroSteps_ = macros_.content();
    CSkinScrollBar* contentBar_ = host_.widgets().contentBar;
    const int row = menuRow_ - macros_.contentRows()->firstRow;
    // A stale row, outside the steps the list now has, does nothing.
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
            // The last candidate with a matching command is used. An unknown command changes
            // nothing.
            if (candidate.command == command) insertion = &candidate;
        }
        if (!insertion) return;
        const std::string label = host_.state().labelForHwCode(insertion->hwCode);
        // Before a key step the delay follows the mouse step; before a delay step it precedes it,
        // so that steps and delays keep alternating.
        std::vector<std::string> inserted;
        // Before a key step, Click inserts [label, 0, label, 0]. Before a delay step it inserts
        // [0, label, 0, label]. Either way keys and delays keep alternating.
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
        // Insertion in reverse at the same row leaves the new steps in order, ahead of the clicked
        // one.
        for (auto it = inserted.rbegin(); it != inserted.rend(); ++it) {
            macroSteps_.insertItem(row, *it);
            contentBar_->changeRange(1);
        }
    }
    const std::size_t limit = macroSteps_.IsAutoInterval ? kMaxAutoSteps : kMaxRecordedSteps;
    // Steps past the mode's limit are cut from the end. For example, a Click inserted one under
    // the limit in auto mode keeps only its first step.
    while (macroSteps_.size() > limit) {
        macroSteps_.removeItem(static_cast<int32_t>(macroSteps_.size()) - 1 - macroSteps_.ViewStartAt);
        contentBar_->changeRange(-1);
    }
    // The content is stored after trimming, so the catalogue never holds more than the limit.
    macros_.storeContent();
    macros_.paintRows();
    host_.refresh();
}

} // namespace tovik::keymap
