/*
 * Checks the text describeSlot gives for one key slot in English and in Chinese, and the two
 * tables those words come from: the function-page items and the key captions. The DescribeSlot
 * fixture starts from type-1 defaults, and each case rewrites one slot through set and reads both
 * descriptions back. The FunctionItems tests walk functionItems() and every default code of every
 * device type, and the KeyCaptions test walks keyCaptions().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "model/FunctionText.h"
#include "model/KeyCaptions.h"

namespace tovik {
namespace {

// Each label becomes one entry, in order, and SizeOfView is 7 in every list built here.
ViewList listOf(std::initializer_list<const char*> items) {
    ViewList list;
    list.SizeOfView = 7;
    for (const char* item : items)
        list.append(item);
    return list;
}

class DescribeSlot : public ::testing::Test {
protected:
    void SetUp() override {
        s.buildKeyTables();
        s.deviceType = 1;
        // deviceType is set before the reset, and the Fn-layer words checked below come from the
        // slots this reset leaves.
        s.resetToDefaults();
    }
    // All three arrays are written, so a case with no list clears the list the previous case left
    // in the same slot.
    void set(int32_t slot, AssignKind kind, int32_t hw, const ViewList& list = {}) {
        s.modes[slot] = static_cast<int32_t>(kind);
        s.hwCodes[slot] = hw;
        s.comboKeys[slot] = list;
    }
    AppState s;
};

TEST_F(DescribeSlot, EveryKindInBothLanguages) {
    ViewList macro = listOf({"H  ↓↓", "[30 ms]", "H  ↑↑"});
    macro.Cycles = 3;
    ViewList held = listOf({"A  ↓↓", "A  ↑↑"});
    held.PlayMode = 1;
    held.IsAutoInterval = true;
    held.Delay = 20;
    ViewList emulation = listOf({"A", "B", "C"});
    emulation.Delay = 45;
    // Catalogue entry 0 is named "hello" and holds the same content as macro, so the first Macro
    // case carries that name, while held matches no entry and gets no name. Delay lines count as
    // steps: "[30 ms]" is one of macro's 3.
    s.predefinedMacros.append("hello");
    s.predefinedMacros.setChild(0, macro);

    struct Case {
        AssignKind kind;
        int32_t hw;
        ViewList list;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {AssignKind::NotSet, 43, {}, "not set", "未设置"},
        {AssignKind::Single, 43, {}, "A", "A"},
        {AssignKind::Single, 42, {}, "CAPS LOCK", "CAPS LOCK"},
        {AssignKind::Combo, 0, listOf({"Left CONTROL", "C"}), "Left CONTROL + C", "Left CONTROL + C"},
        {AssignKind::Macro, 0, macro, "macro \"hello\": 3 steps, Times Play, 3 times, recorded delays",
         "宏“hello”：3步，次数播放，3次，记录延时"},
        {AssignKind::Macro, 0, held, "macro: 2 steps, Press play, release stop, every 20 ms",
         "宏：2步，按下播放，释放停止，固定间隔20毫秒"},
        {AssignKind::Emulation, 0, emulation, "emulation: A → B → C, 45 ms apart",
         "模拟击键：A → B → C，间隔45毫秒"},
        {AssignKind::Multimedia, 112, {}, "Mute", "静音"},
        {AssignKind::Mouse, 199, {}, "Left Double Click", "左键双击"},
        {AssignKind::Function, 156, {}, "Fn Key", "Fn键"},
        {AssignKind::Power, 75, {}, "Wake", "唤醒"},
        // Codes that no page item carries fall back to the key label.
        {AssignKind::Function, 147, {}, "Reversed", "Reversed"},
        {AssignKind::Function, 199, {}, "Left Double Click", "Left Double Click"},
        {AssignKind::Combo, 0, {}, "empty combination", "空组合键"},
    };
    const int32_t slot = AppState::slotIndex(5, 0);
    for (const auto& c : cases) {
        set(slot, c.kind, c.hw, c.list);
        EXPECT_EQ(describeSlot(s, slot, "en-US"), c.english);
        EXPECT_EQ(describeSlot(s, slot, "zh-CN"), c.chinese);
    }
}

// With no edit, a layer-1 slot shows the page item's words for its default code, and key 48 on
// that layer reads as not set.
TEST_F(DescribeSlot, DefaultFnLayerUsesThePageWords) {
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(2, 1), "en-US"), "My Computer");
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(6, 1), "zh-CN"), "上一首");
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(1, 1), "en-US"), "100% all bright");
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(48, 1), "en-US"), "not set");
}

TEST_F(DescribeSlot, OutsideTheTableIsNotSet) {
    // Both -1 and kSlotCount, one past the last slot, lie outside the table.
    EXPECT_EQ(describeSlot(s, -1, "en-US"), "not set");
    EXPECT_EQ(describeSlot(s, kSlotCount, "zh-CN"), "未设置");
}

// SizeOfView and ViewStartAt differ from the catalogue entry, yet the name is still found. With
// Cycles at 2 the content no longer matches, so the name is dropped and the count reads "2 times".
TEST_F(DescribeSlot, MacroNameFollowsTheCatalogueContentNotTheView) {
    ViewList macro = listOf({"A  ↓↓", "[5 ms]", "A  ↑↑"});
    s.predefinedMacros.append("first");
    s.predefinedMacros.setChild(0, macro);
    ViewList copy = macro;
    copy.SizeOfView = 9;
    copy.ViewStartAt = 1;
    set(AppState::slotIndex(3, 0), AssignKind::Macro, 0, copy);
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(3, 0), "en-US"),
              "macro \"first\": 3 steps, Times Play, 1 time, recorded delays");
    copy.Cycles = 2; // other content: no longer that entry
    set(AppState::slotIndex(3, 0), AssignKind::Macro, 0, copy);
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(3, 0), "en-US"),
              "macro: 3 steps, Times Play, 2 times, recorded delays");
}

TEST(FunctionItems, NamesAndCodesAreUniqueWithinAKindAndFindable) {
    std::set<std::pair<AssignKind, std::string>> names;
    std::set<std::pair<AssignKind, int32_t>> codes;
    for (const auto& item : functionItems()) {
        // A failed insert means a second item of the same kind with that name or code. Both
        // lookups must return the table's own item, not an equal copy.
        EXPECT_TRUE(names.insert({item.kind, std::string(item.name)}).second) << item.name;
        EXPECT_TRUE(codes.insert({item.kind, item.hwCode}).second) << item.hwCode;
        EXPECT_EQ(functionItem(item.kind, item.name), &item);
        EXPECT_EQ(functionItem(item.kind, item.hwCode), &item);
        EXPECT_TRUE(std::all_of(item.name.begin(), item.name.end(), [](char c) {
            return std::islower(static_cast<unsigned char>(c)) ||
                   std::isdigit(static_cast<unsigned char>(c)) || c == '-';
        })) << item.name;
    }
    // Names hold only lowercase letters, digits and hyphens, so a capitalised word finds nothing.
    // 112 is Mute's code on the Multimedia page, yet the Mouse page has no item for it.
    EXPECT_EQ(functionItem(AssignKind::Multimedia, "Mute"), nullptr) << "names are exact";
    EXPECT_EQ(functionItem(AssignKind::Mouse, 112), nullptr) << "a code belongs to its own page";
}

TEST(FunctionItems, EveryDefaultFunctionOfEveryTypeIsAPageItem) {
    // Otherwise a fresh profile would show a bare key label where the editor shows its words.
    for (int32_t type = 1; type <= kDeviceTypeCount; ++type)
        for (int32_t key = 1; key <= kKeyCount; ++key)
            for (int32_t level = 0; level < kLayerCount; ++level) {
                const int32_t hw = AppState::defaultHwCode(type, key, level);
                const AssignKind kind = AppState::kindForHwCode(hw);
                // Codes of kind NotSet or Single have no page item and are skipped. Every other
                // default code must have an item of its own kind.
                if (kind == AssignKind::NotSet || kind == AssignKind::Single) continue;
                EXPECT_NE(functionItem(kind, hw), nullptr)
                    << "type " << type << " key " << key << " code " << hw;
            }
}

TEST(KeyCaptions, NamesTellEveryKeyApart) {
    std::set<std::string> seen;
    for (const auto& k : keyCaptions()) {
        // Names are folded to lowercase first, so two keys whose names differ only in case count
        // as a duplicate.
        std::string folded(k.name);
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(seen.insert(folded).second) << k.name;
    }
    EXPECT_EQ(keyCaptions().size(), static_cast<std::size_t>(kKeyCount));
    // keyCaption gives the short caption and keyName the full name: key 61 is captioned "Shift"
    // but named "Left Shift". Key 0 has no name and key 85 no caption, and both give empty text.
    EXPECT_EQ(keyCaption(47), "Caps Lock");
    EXPECT_EQ(keyCaption(61), "Shift");
    EXPECT_EQ(keyName(61), "Left Shift");
    EXPECT_EQ(keyName(72), "Right Shift");
    EXPECT_EQ(keyName(0), "");
    EXPECT_EQ(keyCaption(85), "");
}

} // namespace
} // namespace tovik
