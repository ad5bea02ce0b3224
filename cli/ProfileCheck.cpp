#include "cli/ProfileCheck.h"

#include <array>
#include <charconv>
#include <string_view>

#include "model/KeyCodes.h"

namespace tovik::cli {
namespace {

// The keyboard's limits for the list kinds.
constexpr std::size_t kMaxComboKeys = 6;
constexpr std::size_t kMaxEmulationKeys = 6;
constexpr std::size_t kMaxMacroStepsTimed = 1600;   // with the fixed interval
constexpr std::size_t kMaxMacroStepsRecorded = 799; // with recorded delays (delay items count)
constexpr int32_t kMaxEmulationDelay = 6000;
// What a macro record holds: a repeat count in one byte, delays and the interval in two.
constexpr int32_t kMaxMacroCycles = 255;
constexpr int32_t kMaxMacroInterval = 60000;
constexpr int64_t kMaxStepDelay = 65535;

// Codes each single-code kind may carry.
struct CodeRange {
    AssignKind kind;
    HwCodeRange codes;
};
constexpr std::array kCodeRanges{
    CodeRange{AssignKind::Single, kKeyHwCodes},
    CodeRange{AssignKind::Single, {kExtraKeyHwCode, kExtraKeyHwCode}},
    CodeRange{AssignKind::Multimedia, kMultimediaHwCodes},
    CodeRange{AssignKind::Mouse, kMouseHwCodes},
    CodeRange{AssignKind::Mouse, {kDoubleClickHwCode, kDoubleClickHwCode}},
    CodeRange{AssignKind::Function, kFunctionHwCodes},
    CodeRange{AssignKind::Power, kPowerHwCodes},
};

bool codeFitsKind(AssignKind kind, int32_t hw) {
    if (kind == AssignKind::Function && hw == kExtraKeyHwCode) return false;
    for (const auto& r : kCodeRanges)
        if (r.kind == kind && r.codes.contains(hw)) return true;
    return false;
}

// The milliseconds of a delay item "[%d ms]", or -1 for any other text.
int64_t delayOfItem(std::string_view text) {
    if (!isDelayLabel(text)) return -1;
    const std::string_view digits = text.substr(1, text.size() - 5);
    int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value >= 0 ? value : -1;
}

std::string where(int32_t key, int32_t level) {
    return std::string(level == 0 ? "top layer" : "Fn layer") + ", key " + std::to_string(key) + ": ";
}

void checkItems(const AppState& state, const ViewList& list, bool delaysAllowed, const std::string& at,
                std::vector<std::string>& problems) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& item = list.items()[i];
        const int64_t ms = delayOfItem(item);
        const bool delay = ms >= 0;
        if (delay && delaysAllowed) {
            if (ms > kMaxStepDelay)
                problems.push_back(at + "item " + std::to_string(i + 1) + " \"" + item +
                                   "\" is longer than the 65535 ms a delay can be");
            continue;
        }
        if (delay || state.valueForLabel(item) == 0)
            problems.push_back(at + "item " + std::to_string(i + 1) + " \"" + item +
                               "\" is no key name and would be sent as 0");
    }
}

void checkLimit(std::size_t count, std::size_t limit, const char* what, const std::string& at,
                std::vector<std::string>& problems) {
    if (count > limit)
        problems.push_back(at + what + " has " + std::to_string(count) +
                           " items; the keyboard takes at most " + std::to_string(limit));
}

} // namespace

std::vector<std::string> checkConfiguration(const AppState& state) {
    std::vector<std::string> problems = checkKeys(state);
    const std::vector<std::string> colours = checkColours(state);
    problems.insert(problems.end(), colours.begin(), colours.end());
    return problems;
}

std::vector<std::string> checkColours(const AppState& state) {
    struct Channel {
        const char* name;
        int32_t BacklightArea::*value;
    };
    static constexpr Channel kChannels[] = {
        {"Red", &BacklightArea::Red}, {"Green", &BacklightArea::Green}, {"Blue", &BacklightArea::Blue}};
    std::vector<std::string> problems;
    for (int32_t area = 1; area <= kKeyCount; ++area)
        for (const auto& c : kChannels) {
            const int32_t value = state.areas[static_cast<std::size_t>(area)].*c.value;
            if (value < 0 || value > 255)
                problems.push_back("backlight, key " + std::to_string(area) + ": " + c.name + " " +
                                   std::to_string(value) + " is outside 0 to 255");
        }
    return problems;
}

std::vector<std::string> checkKeys(const AppState& state) {
    std::vector<std::string> problems;
    for (int32_t level = 0; level < kLayerCount; ++level) {
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, level);
            const int32_t mode = state.modes[slot];
            const int32_t hw = state.hwCodes[slot];
            const ViewList& list = state.comboKeys[slot];
            const std::string at = where(key, level);
            if (mode < 0 || mode > static_cast<int32_t>(AssignKind::Power)) {
                problems.push_back(at + "unknown mode " + std::to_string(mode));
                continue;
            }
            switch (static_cast<AssignKind>(mode)) {
            case AssignKind::NotSet:
                break;
            case AssignKind::Combo:
                checkLimit(list.size(), kMaxComboKeys, "combination", at, problems);
                checkItems(state, list, false, at, problems);
                break;
            case AssignKind::Emulation:
                checkLimit(list.size(), kMaxEmulationKeys, "emulation", at, problems);
                checkItems(state, list, false, at, problems);
                if (list.Delay < 0 || list.Delay > kMaxEmulationDelay)
                    problems.push_back(at + "emulation interval " + std::to_string(list.Delay) +
                                       " ms is outside 0 to 6000");
                break;
            case AssignKind::Macro:
                checkLimit(list.size(), list.IsAutoInterval ? kMaxMacroStepsTimed : kMaxMacroStepsRecorded,
                           "macro", at, problems);
                checkItems(state, list, !list.IsAutoInterval, at, problems);
                if (list.PlayMode < 0 || list.PlayMode > 2)
                    problems.push_back(at + "macro play mode " + std::to_string(list.PlayMode) +
                                       " is unknown");
                if (list.PlayMode == 0 && (list.Cycles < 1 || list.Cycles > kMaxMacroCycles))
                    problems.push_back(at + "macro repeat count " + std::to_string(list.Cycles) +
                                       " is outside 1 to 255");
                if (list.IsAutoInterval && (list.Delay < 0 || list.Delay > kMaxMacroInterval))
                    problems.push_back(at + "macro interval " + std::to_string(list.Delay) +
                                       " ms is outside 0 to 60000");
                break;
            default:
                if (!codeFitsKind(static_cast<AssignKind>(mode), hw))
                    problems.push_back(at + "code " + std::to_string(hw) + " is out of range for mode " +
                                       std::to_string(mode));
            }
        }
    }
    return problems;
}

} // namespace tovik::cli
