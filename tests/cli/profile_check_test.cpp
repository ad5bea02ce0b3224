/*
 * Checks cli::checkConfiguration one slot at a time. Each case stores a kind, a hardware code and
 * a list in the Fn-layer slot of key 33 of a fresh AppState. It then expects either no problem, or
 * exactly one message that names that slot and contains the case's text. Most failing cases sit
 * one step past a limit: 1601 timed steps, 800 recorded steps, 7 combination keys, 256 repeats,
 * 60001 ms interval, 65536 ms delay, 6001 ms emulation interval.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ProfileCheck.h"

using namespace tovik;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Appends the items in order to a default ViewList, so every other field keeps its default value.
ViewList listOf(std::vector<std::string> items) {
    ViewList list;
    for (const auto& item : items)
        list.append(item);
    return list;
}

// One slot's content and the text of the single problem expected for it.
struct Case {
    const char* what;
    AssignKind kind;
    int32_t mode; // used when kind is NotSet
    int32_t hw;
    ViewList list;
    const char* problem; // empty: none expected
};

} // namespace

TEST(ProfileCheck, FindsWhatTheKeyboardWouldNotTake) {
    // 1601 steps under an automatic interval: one past the 1600 a timed macro may hold.
    ViewList timedMacro = listOf(std::vector<std::string>(1601, "A  ↓↓"));
    timedMacro.IsAutoInterval = true;
    // 400 key steps and 400 delays make 800 steps, one past the 799 of a recorded macro.
    ViewList recorded;
    for (int i = 0; i < 400; ++i) {
        recorded.append("A  ↓↓");
        recorded.append("[5 ms]");
    }
    // 6001 is one past the 6000 ms an emulation interval may reach.
    ViewList slowEmulation = listOf({"A"});
    slowEmulation.Delay = 6001;
    ViewList badPlayMode = listOf({"A  ↓↓"});
    badPlayMode.PlayMode = 3;
    ViewList manyRepeats = listOf({"A  ↓↓"});
    // 256 is one past the highest repeat count, 255.
    manyRepeats.Cycles = 256;
    ViewList heldRepeats = manyRepeats; // the count is not sent with another play mode
    heldRepeats.PlayMode = 1;
    ViewList slowMacro = listOf({"A  ↓↓"});
    slowMacro.IsAutoInterval = true;
    // 60001 is one past the 60000 ms limit for a macro interval.
    slowMacro.Delay = 60001;

    const std::vector<Case> cases = {
        {"single key", AssignKind::Single, 0, 4, {}, ""},
        {"left double click", AssignKind::Mouse, 0, 199, {}, ""},
        {"single out of range", AssignKind::Single, 0, 120, {}, "code 120 is out of range"},
        {"function 160", AssignKind::Function, 0, 160, {}, "code 160 is out of range"},
        {"unknown mode", AssignKind::NotSet, 12, 0, {}, "unknown mode 12"},
        {"combination", AssignKind::Combo, 0, 0, listOf({"Left CONTROL", "C"}), ""},
        {"combination of 7", AssignKind::Combo, 0, 0, listOf({"A", "B", "C", "D", "E", "F", "G"}),
         "at most 6"},
        {"no label", AssignKind::Combo, 0, 0, listOf({"A", "Hyper"}), "\"Hyper\" is no key name"},
        {"delay in combination", AssignKind::Combo, 0, 0, listOf({"[5 ms]"}), "is no key name"},
        {"recorded macro", AssignKind::Macro, 0, 0, listOf({"A  ↓↓", "[0 ms]", "A  ↑↑"}), ""},
        {"timed macro over 1600", AssignKind::Macro, 0, 0, timedMacro, "at most 1600"},
        {"recorded macro over 799", AssignKind::Macro, 0, 0, recorded, "at most 799"},
        {"macro play mode", AssignKind::Macro, 0, 0, badPlayMode, "play mode 3"},
        {"macro repeats", AssignKind::Macro, 0, 0, manyRepeats, "repeat count 256 is outside 1 to 255"},
        {"repeats of a held macro", AssignKind::Macro, 0, 0, heldRepeats, ""},
        {"macro interval", AssignKind::Macro, 0, 0, slowMacro, "interval 60001 ms is outside 0 to 60000"},
        {"long delay", AssignKind::Macro, 0, 0, listOf({"A  ↓↓", "[65536 ms]", "A  ↑↑"}), "65535 ms"},
        {"emulation interval", AssignKind::Emulation, 0, 0, slowEmulation, "outside 0 to 6000"},
    };
    for (const auto& c : cases) {
        AppState state;
        state.buildKeyTables();
        // Every case writes to this one slot, which the messages call "Fn layer, key 33".
        const int32_t slot = AppState::slotIndex(33, 1);
        // NotSet stores the raw c.mode, so a mode number with no AssignKind, such as 12, can reach
        // the check.
        state.modes[slot] = c.kind == AssignKind::NotSet ? c.mode : static_cast<int32_t>(c.kind);
        state.hwCodes[slot] = c.hw;
        state.comboKeys[slot] = c.list;
        const auto problems = cli::checkConfiguration(state);
        // An empty problem text means the slot must pass with no problem at all.
        if (*c.problem == '\0') {
            EXPECT_THAT(problems, IsEmpty()) << c.what;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_THAT(problems[0], HasSubstr("Fn layer, key 33")) << c.what;
            EXPECT_THAT(problems[0], HasSubstr(c.problem)) << c.what;
        }
    }
}
