// What a save keeps of the file it replaces (links, mode, owner and group, line ends), what it
// refuses to replace, and which files a profile is read from at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/Profile.h"
#include "tests/support/FileBytes.h"
#include "xml/InputFile.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using tovik::test::slurp;
using tovik::test::spit;

// User and group ID given to the profile, and taken by the forked child, in the cases that run
// only as root.
constexpr uid_t kNobody = 65534;

// Returns the stat data of path. A failed stat is recorded as a non-fatal failure naming the path,
// and the zero-filled struct is returned so the test goes on.
struct stat statOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Each test works in its own folder, named from the process ID and the test name, and starts with
// a profile exported from the defaults to real/p.prf.
class ProfileSave : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovik-profile-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything an earlier run left under the same name before the folder is made
        // afresh.
        fs::remove_all(dir);
        fs::create_directories(dir / "real");
        state.buildKeyTables();
        state.resetToDefaults(1);
        ASSERT_TRUE(exportProfile(state, dir / "real" / "p.prf"));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Imports `path` and saves it with Esc made the A key, as assign does; the result of the save.
    ProfileResult assignA(const fs::path& path) {
        AppState s;
        s.buildKeyTables();
        ProfileText text;
        EXPECT_TRUE(importProfile(s, path, text));
        // The slot of key ID 1 at level 0. Setting its mode and hardware code is the change the
        // save must carry.
        const int32_t slot = AppState::slotIndex(1, 0);
        s.modes[slot] = static_cast<int32_t>(AssignKind::Single);
        s.hwCodes[slot] = 4;
        const int32_t slots[] = {slot};
        // Only this one slot is listed as changed, and the text read on import is passed along
        // with the path to save to.
        return exportChangedKeys(s, text, slots, path);
    }

    // Reads path into a fresh state. Returns true only when the import succeeds and slot (1, 0)
    // holds hardware code 4, the value assignA sets.
    static bool escIsA(const fs::path& path) {
        AppState s;
        s.buildKeyTables();
        return importProfile(s, path) && s.hwCodes[AppState::slotIndex(1, 0)] == 4;
    }

    AppState state;
    fs::path dir;
};

TEST_F(ProfileSave, WritesThroughSymbolicLinksToTheirTarget) {
    fs::create_directories(dir / "links");
    fs::create_symlink("../real/p.prf", dir / "links" / "relative.prf");
    fs::create_symlink(dir / "links" / "relative.prf", dir / "chain.prf");
    // relative.prf reaches the real file through a relative path, and chain.prf reaches
    // relative.prf through an absolute one, so the second save goes through two links.
    for (const fs::path& link : {dir / "links" / "relative.prf", dir / "chain.prf"}) {
        SCOPED_TRACE(link);
        // Resets the target to the defaults before each link, so the check below sees only the
        // change made through that link.
        ASSERT_TRUE(exportProfile(state, dir / "real" / "p.prf"));
        ASSERT_TRUE(assignA(link));
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
        EXPECT_TRUE(escIsA(dir / "real" / "p.prf")) << "the target got the change";
    }
    // The relative link's text is left as written, not replaced by a resolved path.
    EXPECT_EQ(fs::read_symlink(dir / "links" / "relative.prf"), "../real/p.prf");

    // Two links that point at each other resolve to no file, so the save must end with
    // CannotWrite.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    EXPECT_EQ(exportProfile(state, dir / "loop-a").status, ProfileStatus::CannotWrite);
}

TEST_F(ProfileSave, KeepsModeOwnerGroupAndHardLinks) {
    const fs::path file = dir / "real" / "p.prf";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Only root may give the file away, so without root the owner and group only have to stay as
    // they were.
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    // A second name for the same inode. The inode and link-count checks below show the save wrote
    // into that inode instead of putting a new file in its place.
    fs::create_hard_link(file, dir / "other-name.prf");
    const struct stat before = statOf(file);

    ASSERT_TRUE(assignA(file));
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a file with two names stays one file";
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_TRUE(escIsA(dir / "other-name.prf"));
    // The hard link lives one folder up, so any second entry in real would be a file left behind
    // by the save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1)
        << "no copy left beside it";

    // With a single name the file is replaced by a rename, and keeps the same mode and owner.
    fs::remove(dir / "other-name.prf");
    ASSERT_TRUE(exportProfile(state, file));
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(file).st_uid, before.st_uid);
    EXPECT_EQ(statOf(file).st_gid, before.st_gid);
}

TEST_F(ProfileSave, RefusesAFileTheUserMayNotWrite) {
    const fs::path file = dir / "real" / "p.prf";
    const std::string bytes = slurp(file);
    // Read-only even for the owner. The save must say so in its reason and leave the bytes as they
    // were.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const ProfileResult readOnly = assignA(file);
    EXPECT_EQ(readOnly.status, ProfileStatus::CannotWrite);
    EXPECT_NE(readOnly.reason.find("read-only"), std::string::npos) << readOnly.reason;
    EXPECT_EQ(slurp(file), bytes);

    // Another user's file in a folder anyone may write: the rename would succeed, the save must not.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir / "real").c_str(), 0777), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // The child drops to nobody, group first, since a process that is no longer root may not
    // change its group. It exits with 100 if it cannot switch, 0 if the save is refused and 1
    // otherwise.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
        ::_exit(exportProfile(state, file).status == ProfileStatus::CannotWrite ? 0 : 1);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "refused as nobody";
    EXPECT_EQ(slurp(file), bytes);
}

TEST_F(ProfileSave, KeepsTheLineEndsOfTheFile) {
    const fs::path file = dir / "real" / "p.prf";
    std::string lf = slurp(file);
    // Erases the CR of each CR LF pair, giving the same profile with LF line ends.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    // Runs once with the LF text and once with the CR LF text the export wrote.
    for (const auto& [ending, text] : {std::pair{"LF", lf}, std::pair{"CR LF", slurp(file)}}) {
        SCOPED_TRACE(ending);
        spit(file, text);
        ASSERT_TRUE(assignA(file));
        const std::string saved = slurp(file);
        EXPECT_TRUE(escIsA(file));
        const bool crlf = std::string(ending) == "CR LF";
        // The saved file uses CR LF exactly when the file before it did, and keeps the same number
        // of lines.
        EXPECT_EQ(saved.find("\r\n") != std::string::npos, crlf);
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(text.begin(), text.end(), '\n'));

        // A whole export for an edit of the catalogues keeps them too.
        AppState s;
        s.buildKeyTables();
        ProfileText like;
        ASSERT_TRUE(importProfile(s, file, like));
        // Adds a combo so the whole export has a change to write. The export is handed the
        // imported text along with the state.
        s.predefinedCombos.append("c");
        ASSERT_TRUE(exportProfile(s, like, file));
        EXPECT_EQ(slurp(file).find("\r\n") != std::string::npos, crlf);
    }
}

TEST_F(ProfileSave, ASectionOutOfOrderIsToldNotSilentlyDropped) {
    std::string text = slurp(dir / "real" / "p.prf");
    const std::size_t keys = text.find("<CurrentSettings>");
    // The end reaches past the closing tag's CR LF, so the cut takes whole lines.
    const std::size_t end = text.find("</CurrentSettings>") + std::string("</CurrentSettings>\r\n").size();
    const std::string section = text.substr(keys, end - keys);
    text.erase(keys, end - keys);
    text.insert(text.find("<PredefinedCombo>"), section);
    spit(dir / "moved.prf", text);
    AppState s;
    s.buildKeyTables();
    const ProfileResult result = importProfile(s, dir / "moved.prf");
    ASSERT_TRUE(result);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], "line 3: <CurrentSettings> stands out of order, before a section it should "
                                  "follow, and is not read");
}

TEST_F(ProfileSave, ReadsOnlyRegularFilesOfSensibleSize) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 2000 bytes: over the 1000-byte limit of one case, and exactly at the 2000-byte limit read
    // afterwards.
    spit(dir / "big", std::string(2000, 'x'));
    struct Case {
        fs::path path;
        std::size_t limit;
        const char* reason;
    };
    // A FIFO, a device that never ends, a folder, a missing file, a file over its limit and an
    // empty name. Each must fail with its reason in a one-line message.
    const Case cases[] = {
        {fifo, kInputFileLimit, "is not a regular file"},
        {"/dev/zero", kInputFileLimit, "is not a regular file"},
        {dir / "real", kInputFileLimit, "is a folder"},
        {dir / "missing", kInputFileLimit, "No such file"},
        {dir / "big", 1000, "is larger than 1000 bytes"},
        {"", kInputFileLimit, "empty file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readInputFile(c.path, error, c.limit)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    // A file whose size equals the limit is still read.
    EXPECT_EQ(readInputFile(dir / "big", error, 2000)->size(), 2000u) << "the limit itself is still read";

    AppState s;
    s.buildKeyTables();
    // Import reports the same refusal as CannotOpen, carrying the reason along.
    for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
        const ProfileResult result = importProfile(s, path);
        EXPECT_EQ(result.status, ProfileStatus::CannotOpen);
        EXPECT_NE(result.reason.find("is not a regular file"), std::string::npos) << result.reason;
    }
}

} // namespace
} // namespace tovik
