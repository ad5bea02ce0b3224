#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"
#include "model/ConfigurationHistory.h"
#include "model/Profile.h"

namespace tovik {

// Told after every change of a document: its configuration, or whether it is saved.
class DocumentObserver {
public:
    virtual void documentChanged() = 0;

protected:
    ~DocumentObserver() = default;
};

// Keeps a copy of a configuration with unsaved changes, so that a program that is killed loses
// nothing. It is handed each change rather than the whole configuration, which can be large.
class RecoveryKeeper {
public:
    // The configuration went through `change` to its side 0 (undone) or 1 (done); no change when
    // only what counts as saved moved. The copy is kept while `unsaved`, and goes once it is not.
    virtual void follow(const ConfigurationChange* change, int side, bool unsaved) = 0;

protected:
    ~RecoveryKeeper() = default;
};

// The configuration being edited, what was last saved of it (a profile exported or imported, the
// keyboard written or read), its undo history, and the hand-off to the recovery copy. Windows show it
// and send their commands to it. The configuration lives in the AppState the document is given, where
// the editors change it between a snapshot and a commit.
class Document {
public:
    explicit Document(AppState& state, std::size_t historyLimit = ConfigurationHistory::kDefaultLimit);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    AppState& state() { return state_; }
    const AppState& state() const { return state_; }

    // Observers are not owned and must be removed before they go.
    void addObserver(DocumentObserver& observer);
    void removeObserver(DocumentObserver& observer);
    // Every later change is handed to `keeper`, whose copy must start as the configuration is now;
    // nullptr hands nothing on.
    void setRecovery(RecoveryKeeper* keeper) { recovery_ = keeper; }

    // The configuration as it is now counts as saved and as what the keyboard holds; no history.
    void start();

    // A change made on the state directly: take a snapshot before, commit after. The commit records
    // one undo step, named in both languages, when the configuration changed; true when it did. A
    // snapshot of one slot covers that slot's list and the catalogues (see Configuration).
    Configuration snapshot(int32_t onlySlot = -1) const { return Configuration::of(state_, onlySlot); }
    bool commit(const Configuration& before, std::string chinese, std::string english);

    void resetToDefaults();
    bool undo();
    bool redo();
    const ConfigurationHistory& history() const { return history_; }

    // Exports the configuration to a profile file; once written, it counts as saved.
    [[nodiscard]] ProfileResult exportProfile(const std::filesystem::path& path);
    // What importing a profile's bytes would give (the refusal, or the warnings), without changing
    // anything.
    [[nodiscard]] static ProfileResult checkProfile(std::string bytes);
    // Replaces the configuration by a profile's bytes as one undo step; it then counts as saved. A
    // profile that is refused changes nothing.
    [[nodiscard]] ProfileResult importProfile(std::string bytes, std::string_view shownAs);
    // Takes back a configuration kept for recovery as one undo step; its changes stay unsaved.
    [[nodiscard]] ProfileResult restoreRecovered(std::string bytes);

    // A profile file holds the configuration as it is now (written or read elsewhere).
    void markSaved();
    // The keyboard holds it (written or read), and so it counts as saved too.
    void markWritten();
    // The user gives the unsaved changes up: the recovery copy goes, the configuration stays.
    void discardRecovery();

    // Whether the configuration differs from the one last written, read, exported or imported.
    bool hasUnsavedChanges() const { return unsaved_; }
    // Whether the keyboard holds another configuration than this one, as far as the program knows.
    bool keyboardBehind() const { return keyboardBehind_; }

private:
    ProfileResult importAsStep(std::string bytes, std::string_view shownAs, const char* chinese,
                               const char* english, bool saved);
    // After the configuration or what counts as saved moved: the marks, the recovery copy, the observers.
    void follow(const ConfigurationChange* change = nullptr, int side = 1);
    void notify();

    AppState& state_;
    ConfigurationHistory history_;
    Configuration saved_;
    Configuration written_;
    bool unsaved_ = false;
    bool keyboardBehind_ = false;
    RecoveryKeeper* recovery_ = nullptr;
    std::vector<DocumentObserver*> observers_;
};

} // namespace tovik
