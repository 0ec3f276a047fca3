/*
 * Checks the reported version, the detection of an earlier copy of a program through lock files,
 * and the search for the program directory and its Executive. Settings come from a temporary
 * WIN.INI, so the tests flush the profile cache when they rewrite it. A process keeps the answers
 * DetectPrevInstance gave it and a forked child inherits them, so the instance tests work with
 * real processes: LockHolder plays the other running copy, and LockedElsewhere probes a lock file
 * directly. XDG_RUNTIME_DIR has to be set before the first detection, as it decides where the lock
 * files go.
 */
#include "platform/kernel/module.h"

#include "kernel_test_util.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The environment variable wins over the setting. A value that names no known version does not
// fall back to the setting: "9" with WinVersion=1 gives 0x0302, the same as when neither is set.
TEST(VersionTest, MajorVersionFromEnvironmentOrHostSetting) {
    kt::TempDir dir;
    std::string ini = dir.File("win.ini");
    kt::ScopedEnv winini("QEL_WININI", ini.c_str());
    struct Case {
        const char* env;
        const char* setting;
        // The major version sits in the low byte, so 0x0302 has major 2 and 0x0101 has major 1.
        WORD version;
    } cases[] = {
        {nullptr, nullptr, 0x0302}, {nullptr, "1", 0x0101}, {nullptr, "2", 0x0302},
        {nullptr, "3", 0x0302},     {"1", "2", 0x0101},     {"2", "1", 0x0302},
        {"9", "1", 0x0302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.env ? c.env : "-") << "/" << (c.setting ? c.setting : "-"));
        kt::WriteFile(ini, c.setting ? std::string("[Qel]\nWinVersion=") + c.setting + "\n" : "");
        qel::profile::FlushCache();
        kt::ScopedEnv winver("QEL_WINVER", c.env);
        EXPECT_EQ(GetVersion(), c.version);
        EXPECT_EQ(LOBYTE(GetVersion()), c.version == 0x0101 ? 1 : 2);
    }
    qel::profile::FlushCache();
}

TEST(InstanceTest, ThisInstanceIsNotNull) { EXPECT_NE(qel::ThisInstance(), 0); }

// Takes the lock in a child process, which holds it until told to go.
class LockHolder {
public:
    // Returns only after the child has reported its answer, so with 'f' the lock is already held
    // when the test goes on. If a pipe cannot be made, answer() stays 0, which is neither letter,
    // and the test's ASSERT_EQ stops it.
    LockHolder(const char* program, const std::string& display) {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char answer = qel::DetectPrevInstance(program, display) ? 'p' : 'f';
            (void)!::write(ready_[1], &answer, 1);
            // Blocks until Release() writes its byte. The _exit after it runs no exit handlers, so
            // the lock ends with the process and not through any cleanup code.
            char c;
            (void)!::read(go_[0], &c, 1);
            ::_exit(0);
        }
        (void)!::read(ready_[0], &answer_, 1);
    }
    ~LockHolder() { Release(); }
    // A second call returns at once, so a test can release early and leave the destructor nothing
    // to do.
    void Release() {
        if (pid_ <= 0) return;
        (void)!::write(go_[1], "x", 1);
        // Waits until the child is gone, since its lock lasts as long as it does; without this a
        // check that follows could still find the file locked.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) ::close(fd);
    }
    char answer() const { return answer_; }

private:
    int ready_[2]{-1, -1};
    int go_[2]{-1, -1};
    pid_t pid_ = -1;
    char answer_ = 0;
};

// True when another process finds the lock file in `dir` whose name holds
// `display` locked. (A forked child shares the parent's answers, so it
// probes the file itself.)
bool LockedElsewhere(const std::string& dir, const std::string& display) {
    std::string path;
    // The iterator throws if `dir` does not exist, so callers need a detection to have created it
    // first.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(display) != std::string::npos) path = e.path().string();
    if (path.empty()) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        // A new open has its own flock state, so it conflicts even with a lock the parent holds; a
        // descriptor inherited through fork would share that lock and prove nothing. LOCK_NB makes
        // the conflict an error instead of a wait. A file that cannot be opened counts as not
        // locked.
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(InstanceTest, SecondCopyOnTheSameDisplaySeesTheFirst) {
    kt::TempDir dir;
    kt::ScopedEnv run("XDG_RUNTIME_DIR", dir.path().c_str());
    std::string display = "headless-" + std::to_string(::getpid());
    LockHolder first("corvane", display);
    ASSERT_EQ(first.answer(), 'f');
    // Program names match whatever their case.
    EXPECT_NE(qel::DetectPrevInstance("CORVANE", display), 0);
    EXPECT_NE(qel::DetectPrevInstance("corvane", display), 0);  // the answer stays
    EXPECT_EQ(qel::DetectPrevInstance("tessmar", display), 0);
    EXPECT_EQ(qel::DetectPrevInstance("corvane", display + "-other"), 0);
    // A slash cannot stand in a file name, so the display text has to be changed for it. Simply
    // putting an underscore there would give both of these displays the same lock file.
    EXPECT_EQ(qel::DetectPrevInstance("corvane", ":0/x"), 0);
    EXPECT_EQ(qel::DetectPrevInstance("corvane", ":0_x"), 0);  // distinct from ":0/x"
}

TEST(InstanceTest, LockEndsWithTheProcessThatHeldIt) {
    kt::TempDir dir;
    kt::ScopedEnv run("XDG_RUNTIME_DIR", dir.path().c_str());
    std::string display = "gone-" + std::to_string(::getpid());
    {
        LockHolder first("setup", display);
        ASSERT_EQ(first.answer(), 'f');
        first.Release();
    }
    // The holder skipped its exit handlers, so a file may remain; what counts is that nobody locks
    // it, and the next copy is then the first again.
    EXPECT_FALSE(LockedElsewhere(dir.path() + "/corvane", display));
    EXPECT_EQ(qel::DetectPrevInstance("setup", display), 0);
    EXPECT_TRUE(LockedElsewhere(dir.path() + "/corvane", display));  // now this process holds it
}

TEST(InstanceTest, LockFileGoesAwayAtExitButNotWithAForkedChild) {
    kt::TempDir dir;
    kt::ScopedEnv run("XDG_RUNTIME_DIR", dir.path().c_str());
    std::string display = "exit-" + std::to_string(::getpid());
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child takes the lock, so that its own exit handlers have to remove the file while
        // the test process lives on to look.
        bool ok = qel::DetectPrevInstance("tessmar", display) == 0;
        pid_t grandchild = ::fork();
        if (grandchild == 0) std::exit(0);  // runs the exit handlers of a copy
        ::waitpid(grandchild, nullptr, 0);
        // The grandchild's exit must have neither unlocked nor deleted the file that its parent
        // still holds.
        ok = ok && LockedElsewhere(dir.path() + "/corvane", display);
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/corvane"));
}

// A process that ends through _Exit (a headless script's end) gives its
// lock files up first.
TEST(InstanceTest, ReleasedLocksLeaveNoFileBehindAQuickExit) {
    kt::TempDir dir;
    kt::ScopedEnv run("XDG_RUNTIME_DIR", dir.path().c_str());
    std::string display = "quick-" + std::to_string(::getpid());
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = qel::DetectPrevInstance("corvane", display) == 0;
        qel::ReleaseInstanceLocks();
        // std::_Exit runs no exit handlers, so only the release before it can have removed the
        // file.
        std::_Exit(ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/corvane"));
}

TEST(InstanceTest, FallsBackToAPrivateTmpDirectory) {
    kt::ScopedEnv run("XDG_RUNTIME_DIR", nullptr);
    std::string display = "tmp-" + std::to_string(::getpid());
    EXPECT_EQ(qel::DetectPrevInstance("corvane", display), 0);
    // The user ID in the name keeps users who share /tmp apart.
    std::string dir = "/tmp/corvane-" + std::to_string(::getuid());
    EXPECT_TRUE(LockedElsewhere(dir, display));
}

}  // namespace

namespace {

// The platform's program directory and the Executive in it: WIN.INI names
// them (~ for the home directory, not for "~name"), else the directory
// that holds qel-executive.
TEST(ProgramDirectoryTest, WinIniNamesItElseTheBuiltOne) {
    kt::TempDir dir;
    const std::string ini = dir.File("win.ini");
    kt::ScopedEnv winini("QEL_WININI", ini.c_str());
    kt::ScopedEnv home("HOME", dir.File("home").c_str());
    const std::string h = dir.File("home");
    struct Case {
        const char* qel;  // the [Qel] lines
        std::string programs, executive;
        // Tells whether an Executive line is present, even an empty one: "Executive=" gives an
        // empty path with true, while a path derived from Programs gives false. An empty
        // "Programs=" likewise counts as an answer and starts no search.
        bool named;
    } cases[] = {
        {"Programs=/opt/qel\n", "/opt/qel", "/opt/qel/qel-executive", false},
        {"Programs=~/qel\n", h + "/qel", h + "/qel/qel-executive", false},
        {"Programs=~\n", h, h + "/qel-executive", false},
        {"Programs=~other/qel\n", "~other/qel", "~other/qel/qel-executive", false},
        {"Programs=\n", "", "", false},
        {"Programs=/opt/qel\nExecutive=~/bin/exec\n", "/opt/qel", h + "/bin/exec", true},
        {"Programs=/opt/qel\nExecutive=\n", "/opt/qel", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qel);
        kt::WriteFile(ini, std::string("[Qel]\n") + c.qel);
        qel::profile::FlushCache();
        EXPECT_EQ(qel::ProgramsDirectory(), c.programs);
        // Starts as the opposite of the expected value, so a call that leaves it unset fails.
        bool named = !c.named;
        EXPECT_EQ(qel::ExecutiveProgram(&named), c.executive);
        EXPECT_EQ(named, c.named);
    }
    // Unnamed: beside the shell the user starts from the PATH (an install
    // whose prefix was given only at install time, copies set up elsewhere).
    kt::WriteFile(ini, "");
    qel::profile::FlushCache();
    {
        const std::string lib = dir.File("prefix/lib/corvane");
        std::filesystem::create_directories(lib + "/qel");
        std::filesystem::create_directories(dir.File("prefix/bin"));
        kt::WriteFile(lib + "/corvane", "");
        std::filesystem::permissions(lib + "/corvane", std::filesystem::perms(0755));
        // The target is relative to prefix/bin, so the link leads to prefix/lib/corvane/corvane;
        // the program directory is the qel directory beside that real file, not beside the link.
        std::filesystem::create_symlink("../lib/corvane/corvane", dir.File("prefix/bin/corvane"));
        // The relative entry and the missing directory come first and must be passed over.
        const std::string path = "relative:" + dir.File("nowhere") + ":" + dir.File("prefix/bin");
        kt::ScopedEnv searched("PATH", path.c_str());
        EXPECT_NE(qel::ProgramsDirectory(), lib + "/qel") << "not without its Executive";
        kt::WriteFile(lib + "/qel/qel-executive", "");
        // No flush comes between the two calls, so the search has to notice the new file. The
        // expected path is canonical because the temporary directory may itself lie behind a link.
        EXPECT_EQ(qel::ProgramsDirectory(), std::filesystem::canonical(lib).string() + "/qel");
    }
    // Else a directory that holds the Executive (in a build, the build's).
    qel::profile::FlushCache();
    const std::string found = qel::ProgramsDirectory();
    // An empty result is allowed, as it depends on the machine whether an Executive is found.
    if (!found.empty()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(found + "/qel-executive")) << found;
    }
    qel::profile::FlushCache();
}

}  // namespace
