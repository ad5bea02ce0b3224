/*
 * Tests reading and writing a profile: the exact CR LF layout an export writes, a round trip that
 * gives back the same state and the same bytes, how hand-written XML is read, and how growth,
 * faults and failures are handled. The fixture gives each test a fresh mkdtemp folder and a state
 * reset to its defaults. importText puts a body after the XML declaration, so warnings can be
 * checked by line number. Snapshot holds the parts of AppState a profile stores and compares them
 * memberwise, which is how the tests tell whether an import replaced, kept or rebuilt the state.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/Profile.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// The part of the state a profile holds.
struct Snapshot {
    // The three predefined catalogues, the backlight areas and, for each key slot, the mode, the
    // hardware code and the combo list.
    ViewList macros, combos, emus;
    std::array<BacklightArea, kAreaCount> areas;
    std::array<int32_t, kSlotCount> modes, hwCodes;
    std::array<ViewList, kSlotCount> comboKeys;

    explicit Snapshot(const AppState& s)
        : macros(s.predefinedMacros), combos(s.predefinedCombos), emus(s.predefinedEmus), areas(s.areas),
          modes(s.modes), hwCodes(s.hwCodes), comboKeys(s.comboKeys) {}
    // Defaulted memberwise comparison, so one differing item, area or slot makes two snapshots
    // unequal.
    bool operator==(const Snapshot&) const = default;
};

// Builds a list whose items are appended in the given order, with SizeOfView set. Other fields
// keep what ViewList and append give them.
ViewList listWith(std::vector<std::string> items, int sizeOfView) {
    ViewList l;
    l.SizeOfView = sizeOfView;
    for (const auto& item : items)
        l.append(item);
    return l;
}

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovik-profile-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, so each test gets a folder
        // of its own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        state.buildKeyTables();
        state.deviceType = 1;
        state.resetToDefaults();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps each CR LF as written, which the byte-exact checks rely on.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // Names of every entry in the folder, used to show that no temporary file was left.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Imports a file made of the declaration and the given lines.
    ProfileResult importText(const std::string& body) {
        write(dir / "in.prf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body);
        return importProfile(state, dir / "in.prf");
    }

    fs::path dir;
    AppState state;
};

// Splits only at CR LF, so a bare LF stays inside a line. Text after the last CR LF gets the
// marker appended: "a\r\nb" gives "a" and "b<missing CR LF>".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<missing CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(Profile, ExportLaysOutTheFileExactly) {
    // One combo whose child lists two keys. The expected lines below show the nesting this gives.
    ViewList combo = listWith({"Left CONTROL", "C"}, 5);
    state.predefinedCombos.append("New Combo 1");
    state.predefinedCombos.setChild(0, combo);
    const fs::path path = dir / "profile1.prf";
    const ProfileResult r = exportProfile(state, path);
    ASSERT_TRUE(r.ok()) << r.reason;

    const std::string text = read(path);
    // The first 24 lines: the declaration, the root, the three catalogues and the first backlight
    // area. The empty macro and emulation catalogues are written as self-closing lists.
    const std::vector<std::string> want = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<Tovik>)",
        R"(<PredefinedCombo>)",
        R"(<List SizeOfView="5" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0">)",
        R"(<x ID="0" t1="New Combo 1">)",
        R"(<List SizeOfView="5" ViewStartAt="0" CursorPos="1" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0">)",
        R"(<x ID="0" t1="Left CONTROL">)",
        R"(<List SizeOfView="5" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)",
        R"(</x>)",
        R"(<x ID="1" t1="C">)",
        R"(<List SizeOfView="5" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)",
        R"(</x>)",
        R"(</List>)",
        R"(</x>)",
        R"(</List>)",
        R"(</PredefinedCombo>)",
        R"(<PredefinedMacro>)",
        R"(<List SizeOfView="7" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)",
        R"(</PredefinedMacro>)",
        R"(<PredefinedEmu>)",
        R"(<List SizeOfView="7" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)",
        R"(</PredefinedEmu>)",
        R"(<BackgroundLightSettings>)",
        R"(<AREA ID="1" Red="0" Green="0" Blue="0"/>)",
    };
    std::string head;
    for (const auto& line : want)
        head += line + "\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);

    const std::vector<std::string> lines = splitLines(text);
    // The count is built as follows. There are 24 head lines and 83 more areas (IDs 2 to 84). Then
    // come the two lines </BackgroundLightSettings> and <CurrentSettings>, 168 keys of five lines
    // each and the two closing tags, for 951 lines in all.
    ASSERT_EQ(lines.size(), 24u + 83 + 2 + 168 * 5 + 2);
    EXPECT_EQ(lines[106], R"(<AREA ID="84" Red="0" Green="0" Blue="0"/>)");
    EXPECT_EQ(lines[107], "</BackgroundLightSettings>");
    EXPECT_EQ(lines[108], "<CurrentSettings>");
    const std::vector<std::string> firstKey = {
        R"(<KEY ID="1" Level="0" Mode="1" HWCode="1">)",
        "<ComboKey>",
        R"(<List SizeOfView="0" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)",
        "</ComboKey>",
        "</KEY>",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 109, lines.begin() + 114), firstKey);
    // Keys start at line index 109 in the order ID 1 level 0, ID 1 level 1, ID 2 level 0, and so
    // on. Key k is therefore ID k/2+1 at level k%2: k = 159 is ID 80 level 1, and k = 167, the
    // last, is ID 84 level 1.
    EXPECT_EQ(lines[109 + 5 * 159], R"(<KEY ID="80" Level="1" Mode="7" HWCode="156">)");
    EXPECT_EQ(lines[109 + 5 * 167], R"(<KEY ID="84" Level="1" Mode="7" HWCode="142">)");
    EXPECT_EQ(lines[lines.size() - 2], "</CurrentSettings>");
    EXPECT_EQ(lines.back(), "</Tovik>");
    // The last line ends in CR LF too.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(Profile, ExportThenImportReproducesTheConfiguration) {
    // Down and up arrows, waits of 0 and 65535 ms and non-default playback fields must all come
    // back unchanged.
    ViewList macro = listWith(
        {"Left SHIFT  ↓↓", "[50 ms]", "A  ↓↓", "[0 ms]", "A  ↑↑", "[65535 ms]", "Left SHIFT  ↑↑"}, 6);
    macro.Cycles = 3;
    macro.PlayMode = 2;
    macro.ViewStartAt = 1;
    macro.CursorPos = 5;
    ViewList autoMacro = listWith({"<>|  ↓↓", "<>|  ↑↑"}, 7);
    autoMacro.IsAutoInterval = true;
    autoMacro.Delay = 125;
    ViewList nested = listWith({"inner"}, 2);
    autoMacro.setChild(0, nested); // deeper lists than the editor makes still survive

    state.predefinedMacros.append("宏定义1");
    state.predefinedMacros.setChild(0, macro);
    // Quotes, an ampersand, angle brackets and runs of spaces test the escaping of attribute
    // values.
    state.predefinedMacros.append("Quotes \" ' & <tags> and  two  spaces");
    state.predefinedMacros.setChild(1, autoMacro);
    // The extremes of int must survive writing and reading.
    state.predefinedMacros.ViewStartAt = INT_MIN;
    state.predefinedMacros.CursorPos = INT_MAX;
    state.predefinedCombos.append("组合键1");
    state.predefinedCombos.setChild(0, listWith({"Left CONTROL", "<>|", "C"}, 5));
    state.predefinedEmus.append("New Emu 1");
    ViewList emu = listWith({"H", "I", "SPACEBAR"}, 7);
    emu.Delay = 15;
    state.predefinedEmus.setChild(0, emu);

    // Area 0 keeps its value, while each other area gets values that differ from its neighbours.
    for (int i = 1; i < kAreaCount; ++i)
        state.areas[i] = {i, 255 - i, (i * 37) % 256};
    const int macroSlot = AppState::slotIndex(33, 1);
    state.modes[macroSlot] = static_cast<int>(AssignKind::Macro);
    state.comboKeys[macroSlot] = macro;
    const int emuSlot = AppState::slotIndex(84, 0);
    state.modes[emuSlot] = static_cast<int>(AssignKind::Emulation);
    state.comboKeys[emuSlot] = emu;
    state.modes[AppState::slotIndex(2, 0)] = -7; // stored as they are, not checked
    // A large hardware code, also kept as it is.
    state.hwCodes[AppState::slotIndex(2, 1)] = 100000;

    const fs::path path = dir / "rich.prf";
    ASSERT_TRUE(exportProfile(state, path).ok());
    const std::string text = read(path);
    EXPECT_NE(text.find(R"(t1="&lt;&gt;|  ↓↓")"), std::string::npos);
    EXPECT_NE(text.find(R"(t1="宏定义1")"), std::string::npos) << "UTF-8 as it is";
    // The file has no byte order mark at its start.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");

    // A state with a different default, an extra combo and a changed area. Only a full replacement
    // by the import can make it equal to state.
    AppState other;
    other.resetToDefaults(5);
    other.predefinedCombos.append("to be replaced");
    other.areas[3] = {9, 9, 9};
    const ProfileResult r = importProfile(other, path);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(Snapshot(other), Snapshot(state));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"rich.prf"}) << "no temporary file is left";

    // Export again: the same bytes.
    ASSERT_TRUE(exportProfile(other, dir / "rich.prf").ok());
    // The second export, made from the imported state, gives the same bytes as the first.
    EXPECT_EQ(read(path), text);
}

// Each case is a hand-written body with a check run on the state it imports into.
TEST_F(Profile, HandWrittenFiles) {
    const std::string emptyList =
        R"(<List SizeOfView="3" ViewStartAt="0" CursorPos="0" Cycles="1" IsAutoInterval="0" Delay="30" PlayMode="0"/>)";
    struct Case {
        const char* what;
        std::string body;
        std::function<void(const AppState&)> check;
    };
    const Case cases[] = {
        {"items are placed by ID; a skipped index reads as an empty item",
         "<Tovik><PredefinedCombo><List SizeOfView=\"4\" Delay=\"11\">"
         "<x ID=\"2\" t1=\"two\">" +
             emptyList + "</x><x ID=\"0\" t1=\"zero\"/></List></PredefinedCombo></Tovik>",
         [](const AppState& s) {
             const ViewList& l = s.predefinedCombos;
             // IDs 2 and 0 make three items. Index 1 was never given, so it holds an empty string
             // with an empty child list.
             EXPECT_EQ(l.items(), (std::vector<std::string>{"zero", "", "two"}));
             ASSERT_EQ(l.children().size(), 3u);
             EXPECT_EQ(l.children()[1], ViewList());
             EXPECT_EQ(l.children()[2].SizeOfView, 3);
             EXPECT_EQ(l.children()[0], ViewList()) << "an x without a List has an empty child";
             EXPECT_EQ(l.SizeOfView, 4);
             EXPECT_EQ(l.Delay, 11);
             EXPECT_EQ(l.Cycles, 0) << "missing attributes read as 0";
         }},
        {"a repeated ID keeps the last text and list",
         "<Tovik><PredefinedCombo><List><x ID=\"0\" t1=\"first\"><List><x ID=\"0\" t1=\"A\"/></List></x>"
         "<x ID=\"0\" t1=\"second\"/></List></PredefinedCombo></Tovik>",
         [](const AppState& s) {
             // The second x with ID 0 replaces both the text and the child list of the first.
             EXPECT_EQ(s.predefinedCombos.items(), std::vector<std::string>{"second"});
             EXPECT_TRUE(s.predefinedCombos.children()[0].empty());
         }},
        {"a missing section reads as empty and the later ones are still read",
         "<Tovik><PredefinedCombo><List><x ID=\"0\" t1=\"c\"/></List></PredefinedCombo>"
         "<PredefinedEmu><List><x ID=\"0\" t1=\"e\"/></List></PredefinedEmu>"
         "<BackgroundLightSettings><AREA ID=\"5\" Red=\"1\" Green=\"2\" "
         "Blue=\"3\"/></BackgroundLightSettings>"
         "</Tovik>",
         [](const AppState& s) {
             EXPECT_EQ(s.predefinedCombos.items(), std::vector<std::string>{"c"});
             // The macro section is missing, so the "old" item added before each case is gone and
             // the list is back to its default.
             EXPECT_TRUE(s.predefinedMacros.empty());
             EXPECT_EQ(s.predefinedMacros.SizeOfView, 0);
             EXPECT_EQ(s.predefinedEmus.items(), std::vector<std::string>{"e"});
             EXPECT_EQ(s.areas[5], (BacklightArea{1, 2, 3}));
         }},
        {"a section before one already passed is not found",
         "<Tovik><CurrentSettings><KEY ID=\"3\" Level=\"0\" Mode=\"1\" HWCode=\"9\"/></CurrentSettings>"
         "<PredefinedMacro><List><x ID=\"0\" t1=\"m\"/></List></PredefinedMacro>"
         "<BackgroundLightSettings><AREA ID=\"1\" Red=\"10\"/></BackgroundLightSettings></Tovik>",
         [](const AppState& s) {
             // Slot 6 is ID 3 at level 0 and stays 0. CurrentSettings stands first, before
             // sections that come earlier in the read order, so it is skipped while the macro and
             // backlight sections after it are read.
             EXPECT_EQ(s.hwCodes[6], 0);
             EXPECT_EQ(s.predefinedMacros.items(), std::vector<std::string>{"m"});
             EXPECT_EQ(s.areas[1].Red, 10);
         }},
        {"slots and areas the file does not mention are cleared",
         "<Tovik><CurrentSettings><KEY ID=\"7\" Mode=\"3\" HWCode=\"12\"><ComboKey>"
         "<List SizeOfView=\"6\"><x ID=\"0\" t1=\"A  "
         "↓↓\"/></List></ComboKey></KEY></CurrentSettings></Tovik>",
         [](const AppState& s) {
             const int slot = AppState::slotIndex(7, 0); // no Level: the top layer
             EXPECT_EQ(s.modes[slot], 3);
             EXPECT_EQ(s.hwCodes[slot], 12);
             EXPECT_EQ(s.comboKeys[slot].items(), std::vector<std::string>{"A  ↓↓"});
             // Every slot but the one given is cleared back to zero with an empty list.
             for (int other = 0; other < kSlotCount; ++other) {
                 if (other == slot) continue;
                 EXPECT_EQ(s.modes[other], 0) << other;
                 EXPECT_EQ(s.hwCodes[other], 0) << other;
                 EXPECT_EQ(s.comboKeys[other], ViewList()) << other;
             }
             for (const auto& a : s.areas)
                 EXPECT_EQ(a, BacklightArea());
         }},
        {"entries outside the tables are skipped",
         "<Tovik><BackgroundLightSettings><AREA ID=\"85\" Red=\"1\"/><AREA ID=\"-1\" Red=\"2\"/>"
         "<AREA ID=\"0\" Red=\"3\"/><AREA ID=\"84\" Red=\"4\"/><AREA ID=\"4294967380\" Red=\"5\"/>"
         "</BackgroundLightSettings><CurrentSettings>"
         "<KEY ID=\"85\" Level=\"0\" Mode=\"1\"/><KEY ID=\"84\" Level=\"2\" Mode=\"2\"/>"
         "<KEY ID=\"-1\" Level=\"1\" Mode=\"3\"/><KEY ID=\"0\" Level=\"-1\" Mode=\"4\"/>"
         "<KEY ID=\"2147483648\" Level=\"-4294967126\" Mode=\"7\"/>"
         "<KEY ID=\"0\" Level=\"1\" Mode=\"5\"/><KEY ID=\"84\" Level=\"1\" Mode=\"6\">"
         "<ComboKey><List><x ID=\"-1\" t1=\"neg\"/><x ID=\"1000000\" t1=\"big\"/><x ID=\"1\" t1=\"one\"/>"
         "</List></ComboKey></KEY></CurrentSettings></Tovik>",
         [](const AppState& s) {
             // Areas 0 to 84 are taken, while 85, -1 and 4294967380 are skipped. The last one is
             // 2^32 + 84, so a value cut to 32 bits would have overwritten area 84's Red of 4 with
             // 5.
             EXPECT_EQ(s.areas[0].Red, 3);
             EXPECT_EQ(s.areas[84].Red, 4);
             int set = 0;
             for (int slot = 0; slot < kSlotCount; ++slot)
                 set += s.modes[slot] != 0;
             // Only ID 0 level 1 (slot 1) and ID 84 level 1 (slot 169) land in the table. The
             // others give slots -1 or 170, and 2 × 2147483648 + -4294967126 is 170 as well.
             EXPECT_EQ(set, 2);
             EXPECT_EQ(s.modes[1], 5);
             EXPECT_EQ(s.modes[169], 6);
             // Child item IDs -1 and 1000000 are skipped. ID 1 leaves an empty item at index 0.
             EXPECT_EQ(s.comboKeys[169].items(), (std::vector<std::string>{"", "one"}));
         }},
        {"a KEY is placed by its slot 2 x ID + Level, whatever the Level",
         "<Tovik><CurrentSettings><KEY ID=\"5\" Level=\"2\" Mode=\"1\" HWCode=\"9\"/>"
         "<KEY ID=\"85\" Level=\"-1\" Mode=\"2\" HWCode=\"8\"/>"
         "<KEY ID=\"-1\" Level=\"3\" Mode=\"5\" HWCode=\"7\"/></CurrentSettings></Tovik>",
         [](const AppState& s) {
             // The slot is checked, not ID and Level one by one. ID 85 level -1 gives 169 and ID
             // -1 level 3 gives 1, both in range, while ID 5 level 2 gives 12.
             EXPECT_EQ(s.modes[12], 1) << "ID 5 Level 2 is key 6 on the top layer";
             EXPECT_EQ(s.hwCodes[12], 9);
             EXPECT_EQ(s.modes[169], 2);
             EXPECT_EQ(s.hwCodes[169], 8);
             EXPECT_EQ(s.modes[1], 5);
         }},
        {"a KEY given twice: the last one counts",
         "<Tovik><CurrentSettings><KEY ID=\"5\" Level=\"1\" Mode=\"2\" HWCode=\"3\"><ComboKey>"
         "<List SizeOfView=\"9\"><x ID=\"0\" t1=\"A\"/></List></ComboKey></KEY>"
         "<KEY ID=\"5\" Level=\"1\" Mode=\"1\" HWCode=\"4\"/></CurrentSettings></Tovik>",
         [](const AppState& s) {
             EXPECT_EQ(s.modes[11], 1);
             EXPECT_EQ(s.hwCodes[11], 4);
             // The second KEY has no ComboKey, so the list from the first is replaced by an empty
             // one.
             EXPECT_EQ(s.comboKeys[11], ViewList());
         }},
        {"numbers are read as the C library reads them and stored unchecked",
         "<Tovik><BackgroundLightSettings><AREA ID=\" 2\" Red=\"300\" Green=\"-4x\" Blue=\"99999999999\"/>"
         "</BackgroundLightSettings><CurrentSettings><KEY ID=\"+3\" Level=\"1\" Mode=\"abc\" HWCode=\"-12\"/>"
         "</CurrentSettings></Tovik>",
         [](const AppState& s) {
             // " 2" reads as 2, and 300 is kept although it is above 255. "-4x" stops at the x,
             // and 99999999999 is held at INT_MAX.
             EXPECT_EQ(s.areas[2], (BacklightArea{300, -4, INT_MAX}));
             // "+3" at level 1 is slot 7, and Mode "abc" reads as 0.
             EXPECT_EQ(s.modes[7], 0);
             EXPECT_EQ(s.hwCodes[7], -12);
         }},
        {"unknown elements and attributes are ignored",
         "<Tovik><Comment/><PredefinedCombo extra=\"1\"><Other/><List Cycles=\"4\" IsAutoInterval=\"7\">"
         "<y ID=\"0\" t1=\"no\"/><x ID=\"0\" t1=\"&lt;&gt;|\"/></List></PredefinedCombo></Tovik>",
         [](const AppState& s) {
             // The y element is skipped and the entities are decoded. IsAutoInterval 7 reads as
             // true.
             EXPECT_EQ(s.predefinedCombos.items(), std::vector<std::string>{"<>|"});
             EXPECT_EQ(s.predefinedCombos.Cycles, 4);
             EXPECT_TRUE(s.predefinedCombos.IsAutoInterval);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Before each case the state gets known values: default slots, every area at 7, 7, 7 and
        // an extra macro. Each check then shows what the file cleared or kept.
        state.resetToDefaults(1);
        state.areas.fill({7, 7, 7});
        state.predefinedMacros.append("old");
        const ProfileResult r = importText(c.body);
        ASSERT_TRUE(r.ok()) << r.reason;
        c.check(state);
    }
}

TEST_F(Profile, ListsLongerThan65536ItemsKeepEveryItem) {
    ViewList macro;
    macro.SizeOfView = 9;
    macro.IsAutoInterval = true;
    // 70000 items, more than a 16-bit count can hold, alternating down and up arrows.
    for (int i = 0; i < 70000; ++i)
        macro.append(i % 2 ? "A  \u2191\u2191" : "A  \u2193\u2193");
    const int slot = AppState::slotIndex(12, 1);
    state.modes[slot] = static_cast<int>(AssignKind::Macro);
    state.comboKeys[slot] = macro;
    // An entry written after the long list checks that reading went on past it.
    state.predefinedCombos.append("last");
    const fs::path path = dir / "long.prf";
    ASSERT_TRUE(exportProfile(state, path).ok());

    AppState back;
    back.buildKeyTables();
    const ProfileResult r = importProfile(back, path);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(back.comboKeys[slot].size(), 70000u);
    EXPECT_EQ(back.comboKeys[slot], macro);
    EXPECT_EQ(back.predefinedCombos.items(), std::vector<std::string>{"last"});

    // A large ID is placed as long as the empty items made to reach it stay within the limit.
    std::string body = "<Tovik><PredefinedCombo><List>";
    for (int i = 0; i < 5000; ++i)
        body += "<x ID=\"" + std::to_string(i) + "\" t1=\"i\"/>";
    // 5000 items followed by ID 70000 need 65000 empty items, which is within the limit. ID 140000
    // would need 70000 more and is refused with one warning.
    body += "<x ID=\"70000\" t1=\"far\"/><x ID=\"140000\" t1=\"too far\"/></List></PredefinedCombo></Tovik>";
    const ProfileResult far = importText(body);
    ASSERT_TRUE(far.ok()) << far.reason;
    EXPECT_EQ(state.predefinedCombos.size(), 70001u);
    EXPECT_EQ(state.predefinedCombos.items().back(), "far");
    EXPECT_EQ(far.warnings.size(), 1u) << "the item that would need too many empty ones is reported";
}

TEST_F(Profile, GrowthFromAFileIsBounded) {
    std::string deep = "<List><x ID=\"0\" t1=\"deep\">";
    // The combo list grows to 65536 items. The macro item at ID 65535 is then refused while ID 0
    // in the same list is read, and the emulation catalogue holds 5000 nested lists.
    std::string body = "<Tovik><PredefinedCombo><List><x ID=\"65535\" t1=\"last\"/></List></PredefinedCombo>"
                       "<PredefinedMacro><List><x ID=\"65535\" t1=\"over budget\"/><x ID=\"0\" t1=\"kept\"/>"
                       "</List></PredefinedMacro><PredefinedEmu>";
    for (int i = 0; i < 5000; ++i)
        body += deep;
    for (int i = 0; i < 5000; ++i)
        body += "</x></List>";
    body += "</PredefinedEmu></Tovik>";
    const ProfileResult r = importText(body);
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(state.predefinedCombos.size(), 65536u);
    EXPECT_EQ(state.predefinedCombos.items().back(), "last");
    EXPECT_EQ(state.predefinedMacros.items(), std::vector<std::string>{"kept"});
    int depth = 0;
    // Follows the first child down for as long as the list has items, counting the levels.
    for (const ViewList* l = &state.predefinedEmus; !l->empty(); l = &l->children()[0])
        ++depth;
    EXPECT_GT(depth, 2);
    EXPECT_LT(depth, 100) << "nesting is cut off instead of being followed to the end";
}

TEST_F(Profile, UnreadableFilesLeaveTheStateAsItWas) {
    // Values that a failed import must leave untouched.
    state.predefinedCombos.append("keep me");
    state.areas[3] = {1, 2, 3};
    state.comboKeys[9] = listWith({"A"}, 4);
    ASSERT_TRUE(exportProfile(state, dir / "good.prf").ok());
    const std::string good = read(dir / "good.prf");
    // A folder with a profile's name, to be opened as if it were a file.
    fs::create_directory(dir / "folder.prf");

    // Each case is a file that must fail with the given status. "truncated inside a tag" ends
    // right after "<AREA I", seven bytes into the fifth area's tag.
    const struct {
        const char* what;
        const char* file; // nullptr: use the name as it is
        std::string content;
        ProfileStatus status;
    } cases[] = {
        {"missing file", nullptr, "", ProfileStatus::CannotOpen},
        {"folder", nullptr, "", ProfileStatus::CannotOpen},
        {"empty file", "empty.prf", "", ProfileStatus::NotXml},
        {"text", "text.prf", "profile1", ProfileStatus::NotXml},
        {"truncated in the middle", "half.prf", good.substr(0, good.size() / 2), ProfileStatus::NotXml},
        {"truncated inside a tag", "tag.prf", good.substr(0, good.find("<AREA ID=\"5\"") + 7),
         ProfileStatus::NotXml},
        {"root never closed", "unended.prf", "<Tovik><PredefinedCombo></PredefinedCombo>",
         ProfileStatus::NotXml},
        {"cut off after the last section", "cut.prf", good.substr(0, good.rfind("</Tovik>")),
         ProfileStatus::NotXml},
        {"other root", "other.prf", "<?xml version=\"1.0\"?>\r\n<Profile><PredefinedCombo/></Profile>",
         ProfileStatus::NotProfile},
    };
    const Snapshot before(state);
    for (const auto& c : cases) {
        fs::path path;
        if (c.file) {
            path = dir / c.file;
            write(path, c.content);
        } else {
            // The two cases without a file name use either the folder made above or a name never
            // created.
            path = std::string(c.what) == "folder" ? dir / "folder.prf" : dir / "absent.prf";
        }
        const ProfileResult r = importProfile(state, path);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.reason.empty()) << c.what;
        // The state still matches the snapshot taken before the first case, so no failed import
        // changed any part of it.
        EXPECT_EQ(Snapshot(state), before) << c.what;
    }
}

TEST_F(Profile, ReadableFilesWithXmlFaultsImportWithWarnings) {
    state.predefinedCombos.append("keep me");
    state.areas[3] = {1, 2, 3};
    state.comboKeys[9] = listWith({"A"}, 4);
    state.modes[9] = static_cast<int>(AssignKind::Combo);
    ASSERT_TRUE(exportProfile(state, dir / "good.prf").ok());
    const std::string good = read(dir / "good.prf");
    const Snapshot exported(state);
    // The 1-based line of the first occurrence: one plus the newlines before it.
    auto lineOf = [](const std::string& text, const std::string& what) {
        const auto at = text.find(what);
        return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    };
    const std::string sections = "<BackgroundLightSettings>";
    // Puts a line holding only </Stray> before the backlight section.
    const std::string stray =
        good.substr(0, good.find(sections)) + "</Stray>\r\n" + good.substr(good.find(sections));
    // Each fault is expected in one warning naming its line. The Extra element is on the line
    // after </Tovik>, and the stray end tag is on its own line.
    const struct {
        const char* what;
        std::string content;
        std::string warning; // part of the one warning expected
    } cases[] = {
        {"an element after the root", good + "<Extra/>\r\n",
         "line " + std::to_string(lineOf(good, "</Tovik>") + 1) + ": <Extra>"},
        {"a stray end tag", stray, "line " + std::to_string(lineOf(stray, "</Stray>")) + ": </Stray>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(dir / "faulty.prf", c.content);
        AppState back;
        back.buildKeyTables();
        const ProfileResult r = importProfile(back, dir / "faulty.prf");
        ASSERT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(Snapshot(back), exported) << "every section is read";
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
    }

    // An element left open inside the root: the sections around it are still read.
    const ProfileResult r = importText(
        "<Tovik>\r\n<PredefinedCombo>\r\n<List><x ID=\"0\" t1=\"c\"/></List>\r\n<Open>\r\n"
        "</PredefinedCombo>\r\n<PredefinedEmu><List><x ID=\"0\" t1=\"e\"/></List></PredefinedEmu>\r\n"
        "</Tovik>\r\n<Tovik/>\r\n");
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(state.predefinedCombos.items(), std::vector<std::string>{"c"});
    EXPECT_EQ(state.predefinedEmus.items(), std::vector<std::string>{"e"});
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("line 5: <Open>"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("line 9: <Tovik>"), std::string::npos) << r.warnings[1];

    // Tovik after another element at the top is the one read.
    const ProfileResult after =
        importText("<Other/>\r\n<Tovik><PredefinedEmu><List><x ID=\"0\" t1=\"f\"/></List>"
                   "</PredefinedEmu></Tovik>\r\n");
    ASSERT_TRUE(after.ok()) << after.reason;
    EXPECT_EQ(state.predefinedEmus.items(), std::vector<std::string>{"f"});
    ASSERT_EQ(after.warnings.size(), 1u);
    EXPECT_EQ(after.warnings[0], "line 3: elements before <Tovik> are not read");
}

TEST_F(Profile, SkippedEntriesAreReportedAsWarnings) {
    // Line 1 is the declaration.
    const ProfileResult r =
        importText("<Tovik>\r\n<PredefinedCombo><List>\r\n<x ID=\"-1\" t1=\"neg\"/>\r\n<x ID=\"9000000\" "
                   "t1=\"far\"/>\r\n"
                   "</List></PredefinedCombo>\r\n<BackgroundLightSettings>\r\n<AREA ID=\"85\"/>\r\n"
                   "</BackgroundLightSettings>\r\n<CurrentSettings>\r\n<KEY ID=\"84\" Level=\"2\"/>\r\n"
                   "</CurrentSettings>\r\n</Tovik>\r\n");
    ASSERT_TRUE(r.ok()) << r.reason;
    ASSERT_EQ(r.warnings.size(), 4u);
    EXPECT_NE(r.warnings[0].find("line 4: "), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("line 5: "), std::string::npos) << r.warnings[1];
    EXPECT_NE(r.warnings[2].find("line 8: "), std::string::npos) << r.warnings[2];
    EXPECT_NE(r.warnings[3].find("line 11: "), std::string::npos) << r.warnings[3];

    // A file full of faults gets a bounded list.
    std::string many = "<Tovik>";
    for (int i = 0; i < 5000; ++i)
        many += "</lone>";
    many += "</Tovik>";
    const ProfileResult flood = importText(many);
    ASSERT_TRUE(flood.ok());
    // The list stops short of 200 entries, and its last entry says more were left out.
    EXPECT_LT(flood.warnings.size(), 200u);
    EXPECT_NE(flood.warnings.back().find("more"), std::string::npos) << flood.warnings.back();
}

TEST_F(Profile, ExportFailuresAreReportedAndKeepTheOldFile) {
    // The folder does not exist, so there is nowhere to write.
    const ProfileResult noDir = exportProfile(state, dir / "missing" / "p.prf");
    EXPECT_EQ(noDir.status, ProfileStatus::CannotWrite);
    EXPECT_FALSE(noDir.reason.empty());

    // A folder with the profile's name that is not empty, so it cannot be replaced.
    fs::create_directories(dir / "taken.prf" / "inside");
    const ProfileResult onFolder = exportProfile(state, dir / "taken.prf");
    EXPECT_EQ(onFolder.status, ProfileStatus::CannotWrite);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"taken.prf"}) << "the temporary file is removed";

    // A shorter profile replaces a longer one whole.
    const fs::path path = dir / "p.prf";
    // 1 MiB of x under the profile's name.
    write(path, std::string(1 << 20, 'x'));
    ASSERT_TRUE(exportProfile(state, path).ok());
    const std::string text = read(path);
    EXPECT_EQ(text.substr(text.size() - 10), "</Tovik>\r\n");
    // 'x' + "xx" is "xxx". No run of three x from the old content may remain.
    EXPECT_EQ(text.find('x' + std::string("xx")), std::string::npos);
}

} // namespace
} // namespace tovik
