/*
 * Words what a key does in Chinese or English. A constexpr table of page items ties each kind and
 * hardware code to a short name and two captions, and the lookups scan it linearly. describeSlot
 * reads a slot's mode, hardware code and list from AppState and picks a description by kind.
 * Combinations become joined key labels, and macros and emulations get their catalogue name
 * through entryHolding plus a summary of their settings. Other kinds take a page item's words or
 * the key's label, and small helpers word counts and times per language.
 */
#include "model/FunctionText.h"

#include <array>

#include "model/Catalogue.h"
#include "model/KeyCodes.h"

namespace tovik {

namespace {

using K = AssignKind;

// The pages' items with the editor's own words (tooltips on the media page, captions on the
// others). Short names are for typing: lower case, words joined by '-'.
constexpr std::array kItems{
    // Media page: media keys, then browser keys.
    FunctionItem{K::Multimedia, 115, "media-select", "播放器", "Media Select"},
    FunctionItem{K::Multimedia, 111, "play-pause", "播放/暂停", "Play/Pause"},
    FunctionItem{K::Multimedia, 110, "stop", "停止", "Stop"},
    FunctionItem{K::Multimedia, 108, "next-track", "下一首", "Next Track"},
    FunctionItem{K::Multimedia, 109, "previous-track", "上一首", "Previous Track"},
    FunctionItem{K::Multimedia, 114, "volume-down", "音量减小", "Volume Down"},
    FunctionItem{K::Multimedia, 113, "volume-up", "音量加大", "Volume Up"},
    FunctionItem{K::Multimedia, 112, "mute", "静音", "Mute"},
    FunctionItem{K::Multimedia, 121, "www-back", "后退", "WWW Back"},
    FunctionItem{K::Multimedia, 122, "www-forward", "前进", "WWW Forward"},
    FunctionItem{K::Multimedia, 123, "www-stop", "停止", "WWW Stop"},
    FunctionItem{K::Multimedia, 124, "www-refresh", "刷新", "WWW Refresh"},
    FunctionItem{K::Multimedia, 125, "www-favorites", "收藏夹", "WWW Favorites"},
    FunctionItem{K::Multimedia, 119, "www-search", "搜索", "WWW Search"},
    FunctionItem{K::Multimedia, 116, "e-mail", "邮件", "E-mail"},
    FunctionItem{K::Multimedia, 120, "www-home", "主页", "WWW Home"},
    FunctionItem{K::Multimedia, 118, "my-computer", "资源管理器", "My Computer"},
    FunctionItem{K::Multimedia, 117, "calculator", "计算器", "Calculator"},
    // Mouse page.
    FunctionItem{K::Mouse, 126, "move-left", "左移", "Move Left"},
    FunctionItem{K::Mouse, 127, "move-right", "右移", "Move Right"},
    FunctionItem{K::Mouse, 128, "move-up", "上移", "Move Up"},
    FunctionItem{K::Mouse, 129, "move-down", "下移", "Move Down"},
    FunctionItem{K::Mouse, 130, "left-click", "左键", "Left Click"},
    FunctionItem{K::Mouse, 131, "right-click", "右键", "Right Click"},
    FunctionItem{K::Mouse, 132, "middle-click", "中键", "Middle Click"},
    FunctionItem{K::Mouse, 133, "wheel-up", "滚轮前翻", "Wheel Up"},
    FunctionItem{K::Mouse, 134, "wheel-down", "滚轮后翻", "Wheel Down"},
    FunctionItem{K::Mouse, 199, "left-double-click", "左键双击", "Left Double Click"},
    // Other page, column by column.
    FunctionItem{K::Function, 151, "keyboard-lock", "键盘锁", "Keyboard Lock"},
    FunctionItem{K::Function, 152, "caps-leftctrl-swap", "Caps与左Ctrl对调", "Caps/LeftCtrl Swap"},
    FunctionItem{K::Function, 153, "win-lock", "锁Win", "Win Lock"},
    FunctionItem{K::Function, 154, "leftwin-leftalt-swap", "左Win与左Alt对调", "LeftWin/LeftAlt Swap"},
    FunctionItem{K::Function, 161, "program-mode-swap", "编程模式切换键", "Program Mode Swap"},
    FunctionItem{K::Function, kFnHwCode, "fn", "Fn键", "Fn Key"},
    FunctionItem{K::Function, 157, "dpi-minus", "鼠标DPI-", "Mouse DPI-"},
    FunctionItem{K::Function, 158, "dpi-plus", "鼠标DPI+", "Mouse DPI+"},
    FunctionItem{K::Function, 148, "bt-device-1", "蓝牙设备1", "BT Device 1"},
    FunctionItem{K::Function, 149, "bt-device-2", "蓝牙设备2", "BT Device 2"},
    FunctionItem{K::Function, 150, "bt-device-3", "蓝牙设备3", "BT Device 3"},
    FunctionItem{K::Function, 159, "bt-usb-mode-swap", "蓝牙与USB模式切换", "BT/USB Mode Swap"},
    FunctionItem{K::Function, 135, "backlight-100", "背光100%全亮", "100% all bright"},
    FunctionItem{K::Function, 136, "color-change", "背光颜色切换", "Color Change"},
    FunctionItem{K::Function, 137, "lamp-effect", "背光灯效切换", "Lamp Effect Change"},
    FunctionItem{K::Function, 138, "demonstrator", "背光演示", "Demostrator"},
    FunctionItem{K::Function, 139, "backlight-macro", "背光自定义", "Backlight Macro"},
    FunctionItem{K::Function, 140, "backlight-record-1", "背光录制1", "Backlight Record1"},
    FunctionItem{K::Function, 141, "backlight-record-2", "背光录制2", "Backlight Record2"},
    FunctionItem{K::Function, 142, "frequency-minus", "背光频率-", "Freqency-"},
    FunctionItem{K::Function, 143, "frequency-plus", "背光频率+", "Freqency+"},
    FunctionItem{K::Function, 144, "brightness-minus", "背光亮度-", "Brightness-"},
    FunctionItem{K::Function, 145, "brightness-plus", "背光亮度+", "Brightness+"},
    FunctionItem{K::Function, 146, "backlight-pause", "背光暂停", "Backlight Pause"},
    // Power page.
    FunctionItem{K::Power, 75, "wake", "唤醒", "Wake"},
    FunctionItem{K::Power, 76, "sleep", "睡眠", "Sleep"},
    FunctionItem{K::Power, 77, "power", "电源", "Power"},
};

// A text in both languages. Unlike the interface's Words, any language but Chinese reads English here:
// tovikctl prints these texts.
struct Words {
    std::string_view chinese;
    std::string_view english;
    // Only an exact match with kChinese picks Chinese; an empty or unknown code reads English.
    std::string_view in(std::string_view language) const { return language == kChinese ? chinese : english; }
};

constexpr Words kNotSet{"未设置", "not set"};
// Indexed by play mode, 0 to 2; playModeText checks the index against the array's size before
// using it.
constexpr std::array kPlayModes{
    Words{"次数播放", "Times Play"},
    Words{"按下播放，释放停止", "Press play, release stop"},
    Words{"按键开/关播放", "Press to play/stop"},
};
// The Chinese marks are full-width and carry no trailing space; the English ones do.
constexpr Words kComma{"，", ", "};
constexpr Words kColon{"：", ": "};
constexpr Words kRecordedDelays{"记录延时", "recorded delays"};
constexpr Words kMacro{"宏", "macro"};
constexpr Words kEmulation{"模拟击键", "emulation"};
constexpr Words kEmptyCombo{"空组合键", "empty combination"};
constexpr Words kEmptyMacro{"空宏", "empty macro"};
constexpr Words kEmptyEmulation{"空模拟击键", "empty emulation"};

bool isChinese(std::string_view language) {
    return language == kChinese;
}

// "19 steps" / "19步"; "3 times" / "3次"; "every 20 ms" / "固定间隔20毫秒"; "30 ms apart" / "间隔30毫秒".
std::string steps(std::size_t n, std::string_view language) {
    // English takes the singular only at exactly 1 ("1 step", but "0 steps"); Chinese has no
    // plural form.
    if (isChinese(language)) return std::to_string(n) + "步";
    return std::to_string(n) + (n == 1 ? " step" : " steps");
}
std::string times(int32_t n, std::string_view language) {
    if (isChinese(language)) return std::to_string(n) + "次";
    return std::to_string(n) + (n == 1 ? " time" : " times");
}
std::string every(int32_t ms, std::string_view language) {
    if (isChinese(language)) return "固定间隔" + std::to_string(ms) + "毫秒";
    return "every " + std::to_string(ms) + " ms";
}
std::string apart(int32_t ms, std::string_view language) {
    if (isChinese(language)) return "间隔" + std::to_string(ms) + "毫秒";
    return std::to_string(ms) + " ms apart";
}

// The separator is added only once the text holds something, so none leads, and an empty list
// gives an empty string.
std::string joined(const ViewList& list, std::string_view separator) {
    std::string text;
    for (const auto& item : list.items()) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

// "macro "name": " / "宏“name”：", or without a name "macro: ".
std::string entryPrefix(const Words& kind, const std::optional<std::string>& name,
                        std::string_view language) {
    std::string text(kind.in(language));
    // Chinese wraps the name in curly quotes with no space; English adds a space and straight
    // quotes.
    if (name) text += isChinese(language) ? "“" + *name + "”" : " \"" + *name + "\"";
    text += kColon.in(language);
    return text;
}

} // namespace

std::string_view FunctionItem::text(std::string_view language) const {
    return isChinese(language) ? chinese : english;
}

// The span views the static constexpr table, so it and the items' string_views stay valid for the
// whole run.
std::span<const FunctionItem> functionItems() {
    return kItems;
}

// Returns the first match in table order, as a pointer into the static table; the same code under
// another kind does not match, so 112 is Mute only as Multimedia.
const FunctionItem* functionItem(AssignKind kind, int32_t hwCode) {
    for (const auto& item : kItems)
        if (item.kind == kind && item.hwCode == hwCode) return &item;
    return nullptr;
}

// Exact, case-sensitive match on the short name: "mute" finds the media item, "Mute" finds
// nothing.
const FunctionItem* functionItem(AssignKind kind, std::string_view name) {
    for (const auto& item : kItems)
        if (item.kind == kind && item.name == name) return &item;
    return nullptr;
}

std::string_view notSetText(std::string_view language) {
    return kNotSet.in(language);
}

std::string_view playModeText(int32_t playMode, std::string_view language) {
    // A mode below 0 or from 3 up gives an empty view, which describeMacro then words as a bare
    // number.
    if (playMode < 0 || playMode >= static_cast<int32_t>(kPlayModes.size())) return {};
    return kPlayModes[static_cast<std::size_t>(playMode)].in(language);
}

// No language is taken: the key labels are joined as the list holds them.
std::string describeCombo(const ViewList& keys) {
    return joined(keys, " + ");
}

std::string describeMacro(const ViewList& macro, std::string_view language) {
    const std::string_view comma = kComma.in(language);
    // Parts are appended in order: step count (the list's size), play mode, cycles, interval. In
    // Chinese, 7 items, PlayMode 1, IsAutoInterval with Delay 0 give "7步，按下播放，释放停止，固定间隔0毫秒".
    std::string text = steps(macro.size(), language);
    const std::string_view mode = playModeText(macro.PlayMode, language);
    text += comma;
    // An unknown mode is shown by its number: mode 5 gives "play mode 5" in English and "播放方式5" in
    // Chinese.
    text += mode.empty() ? (isChinese(language) ? "播放方式" : "play mode ") + std::to_string(macro.PlayMode)
                         : std::string(mode);
    // Cycles are shown only for mode 0, the mode played a number of times.
    if (macro.PlayMode == 0) {
        text += comma;
        text += times(macro.Cycles, language);
    }
    text += comma;
    text += macro.IsAutoInterval ? every(macro.Delay, language) : std::string(kRecordedDelays.in(language));
    return text;
}

std::string describeEmulation(const ViewList& keys, std::string_view language) {
    // Keys are joined by an arrow: A, B, C with Delay 30 give "A → B → C, 30 ms apart" in English.
    return joined(keys, " → ") + std::string(kComma.in(language)) + apart(keys.Delay, language);
}

std::optional<std::string> catalogueNameOf(const ViewList& catalogue, const ViewList& content) {
    // A negative index means no catalogue entry holds the list; otherwise the catalogue's item at
    // that index is the entry's name.
    const int32_t entry = entryHolding(catalogue, content);
    if (entry < 0) return std::nullopt;
    return catalogue.items()[static_cast<std::size_t>(entry)];
}

std::string describeSlot(const AppState& state, int32_t slot, std::string_view language) {
    // The range check comes first, so modes is never indexed outside 0..kSlotCount-1; a mode of 0
    // or below means the slot is not set.
    if (slot < 0 || slot >= kSlotCount || state.modes[slot] <= 0) return std::string(notSetText(language));
    const auto kind = static_cast<AssignKind>(state.modes[slot]);
    const int32_t hw = state.hwCodes[slot];
    const ViewList& list = state.comboKeys[slot];
    switch (kind) {
    case AssignKind::Combo:
        // An empty list still names its kind, so an emptied combination does not read as not set.
        return list.empty() ? std::string(kEmptyCombo.in(language)) : describeCombo(list);
    case AssignKind::Macro:
        if (list.empty()) return std::string(kEmptyMacro.in(language));
        // Macros are matched in predefinedMacros and emulations in predefinedEmus; without a match
        // the prefix has no name, as in "macro: 4 steps, ...".
        return entryPrefix(kMacro, catalogueNameOf(state.predefinedMacros, list), language) +
               describeMacro(list, language);
    case AssignKind::Emulation:
        if (list.empty()) return std::string(kEmptyEmulation.in(language));
        return entryPrefix(kEmulation, catalogueNameOf(state.predefinedEmus, list), language) +
               describeEmulation(list, language);
    default:
        // A code no page item carries (or a Single key) is named by its key label.
        if (const FunctionItem* item = functionItem(kind, hw)) return std::string(item->text(language));
        return state.labelForHwCode(hw);
    }
}

} // namespace tovik
