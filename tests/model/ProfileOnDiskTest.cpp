// Exporting where the file system refuses: a folder the user cannot write to, a disk that
// fills up during the write, a folder name that is a file. The export fails with a reason,
// leaves no temporary file behind, and an existing profile stays byte for byte as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "model/AppState.h"
#include "model/Profile.h"
#include "tests/support/FileBytes.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using tovik::test::slurp;

// Whom the read-only folder is meant for when the tests run as root, which writes anywhere.
constexpr uid_t kNobody = 65534;
// Far below the size of a profile with the default layout, so the write runs out of room.
constexpr rlim_t kFullDiskBytes = 4096;

struct ExportOutcome {
    ProfileStatus status = ProfileStatus::Ok;
    std::string reason;
};

// Runs the export in a child process so that the limits it sets there (user, file size)
// do not reach the test process.
ExportOutcome exportInChild(const AppState& state, const fs::path& path,
                            const std::function<void()>& restrict) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {ProfileStatus::Ok, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        restrict();
        const ProfileResult result = exportProfile(state, path);
        const std::string reason = result.reason;
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], reason.data(), reason.size());
        ::_exit(static_cast<int>(result.status));
    }
    ::close(pipeFds[1]);
    std::string reason;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    if (!WIFEXITED(raw)) return {ProfileStatus::Ok, "the export crashed"};
    return {static_cast<ProfileStatus>(WEXITSTATUS(raw)), reason};
}

void dropRoot() {
    if (::geteuid() != 0) return;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
}

// The kernel refuses writes past the file size limit as it refuses them on a full disk;
// the signal it sends for that is ignored so that the write returns the error.
void fullDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kFullDiskBytes, kFullDiskBytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(101);
}

class ProfileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tovik-profile-disk-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0755);
        state.buildKeyTables();
        state.resetToDefaults(1);
        AppState other;
        other.buildKeyTables();
        other.resetToDefaults(2);
        ASSERT_TRUE(exportProfile(other, dir / "old.prf"));
        ASSERT_LT(slurp(dir / "old.prf").size() / 2, kFullDiskBytes * 100) << "a profile of sensible size";
        ASSERT_GT(slurp(dir / "old.prf").size(), kFullDiskBytes);
    }
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }

    std::map<std::string, std::string> filesInDir() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir))
            files[entry.path().filename().string()] =
                entry.is_regular_file() ? slurp(entry.path()) : "(folder)";
        return files;
    }

    AppState state;
    fs::path dir;
};

struct DiskCase {
    const char* what;
    std::function<void()> restrict; // in the child, before the export
    bool readOnlyFolder;
};

TEST_F(ProfileOnDisk, FailedExportsKeepTheFolderAsItWas) {
    const DiskCase cases[] = {
        {"read-only folder", dropRoot, true},
        {"full disk", fullDisk, false},
    };
    for (const DiskCase& c : cases) {
        for (const char* target : {"new.prf", "old.prf"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + target);
            const auto before = filesInDir();
            if (c.readOnlyFolder) {
                ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
            }
            const ExportOutcome outcome = exportInChild(state, dir / target, c.restrict);
            ::chmod(dir.c_str(), 0755);
            EXPECT_EQ(outcome.status, ProfileStatus::CannotWrite) << outcome.reason;
            EXPECT_NE(outcome.reason.find(dir.string()), std::string::npos)
                << "the reason names where: " << outcome.reason;
            EXPECT_EQ(filesInDir(), before) << "no temporary file left, the old profile untouched";
        }
    }
}

TEST_F(ProfileOnDisk, AFolderThatIsAFileIsRefused) {
    const auto before = filesInDir();
    const ProfileResult result = exportProfile(state, dir / "old.prf" / "new.prf");
    EXPECT_EQ(result.status, ProfileStatus::CannotWrite);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(filesInDir(), before);
}

TEST_F(ProfileOnDisk, TheSameExportsSucceedWithoutTheRestriction) {
    // The cases above fail for their fault alone: in the same child set-up without the
    // fault, the profile is replaced whole.
    const ExportOutcome outcome = exportInChild(state, dir / "old.prf", [] {});
    EXPECT_EQ(outcome.status, ProfileStatus::Ok) << outcome.reason;
    AppState back;
    back.buildKeyTables();
    ASSERT_TRUE(importProfile(back, dir / "old.prf"));
    EXPECT_EQ(back.modes, state.modes);
    EXPECT_EQ(back.comboKeys, state.comboKeys);
}

} // namespace
} // namespace tovik
