// The faces fonts stand for, and the file of fontconfig's answers kept for
// the next start: believed while nothing it rests on has changed, never when
// it is damaged.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {
namespace {

// Exercises FindFace together with its saved answers, using a private cache directory for each
// test. ForgetFontMatchesForTests stands in for a program start: it drops what is held in memory
// and puts the query count back to zero. FontconfigMatchesForTests then tells whether an answer
// came from the file (0) or from fontconfig (above 0). The tests ask, save, forget and ask again,
// either with the file as saved or after spoiling it. Skipping the forget step would let memory
// answer and leave the file untested.
LOGFONT Logical(const char* face, BYTE pitch = VARIABLE_PITCH | FF_SWISS) {
    LOGFONT lf{};
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    lf.lfPitchAndFamily = pitch;
    return lf;
}

class FontMatches : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name over the X characters in place.
        char dir[] = "/tmp/fontmatch-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        const char* old = std::getenv("XDG_CACHE_HOME");
        // Copied into a string before setenv runs, since the pointer from getenv may no longer be
        // valid afterwards.
        oldCache_ = old ? old : "";
        // Kept apart from the value, so that TearDown can tell a variable set to nothing from one
        // that was not set.
        hadCache_ = old != nullptr;
        setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
        ForgetFontMatchesForTests();
    }
    void TearDown() override {
        ForgetFontMatchesForTests();
        if (hadCache_) setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!system(cmd.c_str());
    }
    std::string File() const { return dir_ + "/corvane/fontmatch"; }
    // A file that cannot be opened reads as an empty string.
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Opening the stream does not create directories, so SaveFontMatches must have made the folder
    // before this is called.
    void Write(const std::string& text) const {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // What fontconfig answers, asked afresh.
    FaceMatch Fresh(const LOGFONT& lf, bool bold = false, bool italic = false) {
        // Memory and file are both cleared, as either could answer in fontconfig's place; the
        // count above zero confirms the query. The answer stays in memory afterwards, so a
        // SaveFontMatches straight after this writes it out.
        ForgetFontMatchesForTests();
        unlink(File().c_str());
        FaceMatch m;
        EXPECT_TRUE(FindFace(lf, bold, italic, &m));
        EXPECT_GT(FontconfigMatchesForTests(), 0);
        return m;
    }

    std::string dir_, oldCache_;
    bool hadCache_ = false;
};

void ExpectSame(const FaceMatch& a, const FaceMatch& b) {
    EXPECT_EQ(a.file, b.file);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.family, b.family);
    EXPECT_EQ(a.bold, b.bold);
    EXPECT_EQ(a.italic, b.italic);
}

TEST_F(FontMatches, ThePeriodsNamesGoStraightToTheirStandIns) {
    // "Helv" and "System" are no installed family: the stand-in is asked
    // first, once, not after a miss.
    for (const char* face : {"Helv", "System", "Tms Rmn"}) {
        SCOPED_TRACE(face);
        ForgetFontMatchesForTests();
        FaceMatch m;
        ASSERT_TRUE(FindFace(Logical(face), false, false, &m));
        // rfind with position 0 is a prefix test. The single query is demanded just where a
        // Liberation face was found; elsewhere a further query is accepted.
        if (m.family.rfind("Liberation", 0) == 0) {
            EXPECT_EQ(FontconfigMatchesForTests(), 1);
        }
        EXPECT_NE(m.family, face);
    }
}

TEST_F(FontMatches, AnswersAreKeptForTheNextStart) {
    // The second call wipes what the first left behind, so the two answers are independent.
    const FaceMatch helv = Fresh(Logical("Helv")), bold = Fresh(Logical("Helv"), true);
    // Drops the bold answer too. The file saved below then holds the regular face alone, which
    // makes the later bold request a miss.
    ForgetFontMatchesForTests();
    FaceMatch m;
    ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
    SaveFontMatches();
    ASSERT_FALSE(Read().empty());

    // A new start: the same answer, and fontconfig is not asked.
    ForgetFontMatchesForTests();
    ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
    ExpectSame(m, helv);
    EXPECT_EQ(FontconfigMatchesForTests(), 0);
    // A request the file does not hold is fontconfig's, and is kept too.
    ASSERT_TRUE(FindFace(Logical("Helv"), true, false, &m));
    ExpectSame(m, bold);
    EXPECT_GT(FontconfigMatchesForTests(), 0);
    // This save has to write both the answer read from the file and the new one; the next start
    // asks for each and expects no query.
    SaveFontMatches();
    ForgetFontMatchesForTests();
    ASSERT_TRUE(FindFace(Logical("Helv"), true, false, &m));
    ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
    ExpectSame(m, helv);
    EXPECT_EQ(FontconfigMatchesForTests(), 0);
}

TEST_F(FontMatches, AChangedOrDamagedFileIsNotBelieved) {
    const FaceMatch helv = Fresh(Logical("Helv"));
    SaveFontMatches();
    const std::string good = Read();
    ASSERT_NE(good.find("\nend\n"), std::string::npos);
    // Swaps the first line that starts with prefix, keeping the newlines around it: in
    // "a\nenv\tX\nend\n" the prefix "env\t" is found at 1 and its line ends at 7. Text without
    // such a line comes back unchanged, and the case using it then fails because the file is
    // believed.
    auto replaceLine = [&](const std::string& prefix, const std::string& with) {
        std::string t = good;
        std::size_t at = t.find("\n" + prefix);
        if (at == std::string::npos) return t;
        std::size_t end = t.find('\n', at + 1);
        return t.substr(0, at + 1) + with + t.substr(end);
    };
    std::string firstStamp = good.substr(good.find("\nstamp\t") + 1);
    firstStamp = firstStamp.substr(0, firstStamp.find('\n'));
    // The path lies between the six characters of "stamp\t" and the last tab: for
    // "stamp\t/etc/x\t5/9" that tab is at 12, leaving 12 - 6 = 6 characters.
    const std::string stampPath = firstStamp.substr(6, firstStamp.rfind('\t') - 6);
    const std::string helvLine = "match\tHelv|0\t1\t" + helv.file + "\t0\t" + helv.family + "\t0\t0";
    // The binary case gives its length of 9 explicitly, because its embedded zero bytes would
    // otherwise end the string early.
    const struct {
        const char* what;
        std::function<std::string()> text;
    } cases[] = {
        {"a configuration file changed", [&] { return replaceLine("stamp\t", "stamp\t" + stampPath + "\t1.0/1"); }},
        {"a stamped file gone", [&] { return replaceLine("stamp\t", "stamp\t" + dir_ + "/gone\t1.0/1"); }},
        {"another environment", [&] { return replaceLine("env\t", "env\t-|-|-|=/elsewhere|-|-"); }},
        {"cut short", [&] { return good.substr(0, good.size() / 2); }},
        {"no end", [&] { return good.substr(0, good.rfind("end\n")); }},
        {"an answer naming a file that is gone",
         [&] { return replaceLine("match\tHelv|0\t", "match\tHelv|0\t1\t" + dir_ + "/none.ttf\t0\tLiberation Sans\t0\t0"); }},
        {"a bad face index", [&] { return replaceLine("match\tHelv|0\t", "match\tHelv|0\t1\t" + helv.file + "\t-4\tX\t0\t0"); }},
        {"a short answer", [&] { return replaceLine("match\tHelv|0\t", "match\tHelv|0\t1"); }},
        {"an unknown line", [&] { return replaceLine("match\tHelv|0\t", "what\tever"); }},
        {"another header", [&] { return "corvane font matches 0" + good.substr(good.find('\n')); }},
        {"binary junk", [] { return std::string("\x7f" "ELF\0\0\xff\xfe", 9); }},
        {"empty", [] { return std::string(); }},
        {"huge", [&] { return good + std::string(1 << 19, 'x'); }},
    };
    // Each damaged file must cost a query and still give the right face: distrust may slow a start
    // but not change its result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text());
        ForgetFontMatchesForTests();
        FaceMatch m;
        ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
        ExpectSame(m, helv);
        EXPECT_GT(FontconfigMatchesForTests(), 0);
    }
    // The good file with the answer line in place is believed (the cases
    // above would pass for a reader that believes nothing).
    ASSERT_NE(good.find(helvLine), std::string::npos);
    Write(good);
    ForgetFontMatchesForTests();
    FaceMatch m;
    ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
    EXPECT_EQ(FontconfigMatchesForTests(), 0);
    // Something else in the file's place is no file of answers either.
    unlink(File().c_str());
    // The earlier unlink frees the name, without which mkdir would fail.
    ASSERT_EQ(mkdir(File().c_str(), 0700), 0);
    ForgetFontMatchesForTests();
    ASSERT_TRUE(FindFace(Logical("Helv"), false, false, &m));
    ExpectSame(m, helv);
    EXPECT_GT(FontconfigMatchesForTests(), 0);
    SaveFontMatches();  // cannot replace a directory: no harm done
    rmdir(File().c_str());
}

}  // namespace
}  // namespace qel::gdi
