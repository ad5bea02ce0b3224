// Whatever fault a profile holds, an edit either refuses it and leaves the file byte for byte as it
// was, or changes only what it was asked to: every other key keeps its function. Generated profiles,
// generated XML faults and generated edit commands, through the built tovikctl.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TovikctlRun.h"
#include "model/KeyCaptions.h"
#include "model/Profile.h"

using namespace tovik;
using namespace tovik::test;

namespace {

constexpr int kRounds = 120;

// What a key does, as show tells it.
struct Function {
    int32_t mode;
    int32_t hwCode;
    std::vector<std::string> items;
    bool operator==(const Function&) const = default;
};

Function functionOf(const AppState& s, int32_t slot) {
    return {s.modes[slot], s.hwCodes[slot], s.comboKeys[slot].items()};
}

// One way to damage a profile's XML; the text of the element names is the file's own.
using Fault = std::function<void(std::string&, std::mt19937&)>;

std::size_t anyOf(const std::string& text, const std::string& what, std::mt19937& random) {
    std::vector<std::size_t> at;
    for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1))
        at.push_back(i);
    if (at.empty()) return std::string::npos;
    return at[std::uniform_int_distribution<std::size_t>(0, at.size() - 1)(random)];
}

const std::vector<std::pair<const char*, Fault>>& faults() {
    static const std::vector<std::pair<const char*, Fault>> list = {
        {"none", [](std::string&, std::mt19937&) {}},
        {"misspelled end tag",
         [](std::string& t, std::mt19937& r) {
             for (const char* tag :
                  {"</CurrentSettings>", "</BackgroundLightSettings>", "</PredefinedMacro>"})
                 if (r() % 2 == 0) {
                     const std::size_t at = t.find(tag);
                     t.replace(at, std::string(tag).size(), "</Current>");
                     return;
                 }
             const std::size_t at = anyOf(t, "</KEY>", r);
             t.replace(at, 6, "</KY>");
         }},
        {"end tag missing",
         [](std::string& t, std::mt19937& r) {
             const char* tags[] = {"</ComboKey>", "</KEY>", "</List>", "</x>"};
             const std::string tag = tags[r() % 4];
             if (const std::size_t at = anyOf(t, tag, r); at != std::string::npos) t.erase(at, tag.size());
         }},
        {"tag without its >",
         [](std::string& t, std::mt19937& r) {
             const std::size_t at = anyOf(t, "<KEY ", r);
             t.erase(t.find('>', at), 1);
         }},
        {"stray <", [](std::string& t, std::mt19937& r) { t.insert(anyOf(t, "\r\n<", r) + 2, "< "); }},
        {"stray end tag",
         [](std::string& t, std::mt19937& r) { t.insert(anyOf(t, "\r\n<", r) + 2, "</AREA>"); }},
        {"comment never ended",
         [](std::string& t, std::mt19937& r) { t.insert(anyOf(t, "\r\n<", r) + 2, "<!-- "); }},
        {"cut off",
         [](std::string& t, std::mt19937& r) {
             t.resize(std::uniform_int_distribution<std::size_t>(1, t.size() - 2)(r));
         }},
        {"section out of order",
         [](std::string& t, std::mt19937&) {
             const std::size_t from = t.find("<CurrentSettings>");
             const std::size_t to = t.find("</CurrentSettings>\r\n") + 20;
             const std::string section = t.substr(from, to - from);
             t.erase(from, to - from);
             t.insert(t.find("<PredefinedCombo>"), section);
         }},
        {"element beside the root", [](std::string& t, std::mt19937&) { t += "<Extra/>\r\n"; }},
    };
    return list;
}

// An edit and the keys it may change.
struct Edit {
    std::string args;           // after "tovikctl", before nothing: the profile is in it
    std::vector<int32_t> slots; // slots it is asked to change
};

Edit randomEdit(const std::string& profile, std::mt19937& r) {
    const int32_t key = std::uniform_int_distribution<int32_t>(1, kKeyCount)(r);
    const std::string name = "'#" + std::to_string(key) + "'";
    const char* functions[] = {"key:A", "none", "media:mute", "default", "function:fn", "combo:Ctrl+C"};
    switch (r() % 4) {
    case 0:
    case 1:
        return {"assign " + profile + " " + name + " " + functions[r() % 6] + (r() % 2 ? " --layer fn" : ""),
                {AppState::slotIndex(key, 0), AppState::slotIndex(key, 1)}};
    case 2:
        return {"macro " + profile + " m" + std::to_string(r() % 3) + " +Shift A -Shift 20ms B", {}};
    default:
        return {"emulation " + profile + " e" + std::to_string(r() % 3) + " H I", {}};
    }
}

class EditProperty : public TovikctlRun {};

TEST_F(EditProperty, AnEditRefusesAFaultyFileWholeOrChangesOnlyWhatItWasAsked) {
    // A fixed seed keeps the run repeatable; TOVIK_PROPERTY_SEED tries others.
    const char* given = std::getenv("TOVIK_PROPERTY_SEED");
    const unsigned start = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20u;
    std::mt19937 random(start);
    SCOPED_TRACE("TOVIK_PROPERTY_SEED=" + std::to_string(start));
    int refused = 0, accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A profile of some type with a few keys made macros, and what it holds before the fault.
        AppState original;
        original.buildKeyTables();
        original.resetToDefaults(std::uniform_int_distribution<int32_t>(1, 5)(random));
        for (int i = 0; i < 3; ++i) {
            const int32_t slot =
                AppState::slotIndex(std::uniform_int_distribution<int32_t>(1, kKeyCount)(random), 0);
            original.modes[slot] = static_cast<int32_t>(AssignKind::Combo);
            original.comboKeys[slot].append("Left CONTROL");
            original.comboKeys[slot].append("C");
        }
        ASSERT_TRUE(exportProfile(original, at("p.prf")));
        std::string text = slurp(at("p.prf"));
        const auto& [faultName, fault] = faults()[random() % faults().size()];
        fault(text, random);
        std::ofstream(at("p.prf"), std::ios::binary | std::ios::trunc) << text;

        const Edit edit = randomEdit(at("p.prf"), random);
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", " + faultName + ", " + edit.args);
        const Outcome run = tovikctl(edit.args);
        if (run.status != 0) {
            ++refused;
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_EQ(slurp(at("p.prf")), text) << "a refused edit leaves the file as it was";
            continue;
        }
        ++accepted;
        AppState after;
        after.buildKeyTables();
        ASSERT_TRUE(importProfile(after, at("p.prf")));
        for (int32_t slot = 2; slot < kSlotCount; ++slot) {
            if (std::find(edit.slots.begin(), edit.slots.end(), slot) != edit.slots.end()) continue;
            EXPECT_EQ(functionOf(after, slot), functionOf(original, slot)) << "slot " << slot;
        }
    }
    // Both outcomes were seen, so the property was tested both ways.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

} // namespace
