/*
 * Tests the profile functions on real files: lookups, integers, lists of names, and edits that
 * must leave the other lines as they were. The fixture gives each test a temporary directory,
 * points QEL_WININI at a win.ini in it, and flushes the profile cache before and after, so no test
 * sees another's settings. The file does not exist until a test or a write creates it. Write tests
 * compare the raw text afterwards, which also pins comments, blank lines and line endings. Tests
 * that need another path nest a second ScopedEnv, which ends before TearDown runs.
 */
#include "platform/kernel/profile.h"

#include "kernel_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini_ = dir_.File("win.ini");
        env_.emplace("QEL_WININI", ini_.c_str());
        qel::profile::FlushCache();
    }
    void TearDown() override {
        // The variable goes back first and the flush follows, so that nothing read from the
        // temporary file outlives the test.
        env_.reset();
        qel::profile::FlushCache();
    }
    // The default "?" marks a missing entry, since an entry with an empty value reads as "".
    // Values longer than 255 characters would be cut.
    std::string Get(const char* app, const char* key, const char* dflt = "?") {
        char buf[256];
        GetProfileString(app, key, dflt, buf, sizeof buf);
        return buf;
    }
    kt::TempDir dir_;
    std::string ini_;
    // Optional, so that it can be set once the path is known and ended in TearDown ahead of the
    // last flush.
    std::optional<kt::ScopedEnv> env_;
};

// The write tests depend on its details: blanks around the "=" and after the value of Beep, a
// comment that belongs to the section below it, and no blank line at the end.
const char* const kSample =
    "; WIN.INI of a test machine\n"
    "[windows]\n"
    "load=\n"
    "Beep = yes \n"
    "\n"
    "; international settings\n"
    "[intl]\n"
    "iDate=1\n"
    "sTime=.\n"
    "\n"
    "[Corvane]\n"
    "Minimize=no\n";

// A null value deletes the key, and a null key deletes the whole section. Comments and blank lines
// just above a header stay with that header: deleting [windows] keeps "; international settings",
// and a new key in [windows] goes right after Beep, ahead of the blank line. Deleting something
// absent still returns true.
TEST_F(ProfileTest, WritesChangeOnlyTheirEntryAndKeepTheRest) {
    struct Case {
        const char* what;
        const char* app;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"replace a value, keeping the key's spelling", "CORVANE", "minimize", "yes",
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\n\n[Corvane]\nMinimize=yes\n"},
        {"new key goes to the end of its section, before the blank line", "intl", "iTime", "1",
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\niTime=1\n\n[Corvane]\nMinimize=no\n"},
        {"new section at the end", "extensions", "txt", "notepad.exe ^.txt",
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\n\n[Corvane]\nMinimize=no\n\n[extensions]\ntxt=notepad.exe ^.txt\n"},
        {"delete a key", "Windows", "BEEP", nullptr,
         "; WIN.INI of a test machine\n[windows]\nload=\n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\n\n[Corvane]\nMinimize=no\n"},
        {"delete a section", "intl", nullptr, nullptr,
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \n\n; international settings\n"
         "\n[Corvane]\nMinimize=no\n"},
        {"delete a section; the next section's comment stays", "windows", nullptr, nullptr,
         "; WIN.INI of a test machine\n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\n\n[Corvane]\nMinimize=no\n"},
        {"delete the last section", "corvane", nullptr, nullptr,
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \n\n; international settings\n"
         "[intl]\niDate=1\nsTime=.\n\n"},
        {"new key goes before the next section's comment", "windows", "run", "clock.exe",
         "; WIN.INI of a test machine\n[windows]\nload=\nBeep = yes \nrun=clock.exe\n\n"
         "; international settings\n[intl]\niDate=1\nsTime=.\n\n[Corvane]\nMinimize=no\n"},
        {"deleting what is absent changes nothing", "nosuch", "key", nullptr, kSample},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kt::WriteFile(ini_, kSample);
        // Each case starts from the sample again, so the state cached from the previous case's
        // write must go.
        qel::profile::FlushCache();
        EXPECT_TRUE(WriteProfileString(c.app, c.key, c.value));
        EXPECT_EQ(kt::ReadFile(ini_), c.expected);
        // With a whole section deleted there is no key to look up; the file comparison covers that
        // case.
        if (c.key) {
            EXPECT_EQ(Get(c.app, c.key), c.value ? c.value : "?");
        }
    }
}

TEST_F(ProfileTest, ReadsIgnoreCaseAndTrimValues) {
    kt::WriteFile(ini_, kSample);
    EXPECT_EQ(Get("WINDOWS", "beep"), "yes");
    // An entry that is present but empty gives "" and not the default.
    EXPECT_EQ(Get("windows", "load"), "");
    EXPECT_EQ(Get("windows", "nosuch", "dflt"), "dflt");
    // A null default counts as an empty string.
    EXPECT_EQ(Get("nosuch", "beep", nullptr), "");
    EXPECT_EQ(Get("Intl", "STIME"), ".");
}

// The default serves only for a missing key or section. A value without leading digits is 0: "abc"
// and the empty value give 0 here, not 99. A sign and leading blanks are accepted.
TEST_F(ProfileTest, IntegersTakeTheLeadingDigits) {
    kt::WriteFile(ini_, "[s]\na=12\nb=12abc\nc=abc\nd=\ne=-5\nf= 7 \n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 12}, {"b", 12}, {"c", 0}, {"d", 0}, {"e", -5}, {"f", 7}, {"missing", 99}};
    for (const auto& c : cases) EXPECT_EQ(GetProfileInt("s", c.key, 99), c.expected) << c.key;
    EXPECT_EQ(GetProfileInt("nosection", "a", 3), 3);
}

TEST_F(ProfileTest, StringsAreTruncatedToTheBuffer) {
    kt::WriteFile(ini_, "[s]\nk=abcdefgh\n");
    char buf[8] = "zzzzzzz";
    // The count leaves out the terminator: a buffer of 4 holds "abc" and its zero, so the result
    // is 3. The default is cut in the same way, "defaultlong" in 5 bytes becoming "defa".
    EXPECT_EQ(GetProfileString("s", "k", "", buf, 4), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(GetProfileString("s", "k", "", buf, 1), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetProfileString("s", "k", "", buf, 0), 0);
    EXPECT_EQ(GetProfileString("s", "none", "defaultlong", buf, 5), 4);
    EXPECT_STREQ(buf, "defa");
}

// A null key lists the keys of a section, and a null section lists the sections. Each name ends in
// a zero and one more zero ends the list. The count leaves out that last zero: "a" and "bb" take 2
// + 3 = 5. The line ";c=3" is a comment and is not listed.
TEST_F(ProfileTest, NullNamesListKeysAndSections) {
    kt::WriteFile(ini_, "[one]\na=1\n;c=3\nbb=2\n[two]\n[three]\nx=1\n");
    char buf[64];
    int n = GetProfileString("ONE", nullptr, "", buf, sizeof buf);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::string(buf, 6), std::string("a\0bb\0\0", 6));
    n = GetProfileString(nullptr, nullptr, "", buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n + 1), std::string("one\0two\0three\0\0", 15));
    // An empty section gives 0, the same count as an absent one with an empty default.
    EXPECT_EQ(GetProfileString("two", nullptr, "", buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], '\0');
    char small[5];
    // A list that does not fit is cut to size - 2 characters, which leaves room for both zeros: 5
    // bytes hold "one" and two zeros.
    EXPECT_EQ(GetProfileString(nullptr, nullptr, "", small, sizeof small), 3);
    EXPECT_EQ(std::string(small, 5), std::string("one\0\0", 5));
    // Every buffer size: nothing written past the end, the list always ends in two zeros.
    const std::string full("one\0two\0three\0\0", 15);
    for (int size = 2; size <= 16; ++size) {
        SCOPED_TRACE(size);
        // One byte more than the call is told about; the '#' in it shows any write past the end.
        std::vector<char> b(static_cast<std::size_t>(size) + 1, '#');
        int got = GetProfileString(nullptr, nullptr, "", b.data(), size);
        EXPECT_EQ(b[static_cast<std::size_t>(size)], '#');
        // The whole list takes 4 + 4 + 6 = 14 bytes plus the last zero, so it fits from size 15
        // on. At size 10 the result is 8: "one" and "two" with their zeros, then zeros at 8 and 9.
        EXPECT_EQ(got, size >= 15 ? 14 : size - 2);
        EXPECT_EQ(b[static_cast<std::size_t>(got)], '\0');
        // In a complete list the second zero is the last name's own, just before the end; in a cut
        // list it follows the end.
        EXPECT_EQ(b[static_cast<std::size_t>(size >= 15 ? got - 1 : got + 1)], '\0');
        EXPECT_EQ(std::string(b.data(), static_cast<std::size_t>(got)), full.substr(0, static_cast<std::size_t>(got)));
    }
}

TEST_F(ProfileTest, CreatesTheFileAndItsDirectory) {
    std::string deep = dir_.File("a/b/win.ini");
    // No flush follows the change of path, so the calls must look up QEL_WININI anew. Neither
    // directory a nor a/b exists yet.
    kt::ScopedEnv env("QEL_WININI", deep.c_str());
    EXPECT_TRUE(WriteProfileString("Corvane", "Minimize", "yes"));
    // In an empty file the first section gets no blank line before it.
    EXPECT_EQ(kt::ReadFile(deep), "[Corvane]\nMinimize=yes\n");
    EXPECT_EQ(GetProfileInt("corvane", "x", 4), 4);
}

TEST_F(ProfileTest, WritesAreAtomicAndKeepTheFileMode) {
    kt::WriteFile(ini_, kSample);
    ::chmod(ini_.c_str(), 0600);
    // A write that puts a new file in place of the old one has to carry the mode over, or a
    // private file could become readable to others.
    EXPECT_TRUE(WriteProfileString("intl", "iDate", "0"));
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) (void)e, ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// There is no flush in this test on purpose: the cache itself has to notice that the file changed.
TEST_F(ProfileTest, SeesChangesMadeOnDisk) {
    kt::WriteFile(ini_, "[s]\nk=1\n");
    EXPECT_EQ(GetProfileInt("s", "k", 0), 1);
    kt::WriteFile(ini_, "[s]\nk=22\n");
    EXPECT_EQ(GetProfileInt("s", "k", 0), 22);
    // A write must not bring back an older cached state of the file.
    kt::WriteFile(ini_, "[s]\nk=333\nj=1\n");
    // The write has to start from the text now on disk; from the cached text, k would go back to
    // 22 and j would be lost.
    EXPECT_TRUE(WriteProfileString("s", "n", "x"));
    EXPECT_EQ(kt::ReadFile(ini_), "[s]\nk=333\nj=1\nn=x\n");
}

TEST_F(ProfileTest, KeepsCarriageReturnLineEnds) {
    kt::WriteFile(ini_, "[s]\r\nk=1\r\n\r\n[t]\r\nx=2\r\n");
    // The carriage return belongs to the line ending and not to the value.
    EXPECT_EQ(GetProfileInt("s", "k", 0), 1);
    EXPECT_TRUE(WriteProfileString("s", "j", "3"));
    EXPECT_EQ(kt::ReadFile(ini_), "[s]\r\nk=1\r\nj=3\r\n\r\n[t]\r\nx=2\r\n");
}

TEST_F(ProfileTest, NamesCompareWithoutTheBlanksAroundThem) {
    // As the file's names are read: a name written with blanks round it
    // reads back under the same name, and takes the file's own entry.
    kt::WriteFile(ini_, kSample);
    EXPECT_TRUE(WriteProfileString(" intl ", "iDate ", "2"));
    EXPECT_EQ(Get("intl", "iDate"), "2");
    EXPECT_EQ(Get(" INTL", " idate "), "2");
    EXPECT_TRUE(WriteProfileString("New", " k ", "v"));
    EXPECT_EQ(Get("New ", "k "), "v");
    EXPECT_TRUE(WriteProfileString("New", "k", nullptr));
    EXPECT_EQ(Get("New", "k"), "?");
    // Only blanks are left of this section name, so it counts as empty and is refused.
    EXPECT_FALSE(WriteProfileString("  ", "k", "v"));
    std::string text = kt::ReadFile(ini_);
    EXPECT_NE(text.find("[intl]\niDate=2\n"), std::string::npos) << text;
    // The header is written without the blanks, so later lookups and other readers find the plain
    // name.
    EXPECT_NE(text.find("[New]\n"), std::string::npos) << text;
}

TEST_F(ProfileTest, EachLineKeepsItsOwnEnding) {
    struct Case {
        const char* before;
        const char* app;
        const char* key;
        const char* value;
        // Replacing an unterminated last line adds no ending, as nothing follows it. A new section
        // after such a line first completes the line, then adds a blank line and the header, all
        // in the file's CRLF style.
        const char* after;
    } cases[] = {
        // A mixed file: the LF lines stay LF, the CRLF lines CRLF; a new line
        // takes CRLF, as the file has such lines.
        {"[a]\r\nx=1\n[b]\ny=2\r\n", "a", "x", "9", "[a]\r\nx=9\n[b]\ny=2\r\n"},
        {"[a]\r\nx=1\n[b]\ny=2\r\n", "b", "z", "3", "[a]\r\nx=1\n[b]\ny=2\r\nz=3\r\n"},
        {"[a]\nx=1\r\n\n[b]\n", "a", "w", "4", "[a]\nx=1\r\nw=4\r\n\n[b]\n"},
        // A last line without an ending gets one before a line follows it.
        {"[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
        {"[a]\r\nx=1", "b", "y", "2", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\nx=1", "a", "x", "5", "[a]\nx=5"},
        {"[a]\nx=1\r\ny=2\n", "a", "x", nullptr, "[a]\ny=2\n"},
    };
    for (const auto& c : cases) {
        kt::WriteFile(ini_, c.before);
        // The first two cases start from the same text, so the cached result of the first must not
        // be taken for the second's file.
        qel::profile::FlushCache();
        EXPECT_TRUE(WriteProfileString(c.app, c.key, c.value)) << c.before;
        EXPECT_EQ(kt::ReadFile(ini_), c.after) << c.before;
    }
}

TEST_F(ProfileTest, SpecialAndHugeFilesAreNotReadNorWritten) {
    // A FIFO would block the open, /dev/zero would read without end, and a
    // file written over whole after an empty read would lose its keys.
    std::string fifo = dir_.File("fifo.ini"), zero = dir_.File("zero.ini"), big = dir_.File("big.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // The key stands at the very start, before a comment of 2,097,152 semicolons, so reading k as
    // 1 would show that only part of the file had been read.
    std::string huge = "[s]\nk=1\n" + std::string(2 << 20, ';') + "\n";
    kt::WriteFile(big, huge);
    for (const std::string& path : {fifo, zero, big}) {
        kt::ScopedEnv env("QEL_WININI", path.c_str());
        qel::profile::FlushCache();
        testing::internal::CaptureStderr();
        EXPECT_EQ(GetProfileInt("s", "k", 7), 7) << path;
        EXPECT_EQ(Get("s", "k"), "?") << path;
        EXPECT_EQ(qel::profile::HostString("MemoryBudget", "dflt"), "dflt");
        // Refusing the write matters most: nothing was read, so writing the result back would
        // replace the file with this one key.
        EXPECT_FALSE(WriteProfileString("s", "k", "2")) << path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path + ": "), std::string::npos) << err;
        EXPECT_NE(err.find("the defaults apply"), std::string::npos) << err;
        // Four calls in a row meet the same unreadable file, yet the first and last positions of
        // the message must be equal, so it is printed once for each path.
        EXPECT_EQ(err.find("the defaults apply"), err.rfind("the defaults apply")) << "told once: " << err;
    }
    struct stat st {};
    // lstat looks at the entry itself, to show that no regular file has taken the FIFO's place.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(kt::ReadFile(big), huge);
}

// Each case would change how the file reads back: a line break in the value starts a new section,
// "]" ends a header early, "=" in a key moves the start of the value, and a key with "[" in front
// looks like a header. Null and empty names are refused too.
TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile) {
    kt::WriteFile(ini_, kSample);
    struct Case {
        const char* app;
        const char* key;
        const char* value;
    } cases[] = {
        {"intl", "iDate", "1\n[windows]"}, {"in]tl", "k", "v"},  {"intl", "a=b", "v"},
        {"intl", "k\n", "v"},              {nullptr, "k", "v"}, {"", "k", "v"},
        {"intl", "", "v"},                 {"intl", "[x", "v"},
    };
    for (const auto& c : cases) EXPECT_FALSE(WriteProfileString(c.app, c.key, c.value));
    EXPECT_EQ(kt::ReadFile(ini_), kSample);
}

TEST_F(ProfileTest, PrivateProfilesLieBesideWinIni) {
    EXPECT_TRUE(WritePrivateProfileString("app", "k", "v", "corvane.ini"));
    EXPECT_EQ(kt::ReadFile(dir_.File("corvane.ini")), "[app]\nk=v\n");
    char buf[16];
    GetPrivateProfileString("APP", "K", "", buf, sizeof buf, "corvane.ini");
    EXPECT_STREQ(buf, "v");
    // A full path is used as it stands. The result 0 shows that the file was found, as "v" has no
    // digits; a missing entry would give the default 5.
    EXPECT_EQ(GetPrivateProfileInt("app", "k", 5, dir_.File("corvane.ini").c_str()), 0);
    // Writing a private profile must not create win.ini as a side effect.
    EXPECT_FALSE(std::filesystem::exists(ini_));
}

// QEL_WININI wins, then XDG_CONFIG_HOME, then .config under HOME. Only the path is worked out, so
// the directories named here need not exist.
TEST_F(ProfileTest, WinIniLocation) {
    kt::ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    kt::ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(qel::profile::WinIniPath(), ini_);
    {
        kt::ScopedEnv none("QEL_WININI", nullptr);
        EXPECT_EQ(qel::profile::WinIniPath(), "/cfg/corvane/win.ini");
        kt::ScopedEnv noxdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(qel::profile::WinIniPath(), "/home/u/.config/corvane/win.ini");
    }
}

TEST_F(ProfileTest, HostSettings) {
    kt::WriteFile(ini_, "[QEL]\nWinVersion=1\nScale=x\n");
    EXPECT_EQ(qel::profile::HostInt("winversion", 2), 1);
    // Unlike GetProfileInt, which gives 0 for a value without digits, HostInt gives the default,
    // so a mistyped setting acts as if it were absent.
    EXPECT_EQ(qel::profile::HostInt("Scale", 3), 3);
    EXPECT_EQ(qel::profile::HostInt("Missing", 4), 4);
    EXPECT_EQ(qel::profile::HostString("scale", ""), "x");
}

}  // namespace
