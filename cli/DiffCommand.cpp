#include <cstdio>
#include <string>
#include <vector>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/ProfileFiles.h"
#include "cli/SlotCompare.h"
#include "model/FunctionText.h"
#include "model/KeyCaptions.h"

namespace tovik::cli {

namespace {

constexpr std::string_view kLanguage = "en-US";
constexpr int kProfilesDiffer = 1;

struct Catalogue {
    const char* kind;
    AssignKind slotKind;
    ViewList AppState::*list;
    std::string (*describe)(const ViewList&);
};
const Catalogue kCatalogues[] = {
    {"combination", AssignKind::Combo, &AppState::predefinedCombos,
     [](const ViewList& c) { return describeCombo(c); }},
    {"macro", AssignKind::Macro, &AppState::predefinedMacros,
     [](const ViewList& m) { return describeMacro(m, kLanguage); }},
    {"emulation", AssignKind::Emulation, &AppState::predefinedEmus,
     [](const ViewList& e) { return describeEmulation(e, kLanguage); }},
};

void diffSlots(const AppState& a, const AppState& b, std::vector<std::string>& lines) {
    for (int32_t level = 0; level < kLayerCount; ++level)
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, level);
            if (sameFunction(a, b, slot)) continue;
            const std::string before = describeSlot(a, slot, kLanguage);
            const std::string after = describeSlot(b, slot, kLanguage);
            std::string line = keyPlace(key, level) + ": " + before + " → " + after;
            if (before == after) line += firstItemDifference(a.comboKeys[slot], b.comboKeys[slot]);
            lines.push_back(std::move(line));
        }
}

// Entries are matched by name; entries sharing a name are matched in order.
void diffCatalogue(const Catalogue& c, const AppState& a, const AppState& b, const std::string& firstName,
                   const std::string& secondName, std::vector<std::string>& lines) {
    const ViewList& first = a.*c.list;
    const ViewList& second = b.*c.list;
    std::vector<bool> matched(second.size(), false);
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string& name = first.items()[i];
        const std::string what = std::string(c.kind) + " \"" + name + "\": ";
        std::size_t j = 0;
        while (j < second.size() && (matched[j] || second.items()[j] != name))
            ++j;
        if (j == second.size()) {
            lines.push_back(what + "only in " + firstName);
            continue;
        }
        matched[j] = true;
        const ViewList& x = first.children()[i];
        const ViewList& y = second.children()[j];
        if (sameContentOf(c.slotKind, x, y)) continue;
        const std::string before = c.describe(x);
        const std::string after = c.describe(y);
        lines.push_back(what + before + " → " + after + (before == after ? firstItemDifference(x, y) : ""));
    }
    for (std::size_t j = 0; j < second.size(); ++j)
        if (!matched[j])
            lines.push_back(std::string(c.kind) + " \"" + second.items()[j] + "\": only in " + secondName);
}

std::string colour(const BacklightArea& area) {
    char text[64];
    const auto byte = [](int32_t v) { return v >= 0 && v <= 255; };
    // A file may hold values a colour cannot; they are shown as they are, not folded into a colour.
    if (byte(area.Red) && byte(area.Green) && byte(area.Blue))
        std::snprintf(text, sizeof text, "#%02x%02x%02x", area.Red, area.Green, area.Blue);
    else
        std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", area.Red, area.Green, area.Blue);
    return text;
}

void diffBacklight(const AppState& a, const AppState& b, std::vector<std::string>& lines) {
    for (int32_t key = 1; key <= kKeyCount; ++key)
        if (!(a.areas[key] == b.areas[key]))
            lines.push_back("backlight, " + std::string(keyName(key)) + " (" + std::to_string(key) +
                            "): " + colour(a.areas[key]) + " → " + colour(b.areas[key]));
}

} // namespace

int diffProfiles(const std::string& first, const std::string& second) {
    AppState a;
    AppState b;
    if (!loadProfile(first, a) || !loadProfile(second, b)) return kBadInput;
    std::vector<std::string> lines;
    diffSlots(a, b, lines);
    for (const auto& c : kCatalogues)
        diffCatalogue(c, a, b, first, second, lines);
    diffBacklight(a, b, lines);
    for (const auto& line : lines)
        std::printf("%s\n", line.c_str());
    return lines.empty() ? int(kSuccess) : kProfilesDiffer;
}

} // namespace tovik::cli
