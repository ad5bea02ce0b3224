/*
 * Builds human-readable lines describing how two AppStates differ, in three passes run by
 * Differences::lines: key slots, then each catalogue, then backlight colours. Slots and entries
 * are compared with sameFunction and sameContentOf and described per kind. When both descriptions
 * read alike, firstItemDifference adds where the lists part. Text and punctuation switch to
 * Chinese only when the language equals kChinese.
 */
#include "model/ConfigurationDiff.h"

#include <cstdio>

#include "model/FunctionText.h"
#include "model/KeyCaptions.h"
#include "model/SlotCompare.h"

namespace tovik {

namespace {

// One catalogue as the diff names it: the noun for its entries in each language, the slot kind
// that picks how entries are described and compared, and the AppState member holding it.
struct Catalogue {
    const char* english; // what an entry is called
    const char* chinese;
    AssignKind slotKind;
    ViewList AppState::*list;
};
constexpr Catalogue kCatalogues[] = {
    {"combination", "组合键", AssignKind::Combo, &AppState::predefinedCombos},
    {"macro", "宏", AssignKind::Macro, &AppState::predefinedMacros},
    {"emulation", "模拟按键", AssignKind::Emulation, &AppState::predefinedEmus},
};

class Differences {
public:
    // The names are held by reference, so the object must not outlive the strings passed in.
    Differences(const AppState& a, const AppState& b, const std::string& firstName,
                const std::string& secondName, std::string_view language)
        : a_(a), b_(b), firstName_(firstName), secondName_(secondName), language_(language),
          chinese_(language == kChinese) {}

    std::vector<std::string> lines() {
        slots();
        for (const auto& c : kCatalogues)
            catalogue(c);
        backlight();
        // lines_ is moved out, so each object gives its result once.
        return std::move(lines_);
    }

private:
    void slots() {
        // Level is the outer loop, so every key of one level is listed before any key of the next.
        for (int32_t level = 0; level < kLayerCount; ++level)
            for (int32_t key = 1; key <= kKeyCount; ++key) {
                const int32_t slot = AppState::slotIndex(key, level);
                if (sameFunction(a_, b_, slot)) continue;
                const std::string before = describeSlot(a_, slot, language_);
                const std::string after = describeSlot(b_, slot, language_);
                std::string line = keyPlace(key, level, language_) + separator() + before + " → " + after;
                // The function differs but the summaries read alike, so the first differing list
                // item is appended to show where.
                if (before == after)
                    line += firstItemDifference(a_.comboKeys[slot], b_.comboKeys[slot], language_);
                lines_.push_back(std::move(line));
            }
    }

    std::string describe(const Catalogue& c, const ViewList& entry) const {
        switch (c.slotKind) {
        case AssignKind::Combo:
            return describeCombo(entry);
        case AssignKind::Macro:
            return describeMacro(entry, language_);
        // Emulation and any other kind land here; the table only uses the three catalogue kinds.
        default:
            return describeEmulation(entry, language_);
        }
    }

    std::string onlyIn(const std::string& name) const {
        return chinese_ ? "只在" + name + "中" : "only in " + name;
    }

    // Entries are matched by name; entries sharing a name are matched in order.
    void catalogue(const Catalogue& c) {
        const ViewList& first = a_.*c.list;
        const ViewList& second = b_.*c.list;
        const std::string kind = chinese_ ? c.chinese : c.english;
        std::vector<bool> matched(second.size(), false);
        for (std::size_t i = 0; i < first.size(); ++i) {
            const std::string& name = first.items()[i];
            const std::string what = kind + " \"" + name + "\"" + separator();
            std::size_t j = 0;
            // For example, if the first side holds "A", "A" and the second holds one "A", the
            // first "A" pairs with it and the second is reported as only in firstName.
            while (j < second.size() && (matched[j] || second.items()[j] != name))
                ++j;
            if (j == second.size()) {
                lines_.push_back(what + onlyIn(firstName_));
                continue;
            }
            matched[j] = true;
            const ViewList& x = first.children()[i];
            const ViewList& y = second.children()[j];
            // Paired entries whose content matches for this slot kind give no line.
            if (sameContentOf(c.slotKind, x, y)) continue;
            const std::string before = describe(c, x);
            const std::string after = describe(c, y);
            lines_.push_back(what + before + " → " + after +
                             (before == after ? firstItemDifference(x, y, language_) : ""));
        }
        // Entries of the second side left unpaired are reported after all of the first side's.
        for (std::size_t j = 0; j < second.size(); ++j)
            if (!matched[j])
                lines_.push_back(kind + " \"" + second.items()[j] + "\"" + separator() + onlyIn(secondName_));
    }

    static std::string colour(const BacklightArea& area) {
        char text[64];
        // For example, {255, 128, 0} gives "#ff8000" and {300, 0, 0} gives "rgb(300, 0, 0)". The
        // longest rgb form, with three values of -2147483648, needs 43 bytes, which fits within
        // the 64 of text.
        const auto byte = [](int32_t v) { return v >= 0 && v <= 255; };
        // A file may hold values a colour cannot; they are shown as they are, not folded into a colour.
        if (byte(area.Red) && byte(area.Green) && byte(area.Blue))
            std::snprintf(text, sizeof text, "#%02x%02x%02x", area.Red, area.Green, area.Blue);
        else
            std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", area.Red, area.Green, area.Blue);
        return text;
    }

    void backlight() {
        const std::string what = chinese_ ? "背光，" : "backlight, ";
        // Area 0 is never compared; keys run from 1 as in the slot pass.
        for (int32_t key = 1; key <= kKeyCount; ++key)
            if (!(a_.areas[key] == b_.areas[key]))
                lines_.push_back(what + std::string(keyName(key)) + " (" + std::to_string(key) + ")" +
                                 separator() + colour(a_.areas[key]) + " → " + colour(b_.areas[key]));
    }

    std::string separator() const { return chinese_ ? "：" : ": "; }

    const AppState& a_;
    const AppState& b_;
    const std::string& firstName_;
    const std::string& secondName_;
    std::string_view language_;
    bool chinese_;
    std::vector<std::string> lines_;
};

} // namespace

std::vector<std::string> configurationDifferences(const AppState& first, const AppState& second,
                                                  const std::string& firstName, const std::string& secondName,
                                                  std::string_view language) {
    return Differences(first, second, firstName, secondName, language).lines();
}

} // namespace tovik
