#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"
#include "model/Profile.h"

// Copies of what the keyboard holds, kept after every transfer so that no configuration the keyboard was
// given is lost: one profile per copy in $XDG_STATE_HOME/tovik/keyboards/type-N, named by the time (UTC)
// and the reason, the newest kKept of each keyboard type kept.
namespace tovik {

// What a copy was made after.
enum class CopyReason { BeforeFirstWrite, KeyWrite, LightWrite, Read, LightRead, Restore };

// The reason as the file name carries it: "key-write".
std::string_view copyReasonName(CopyReason reason);
// The reason in words: "after a key write"; Chinese for kChinese, English for any other language.
std::string_view copyReasonText(CopyReason reason, std::string_view language);

struct KeyboardCopy {
    std::filesystem::path file;
    std::chrono::system_clock::time_point time;
    CopyReason reason = CopyReason::Read;
};

class KeyboardCopies {
public:
    static constexpr std::size_t kKept = 20;

    // $XDG_STATE_HOME/tovik/keyboards, ~/.local/state/tovik/keyboards when it is not set.
    static std::filesystem::path defaultFolder();

    explicit KeyboardCopies(std::filesystem::path folder = defaultFolder());

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path typeFolder(int32_t type) const;

    // The copies of a keyboard type, newest first. Other files in the folder are passed over.
    std::vector<KeyboardCopy> list(int32_t type) const;
    // The keyboard types that have copies, in ascending order.
    std::vector<int32_t> types() const;

    // Replaces the configuration of `state` (catalogues, backlight, key slots) by the copy's.
    [[nodiscard]] ProfileResult load(const KeyboardCopy& copy, AppState& state) const;
    // The newest copy that can be read, loaded into `state`; nothing (state unchanged) when there is none.
    [[nodiscard]] std::optional<KeyboardCopy> loadLatest(int32_t type, AppState& state) const;

    struct Saved {
        bool ok = false;
        bool unchanged = false;           // the newest copy holds the same already: nothing written
        std::optional<KeyboardCopy> copy; // the copy written, or the newest one when unchanged
        std::string error;                // English, why nothing could be written
    };
    // Keeps the configuration of `held` as the newest copy of the type, written through a temporary file
    // and a rename, and removes the copies past the newest kKept.
    [[nodiscard]] Saved
    save(const AppState& held, int32_t type, CopyReason reason,
         std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

private:
    std::filesystem::path folder_;
};

} // namespace tovik
