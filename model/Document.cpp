/*
 * Holds the edited configuration through the AppState reference, with an undo history and two
 * snapshots, saved_ and written_, that the state is compared with. Every path that changes the
 * configuration or what counts as saved ends in follow(). follow() recomputes both marks from
 * content, hands the step to the recovery keeper, then tells the observers. Edits take a snapshot
 * before changing the state and commit after, so the history can record the difference.
 */
#include "model/Document.h"

#include <algorithm>
#include <utility>

namespace tovik {

Document::Document(AppState& state, std::size_t historyLimit) : state_(state), history_(historyLimit) {}

void Document::addObserver(DocumentObserver& observer) {
    observers_.push_back(&observer);
}

void Document::removeObserver(DocumentObserver& observer) {
    // std::erase removes every copy of the pointer, so an observer added twice goes in one call.
    std::erase(observers_, &observer);
}

// Only the observers are told here; the recovery keeper is handed nothing, and clearing the
// history leaves nothing to undo behind this point.
void Document::start() {
    history_.clear();
    saved_ = Configuration::of(state_);
    written_ = saved_;
    unsaved_ = false;
    keyboardBehind_ = false;
    notify();
}

bool Document::commit(const Configuration& before, std::string chinese, std::string english) {
    // When the history records nothing because the configuration did not change, the marks and the
    // recovery copy stay as they were.
    if (!history_.record(before, state_, std::move(chinese), std::move(english))) {
        notify();
        return false;
    }
    follow(history_.nextUndo(), 1);
    return true;
}

void Document::resetToDefaults() {
    const Configuration before = snapshot();
    state_.resetToDefaults();
    commit(before, "默认设置", "Default");
}

bool Document::undo() {
    if (!history_.undo(state_)) return false;
    // The step just undone is now the next to redo; side 0 hands it on as undone.
    follow(history_.nextRedo(), 0);
    return true;
}

bool Document::redo() {
    if (!history_.redo(state_)) return false;
    follow(history_.nextUndo(), 1);
    return true;
}

ProfileResult Document::exportProfile(const std::filesystem::path& path) {
    // Qualified to reach the free function, which the member of the same name would hide.
    ProfileResult result = tovik::exportProfile(state_, path);
    if (result) markSaved();
    return result;
}

ProfileResult Document::checkProfile(std::string bytes) {
    AppState scratch;
    return importProfileBytes(scratch, std::move(bytes));
}

ProfileResult Document::importProfile(std::string bytes, std::string_view shownAs) {
    return importAsStep(std::move(bytes), shownAs, "导入", "Import", true);
}

ProfileResult Document::restoreRecovered(std::string bytes) {
    return importAsStep(std::move(bytes), "the recovery profile", "恢复", "restore", false);
}

ProfileResult Document::importAsStep(std::string bytes, std::string_view shownAs, const char* chinese,
                                     const char* english, bool saved) {
    const Configuration before = snapshot();
    ProfileResult result = importProfileBytes(state_, std::move(bytes), shownAs);
    if (!result) return result;
    // When nothing is recorded, follow gets no change, so the recovery keeper learns only that
    // what counts as saved may have moved.
    const bool recorded = history_.record(before, state_, chinese, english);
    // Saved before the recovery copy is told, so that an imported profile is not kept as well.
    if (saved) saved_ = Configuration::of(state_);
    follow(recorded ? history_.nextUndo() : nullptr, 1);
    return result;
}

void Document::markSaved() {
    saved_ = Configuration::of(state_);
    follow();
}

void Document::markWritten() {
    saved_ = Configuration::of(state_);
    written_ = saved_;
    follow();
}

// Tells the keeper the changes are not unsaved, so its copy goes, while unsaved_ and the observers
// are left as they were.
void Document::discardRecovery() {
    if (recovery_) recovery_->follow(nullptr, 1, false);
}

void Document::follow(const ConfigurationChange* change, int side) {
    unsaved_ = !sameContent(state_, saved_);
    keyboardBehind_ = !sameContent(state_, written_);
    if (recovery_) recovery_->follow(change, side, unsaved_);
    notify();
}

void Document::notify() {
    // An observer may remove itself, or another, while it is told.
    const std::vector<DocumentObserver*> observers = observers_;
    for (DocumentObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->documentChanged();
}

} // namespace tovik
