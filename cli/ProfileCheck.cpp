/*
 * Gathers what a write of the configuration would do wrong: the key slot findings from
 * checkKeySlots and the backlight channels that do not fit a byte.
 */
#include "cli/ProfileCheck.h"

namespace tovik::cli {

std::vector<std::string> checkConfiguration(const AppState& state) {
    std::vector<std::string> problems;
    // Every key slot finding is kept here, refused or not, unlike checkKeys.
    for (auto& finding : checkKeySlots(state))
        problems.push_back(std::move(finding.line));
    const std::vector<std::string> colours = checkColours(state);
    problems.insert(problems.end(), colours.begin(), colours.end());
    return problems;
}

std::vector<std::string> checkColours(const AppState& state) {
    struct Channel {
        const char* name;
        // A pointer to member lets one loop read Red, Green and Blue of each area.
        int32_t BacklightArea::*value;
    };
    static constexpr Channel kChannels[] = {
        {"Red", &BacklightArea::Red}, {"Green", &BacklightArea::Green}, {"Blue", &BacklightArea::Blue}};
    std::vector<std::string> problems;
    // Areas are indexed by key id from 1 to kKeyCount; index 0 is not checked.
    for (int32_t area = 1; area <= kKeyCount; ++area)
        for (const auto& c : kChannels) {
            const int32_t value = state.areas[static_cast<std::size_t>(area)].*c.value;
            // Example: Green 300 on key 5 gives 'backlight, key 5: Green 300 is outside 0 to 255';
            // each bad channel is its own line.
            if (value < 0 || value > 255)
                problems.push_back("backlight, key " + std::to_string(area) + ": " + c.name + " " +
                                   std::to_string(value) + " is outside 0 to 255");
        }
    return problems;
}

std::vector<std::string> checkKeys(const AppState& state) {
    std::vector<std::string> warnings;
    for (auto& finding : checkKeySlots(state))
        if (!finding.refused) warnings.push_back(std::move(finding.line));
    return warnings;
}

} // namespace tovik::cli
