/*
 * Keeps profile copies of a keyboard's configuration, one folder per keyboard type, and finds them
 * again by file name alone. Each name is a fixed-width UTC stamp, a reason word and ".prf", so
 * names sorted in reverse put the newest first. list builds that order and loadLatest walks it
 * until a copy imports. save compares against the newest copy, picks a stamp no copy uses, exports
 * the profile and trims the folder to kKept. kReasons ties each CopyReason to its file-name word
 * and its English and Chinese texts.
 */
#include "device_ops/KeyboardCopies.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "model/ConfigurationHistory.h"

namespace tovik {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

struct ReasonWords {
    CopyReason reason;
    std::string_view name;
    std::string_view english;
    std::string_view chinese;
};
// Each CopyReason appears once. copyFromName matches the name column exactly, so renaming a word
// here makes files with the old word drop out of list.
constexpr std::array kReasons{
    ReasonWords{CopyReason::BeforeFirstWrite, "before-first-write", "before the first write", "首次写入前"},
    ReasonWords{CopyReason::KeyWrite, "key-write", "after a key write", "写入按键后"},
    ReasonWords{CopyReason::LightWrite, "light-write", "after a backlight write", "写入背光后"},
    ReasonWords{CopyReason::Read, "read", "after a read", "读取键盘后"},
    ReasonWords{CopyReason::LightRead, "light-read", "after a backlight read", "读取背光后"},
    ReasonWords{CopyReason::Restore, "restore", "after a restore", "恢复后"},
};

const ReasonWords& wordsOf(CopyReason reason) {
    for (const auto& w : kReasons)
        if (w.reason == reason) return w;
    // Reached only by a value the table lacks; the first row is answered then.
    return kReasons.front();
}

constexpr std::string_view kTypePrefix = "type-";
constexpr std::string_view kExtension = ".prf";
// "20261213T002034.123Z": fixed width, so the names sort as the times do.
constexpr std::size_t kStampLength = 20;

// Milliseconds since the epoch split into whole seconds for gmtime_r and a remainder for the
// three-digit fraction, giving the 20-character form parseStamp expects.
std::string stamp(Clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

// Reads by fixed positions: year 0–3, month 4–5, day 6–7, hour 9–10, minute 11–12, second 13–14,
// milliseconds 16–18, with 'T', '.' and 'Z' checked at 8, 15 and 19. Any other length or a
// non-digit answers nothing.
std::optional<Clock::time_point> parseStamp(std::string_view text) {
    if (text.size() != kStampLength || text[8] != 'T' || text[15] != '.' || text[19] != 'Z')
        return std::nullopt;
    int fields[7]{};
    const std::pair<std::size_t, std::size_t> at[7] = {{0, 4},  {4, 2},  {6, 2}, {9, 2},
                                                       {11, 2}, {13, 2}, {16, 3}};
    for (std::size_t i = 0; i < 7; ++i) {
        for (std::size_t k = 0; k < at[i].second; ++k) {
            const char c = text[at[i].first + k];
            if (c < '0' || c > '9') return std::nullopt;
            fields[i] = fields[i] * 10 + (c - '0');
        }
    }
    std::tm utc{};
    utc.tm_year = fields[0] - 1900;
    utc.tm_mon = fields[1] - 1;
    utc.tm_mday = fields[2];
    utc.tm_hour = fields[3];
    utc.tm_min = fields[4];
    utc.tm_sec = fields[5];
    const std::time_t seconds = timegm(&utc);
    return Clock::time_point(std::chrono::seconds(seconds)) + std::chrono::milliseconds(fields[6]);
}

// "20261213T002034.123Z-key-write.prf"; nothing for any other name (temporary files start with a dot).
std::optional<KeyboardCopy> copyFromName(const fs::path& file) {
    const std::string name = file.filename().string();
    // The name must be longer than stamp, dash and extension together (25 characters), so the
    // reason has at least one character.
    if (name.size() <= kStampLength + 1 + kExtension.size() || !name.ends_with(kExtension) ||
        name[kStampLength] != '-')
        return std::nullopt;
    const auto time = parseStamp(std::string_view(name).substr(0, kStampLength));
    if (!time) return std::nullopt;
    // For a 34-character name whose reason is "key-write", the reason starts at 21 and runs 34 -
    // 21 - 4 = 9 characters.
    const std::string_view reason =
        std::string_view(name).substr(kStampLength + 1, name.size() - kStampLength - 1 - kExtension.size());
    for (const auto& w : kReasons)
        if (w.name == reason) return KeyboardCopy{file, *time, w.reason};
    return std::nullopt;
}

std::string errorText(const std::error_code& error) {
    return error.message();
}

} // namespace

std::string_view copyReasonName(CopyReason reason) {
    return wordsOf(reason).name;
}

std::string_view copyReasonText(CopyReason reason, std::string_view language) {
    return language == kChinese ? wordsOf(reason).chinese : wordsOf(reason).english;
}

fs::path KeyboardCopies::defaultFolder() {
    fs::path base;
    // An unset or empty variable fails this check too. Without HOME, the folder falls under /tmp.
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules say.
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : "/tmp") / ".local" / "state";
    }
    return base / "tovik" / "keyboards";
}

KeyboardCopies::KeyboardCopies(fs::path folder) : folder_(std::move(folder)) {}

fs::path KeyboardCopies::typeFolder(int32_t type) const {
    return folder_ / (std::string(kTypePrefix) + std::to_string(type));
}

std::vector<KeyboardCopy> KeyboardCopies::list(int32_t type) const {
    std::vector<KeyboardCopy> copies;
    std::error_code error;
    // A missing or unreadable folder sets error and ends the loop at once, so the type lists
    // nothing instead of throwing. Entries whose kind cannot be read are passed over.
    for (fs::directory_iterator it(typeFolder(type), error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (auto copy = copyFromName(it->path())) copies.push_back(std::move(*copy));
    }
    // Stamps have a fixed width, so names in descending order put the newest time first; the
    // reason word decides only between equal stamps.
    std::sort(copies.begin(), copies.end(), [](const KeyboardCopy& a, const KeyboardCopy& b) {
        return a.file.filename() > b.file.filename();
    });
    return copies;
}

std::vector<int32_t> KeyboardCopies::types() const {
    std::vector<int32_t> found;
    for (int32_t type = 1; type <= kDeviceTypeCount; ++type)
        if (!list(type).empty()) found.push_back(type);
    return found;
}

ProfileResult KeyboardCopies::load(const KeyboardCopy& copy, AppState& state) const {
    return importProfile(state, copy.file);
}

std::optional<KeyboardCopy> KeyboardCopies::loadLatest(int32_t type, AppState& state) const {
    // A newer copy that fails to import is passed over for the next older one.
    for (const auto& copy : list(type))
        if (load(copy, state).ok()) return copy;
    return std::nullopt;
}

KeyboardCopies::Saved KeyboardCopies::save(const AppState& held, int32_t type, CopyReason reason,
                                           Clock::time_point now) const {
    Saved saved;
    // The same configuration again would only push older, different ones out.
    {
        AppState latest;
        // The newest readable copy is loaded into a fresh state and compared by content. When they
        // match, nothing is written and that copy is answered.
        if (const auto copy = loadLatest(type, latest);
            copy && sameContent(held, Configuration::of(latest))) {
            saved.ok = true;
            saved.unchanged = true;
            saved.copy = copy;
            return saved;
        }
    }
    const fs::path dir = typeFolder(type);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        saved.error = "cannot create the folder \"" + dir.string() + "\": " + errorText(error);
        return saved;
    }
    // A copy made in the same millisecond as another, whatever its reason, goes just after it, so the
    // names keep telling which copy is the newest.
    const auto copiesBefore = list(type);
    const auto taken = [&](const std::string& time) {
        return std::any_of(copiesBefore.begin(), copiesBefore.end(), [&](const KeyboardCopy& copy) {
            return copy.file.filename().string().starts_with(time);
        });
    };
    auto time = now;
    while (taken(stamp(time)))
        time += std::chrono::milliseconds(1);
    now = time;
    const fs::path file =
        dir / (stamp(time) + "-" + std::string(copyReasonName(reason)) + std::string(kExtension));
    const ProfileResult written = exportProfile(held, file);
    if (!written) {
        saved.error = written.reason;
        return saved;
    }
    saved.ok = true;
    // Truncating to milliseconds makes the answered time equal to what parseStamp reads from the
    // name, so it matches the same copy when listed later.
    saved.copy = KeyboardCopy{file,
                              std::chrono::time_point_cast<Clock::duration>(
                                  std::chrono::time_point_cast<std::chrono::milliseconds>(now)),
                              reason};
    // list is newest first, so entries from index kKept on are the oldest: with 21 copies only
    // index 20 goes. A removal that fails leaves saved as it is.
    const auto copies = list(type);
    for (std::size_t i = kKept; i < copies.size(); ++i)
        fs::remove(copies[i].file, error);
    return saved;
}

} // namespace tovik
