#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/AppState.h"

namespace tovik {

// The part of the state a user edits and a profile saves: catalogues, backlight colours and
// every key slot.
struct Configuration {
    std::array<ViewList, 3> catalogues; // macros, combinations, emulations
    std::array<BacklightArea, kAreaCount> areas{};
    std::array<int32_t, kSlotCount> modes{};
    std::array<int32_t, kSlotCount> hwCodes{};
    std::array<ViewList, kSlotCount> lists;
    // -1: every slot's list was taken; otherwise only this slot's, for a window that changes one
    // key (copying every list of a large configuration would cost more than a frame).
    int32_t onlySlot = -1;

    static Configuration of(const AppState& state, int32_t onlySlot = -1);
    bool holdsList(int32_t slot) const { return onlySlot < 0 || slot == onlySlot; }
};

// Same configuration: the view of a list (scroll, cursor) is not part of it, so browsing a
// list in an editor is no change.
bool sameContent(const AppState& state, const Configuration& configuration);
bool sameSlot(const AppState& state, const Configuration& configuration, int32_t slot);

// Whether a slot does something else than the keyboard type's default for it.
bool differsFromDefault(const AppState& state, int32_t slot);

// One step of the history: only what changed, before and after.
struct ConfigurationChange {
    struct Slot {
        int32_t slot = 0;
        int32_t mode[2]{};
        int32_t hwCode[2]{};
        ViewList list[2];
    };
    std::string chinese; // what the step was, "F2 宏"
    std::string english; // "F2 macro"
    std::vector<Slot> keySlots;
    std::optional<std::array<std::array<ViewList, 3>, 2>> catalogues;
    std::optional<std::array<std::array<BacklightArea, kAreaCount>, 2>> areas;

    const std::string& text(const std::string& language) const {
        return language == kEnglish ? english : chinese;
    }
};

// Undo and redo of whole configuration changes, bounded in steps.
class ConfigurationHistory {
public:
    static constexpr std::size_t kDefaultLimit = 100;
    explicit ConfigurationHistory(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Records the change from `before` to the state now as one step and drops the redo steps;
    // false (nothing recorded) when the configuration is the same. Lists `before` does not hold
    // count as unchanged.
    bool record(const Configuration& before, const AppState& now, std::string chinese, std::string english);

    const ConfigurationChange* nextUndo() const { return done_.empty() ? nullptr : &done_.back(); }
    const ConfigurationChange* nextRedo() const { return undone_.empty() ? nullptr : &undone_.back(); }
    bool undo(AppState& state);
    bool redo(AppState& state);
    std::size_t undoCount() const { return done_.size(); }
    std::size_t redoCount() const { return undone_.size(); }
    void clear();

    // Puts a step's slots, catalogues and areas into the state as they were before (side 0) or after it (1).
    static void apply(const ConfigurationChange& change, AppState& state, int side);

private:
    std::size_t limit_;
    std::deque<ConfigurationChange> done_;
    std::vector<ConfigurationChange> undone_;
};

} // namespace tovik
