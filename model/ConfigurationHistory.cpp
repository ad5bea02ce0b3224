/*
 * Snapshots the editable configuration, compares it with the live AppState and keeps an undo/redo
 * history of the differences. A caller takes Configuration::of before an edit and passes it to
 * record afterwards. record stores before and after values for each changed slot, and for the
 * catalogues or colours as a whole; apply writes one side of a step back. undo moves a step from
 * done_ to undone_, redo moves it back, and any new record clears undone_.
 */
#include "model/ConfigurationHistory.h"

#include <utility>

namespace tovik {

namespace {

// Compares ViewList::sameContent at each level, then recurses into every child, so nested lists
// are compared to full depth.
bool sameList(const ViewList& a, const ViewList& b) {
    if (!ViewList::sameContent(a, b) || a.children().size() != b.children().size()) return false;
    for (std::size_t i = 0; i < a.children().size(); ++i) {
        if (!sameList(a.children()[i], b.children()[i])) return false;
    }
    return true;
}

// The order must match Configuration::catalogues and the other overload, since the arrays are
// paired by index.
std::array<const ViewList*, 3> cataloguesOf(const AppState& state) {
    return {&state.predefinedMacros, &state.predefinedCombos, &state.predefinedEmus};
}

std::array<ViewList*, 3> cataloguesOf(AppState& state) {
    return {&state.predefinedMacros, &state.predefinedCombos, &state.predefinedEmus};
}

bool sameCatalogues(const AppState& state, const Configuration& c) {
    const auto now = cataloguesOf(state);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!sameList(*now[i], c.catalogues[i])) return false;
    }
    return true;
}

} // namespace

Configuration Configuration::of(const AppState& state, int32_t onlySlot) {
    Configuration c;
    c.onlySlot = onlySlot;
    const auto catalogues = cataloguesOf(state);
    for (std::size_t i = 0; i < catalogues.size(); ++i)
        c.catalogues[i].assign(*catalogues[i]);
    c.areas = state.areas;
    c.modes = state.modes;
    c.hwCodes = state.hwCodes;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // With onlySlot set, only that slot's list is copied; the others stay empty and holdsList
        // marks them as not taken.
        if (c.holdsList(slot)) c.lists[static_cast<std::size_t>(slot)].assign(state.comboKeys[slot]);
    }
    return c;
}

bool sameSlot(const AppState& state, const Configuration& c, int32_t slot) {
    const auto i = static_cast<std::size_t>(slot);
    return state.modes[i] == c.modes[i] && state.hwCodes[i] == c.hwCodes[i] &&
           (!c.holdsList(slot) || sameList(state.comboKeys[i], c.lists[i]));
}

bool sameContent(const AppState& state, const Configuration& c) {
    if (state.areas != c.areas || !sameCatalogues(state, c)) return false;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (!sameSlot(state, c, slot)) return false;
    }
    return true;
}

bool differsFromDefault(const AppState& state, int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return false;
    // The slot is split as slot / 2 for the key and slot % 2 for the level; for example, slot 5
    // asks for key 2, level 1.
    const int32_t hw = state.defaultHwCode(slot / 2, slot % 2);
    const auto i = static_cast<std::size_t>(slot);
    // Negative modes are treated as 0, the mode expected when the type has no default hardware
    // code.
    const int32_t mode = state.modes[i] > 0 ? state.modes[i] : 0;
    const int32_t defaultMode = hw > 0 ? static_cast<int32_t>(AppState::kindForHwCode(hw)) : 0;
    if (mode != defaultMode) return true;
    // Lists matter only for the kinds that play them.
    const auto kind = static_cast<AssignKind>(mode);
    // The lists of these kinds are not compared here, so such a slot always counts as differing.
    if (kind == AssignKind::Combo || kind == AssignKind::Macro || kind == AssignKind::Emulation) return true;
    // For other kinds the mode already matches, so only a different hardware code on a non-zero
    // mode makes the slot differ.
    return mode != 0 && state.hwCodes[i] != hw;
}

bool ConfigurationHistory::record(const Configuration& before, const AppState& now, std::string chinese,
                                  std::string english) {
    ConfigurationChange change;
    change.chinese = std::move(chinese);
    change.english = std::move(english);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        if (sameSlot(now, before, slot)) continue;
        // When the snapshot lacks this slot's list, the current list stands for both sides, so
        // undo leaves it as it is.
        const ViewList& listBefore = before.holdsList(slot) ? before.lists[i] : now.comboKeys[i];
        ConfigurationChange::Slot s;
        s.slot = slot;
        s.mode[0] = before.modes[i];
        s.mode[1] = now.modes[i];
        s.hwCode[0] = before.hwCodes[i];
        s.hwCode[1] = now.hwCodes[i];
        s.list[0].assign(listBefore);
        s.list[1].assign(now.comboKeys[i]);
        change.keySlots.push_back(std::move(s));
    }
    const auto catalogues = cataloguesOf(now);
    bool cataloguesChanged = false;
    // All three catalogues are recorded together whenever any one of them changed.
    for (std::size_t i = 0; i < catalogues.size(); ++i)
        cataloguesChanged |= !sameList(*catalogues[i], before.catalogues[i]);
    if (cataloguesChanged) {
        change.catalogues.emplace();
        for (std::size_t i = 0; i < catalogues.size(); ++i) {
            (*change.catalogues)[0][i].assign(before.catalogues[i]);
            (*change.catalogues)[1][i].assign(*catalogues[i]);
        }
    }
    if (before.areas != now.areas) change.areas = {before.areas, now.areas};
    // A step is kept only when the configuration itself changed, not just how a list was viewed.
    if (change.keySlots.empty() && !change.catalogues && !change.areas) return false;
    done_.push_back(std::move(change));
    // The oldest steps are dropped first once the limit is passed.
    while (done_.size() > limit_)
        done_.pop_front();
    undone_.clear();
    return true;
}

void ConfigurationHistory::apply(const ConfigurationChange& change, AppState& state, int side) {
    for (const auto& s : change.keySlots) {
        const auto i = static_cast<std::size_t>(s.slot);
        state.modes[i] = s.mode[side];
        state.hwCodes[i] = s.hwCode[side];
        state.comboKeys[i].assign(s.list[side]);
    }
    if (change.catalogues) {
        const auto target = cataloguesOf(state);
        for (std::size_t i = 0; i < target.size(); ++i)
            target[i]->assign((*change.catalogues)[side][i]);
    }
    if (change.areas) state.areas = (*change.areas)[side];
}

bool ConfigurationHistory::undo(AppState& state) {
    if (done_.empty()) return false;
    // The step is applied before it is moved, because the moved-from entry would no longer hold
    // its data.
    apply(done_.back(), state, 0);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool ConfigurationHistory::redo(AppState& state) {
    if (undone_.empty()) return false;
    apply(undone_.back(), state, 1);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}

void ConfigurationHistory::clear() {
    done_.clear();
    undone_.clear();
}

} // namespace tovik
