// SETUP's text-mode installer: the real program on the headless DOS
// console (QEL_BACKEND=dos), keys and screen dumps from a script. Drive A:
// is a program disk of the test's own, C: a home with WINDOWS in it, B: a
// blank floppy; no WIN.COM can be found, so the installer always runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/corvane/shell_run.h"
#include "tests/setup/disk_fixture.h"
#include "tests/setup/home_fixture.h"

namespace {

namespace fs = std::filesystem;
using setuptest::ReadHost;

// One `screen` dump: its rows and where the cursor stood.
struct Screen {
    std::string cursor;  // "(row,col)" or "hidden"
    // Filled by position: index 0 is the first row line after the dump's heading, so rows[2] is
    // the row printed with the number 2.
    std::vector<std::string> rows;
    // The characters from a column on (rows are UTF-8).
    std::string At(int row, int col, int n = 1) const {
        // at() throws when the dump has fewer rows than asked for, which fails the test instead of
        // reading past the vector.
        const std::string& r = rows.at(static_cast<std::size_t>(row));
        std::size_t i = 0;
        // Steps over one character: its lead byte, then each continuation byte (10xxxxxx, hence
        // the mask 0xC0 and the value 0x80). A box-drawing character such as ║ takes three bytes
        // but one column, so byte offsets would drift from the console's columns.
        auto skip = [&] {
            if (i < r.size()) ++i;
            while (i < r.size() && (static_cast<unsigned char>(r[i]) & 0xC0) == 0x80) ++i;
        };
        for (int c = 0; c < col; ++c) skip();
        const std::size_t from = i;
        for (int c = 0; c < n; ++c) skip();
        // At the end of a row skip() stands still, so a column past the text gives an empty or
        // shortened string and no exception.
        return r.substr(from, i - from);
    }
    bool Shows(const std::string& text) const {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    // The dump as one text, cursor first, streamed into the expectations so that a failure prints
    // the whole screen.
    std::string Text() const {
        std::string s = "cursor=" + cursor + "\n";
        for (const std::string& r : rows) s += r + "\n";
        return s;
    }
};

// Collects the dumps from the program's output in the order the script asked for them. A "screen "
// line opens a new dump and "NN|text" lines fill the latest one; other output, such as the beep
// lines, is passed over. The row's own number is not read, so the rows must arrive in order from
// 0.
std::vector<Screen> Screens(const std::string& out) {
    std::vector<Screen> screens;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("screen ", 0) == 0) {
            Screen s;
            const std::size_t at = line.find("cursor=");
            // 7 is the length of "cursor=". The rest of the line is kept as it stands, so "screen
            // 80x25 cursor=(7,0)" gives "(7,0)".
            s.cursor = at == std::string::npos ? "" : line.substr(at + 7);
            screens.push_back(s);
            continue;
        }
        // "NN|text"
        if (!screens.empty() && line.size() >= 3 && line[2] == '|' && screens.back().rows.size() < 25)
            screens.back().rows.push_back(line.substr(3));
    }
    return screens;
}

// Keys through the hard-disk set-up up to the directory field: the
// introduction, the disk type.
constexpr const char* kToDirectory = "key RETURN\nkey RETURN\n";

// Each test gets a fresh disk, floppy and home, plays one key script through Run, then checks the
// exit status, the dumped screens and the files left on the host. Changes to the disk or to
// WIN.INI have to be made before Run, which starts the installer and returns when it has ended.
class DosSetup : public setuptest::HomeTest {
protected:
    // Host directories: disk stands for A:, floppy for B:, and target is where the proposed
    // C:\WINDOWS\CORVANE lands. The target is not created here, so by default the installer has to
    // make it.
    std::string disk, floppy, target;
    std::vector<setuptest::DiskFile> files = setuptest::DistributionFiles();

    void SetUp() override {
        // Must come first: the paths below are built from the base fixture's dir_ and home_.
        HomeTest::SetUp();
        disk = dir_ + "/disk";
        floppy = dir_ + "/floppy";
        target = home_ + "/WINDOWS/CORVANE";
        fs::create_directories(disk);
        fs::create_directories(floppy);
        setuptest::PutDisk(files, disk);
        // No platform programs: WIN.COM is nowhere, so no window system.
        fs::create_directories(dir_ + "/noprograms");
        WinIni("[Qel]\nPrograms=" + dir_ + "/noprograms\n");
    }

    struct Result {
        int status;
        std::string out;
        std::vector<Screen> screens;
        const Screen& Last() const {
            // Stands in when the script dumped nothing. Shows() is false on it, so such an
            // expectation fails cleanly where back() on an empty vector would be undefined.
            static const Screen none;
            return screens.empty() ? none : screens.back();
        }
    };

    // The script's keys have to match the installer's questions exactly. One key too few is caught
    // by the "ended before" check's counterpart, the exit status; one too many is caught by the
    // check itself.
    Result Run(const std::string& script, const std::string& env = "") {
        const std::string drives = "HOME='" + home_ + "' QEL_DRIVE_A='" + disk + ",removable' QEL_DRIVE_B='" +
                                   floppy + ",removable' ";
        // env goes after the default drives, so a test can name QEL_DRIVE_A again and have its own
        // value stand last.
        shellrun::RunResult r = shellrun::RunShell(SETUP_BIN, dir_, dir_, script, "",
                                                   "QEL_BACKEND=dos " + drives + env);
        EXPECT_EQ(r.out.find("ended before"), std::string::npos) << "keys left unread:\n" << r.out;
        return {r.status, r.out, Screens(r.out)};
    }
};

TEST_F(DosSetup, EnterAloneSetsUpTheHardDisk) {
    // The four RETURNs answer the introduction, the disk type, the directory field and the program
    // disk prompt. With a dump before each and one at the end, that makes the five screens checked
    // below.
    const Result r = Run("screen\nkey RETURN\nscreen\nkey RETURN\nscreen\nkey RETURN\nscreen\nkey RETURN\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 5u) << r.out;

    // Each screen with its default choice under the cursor.
    const Screen& intro = r.screens[0];
    EXPECT_EQ(intro.rows[2], "     SETUP prepares Qel Corvane to run on your computer.") << intro.Text();
    EXPECT_TRUE(intro.Shows("║ Continue                     ║   C   ║")) << intro.Text();
    EXPECT_TRUE(intro.Shows("When you're")) << intro.Text();
    EXPECT_EQ(intro.cursor, "(14,60)") << intro.Text();
    EXPECT_EQ(intro.At(14, 60), "C") << intro.Text();
    EXPECT_TRUE(r.screens[1].Shows("Setup on a hard disk")) << r.screens[1].Text();
    EXPECT_EQ(r.screens[1].cursor, "(10,60)") << r.screens[1].Text();

    // The field on row 15, the cursor after the proposed name.
    const Screen& field = r.screens[2];
    // The field is 62 columns wide inside its brackets and the proposed name takes 18, which
    // leaves 44 blanks before the closing bracket.
    EXPECT_EQ(field.rows[15], "     [C:\\WINDOWS\\CORVANE" + std::string(62 - 18, ' ') + "]") << field.Text();
    // Five blanks and the bracket put the name at column 6; 6 + 18 = 24 is the column just after
    // it.
    EXPECT_EQ(field.cursor, "(15,24)");
    EXPECT_TRUE(field.Shows("- press the ◄─┘ key.")) << field.Text();

    // The program disk asked for, with the drive's picture.
    const Screen& prompt = r.screens[3];
    EXPECT_EQ(prompt.rows[2], "     SETUP needs to read the Corvane program disk.");
    EXPECT_EQ(prompt.rows[5], std::string(31, ' ') + "┌────────────────┐") << prompt.Text();
    EXPECT_EQ(prompt.rows[7], std::string(31, ' ') + "│ ║     ██     ║ │") << prompt.Text();
    // The lines are centred on column 39: this text has 21 characters, so it starts 10 to the
    // left, at 29. The next has 13 and starts 6 to the left, at 33.
    EXPECT_EQ(prompt.rows[11], std::string(39 - 10, ' ') + "Put your Program disk") << prompt.Text();
    EXPECT_EQ(prompt.rows[12], std::string(39 - 6, ' ') + "into drive A:") << prompt.Text();

    const Screen& done = r.screens[4];
    EXPECT_EQ(done.rows[2], "     Corvane is set up to operate on your computer.") << done.Text();
    EXPECT_EQ(done.rows[4], "     To start Microsoft Windows and run Corvane and Tessmar:") << done.Text();
    EXPECT_EQ(done.rows[5], "          - From the Corvane directory, type CORVANE or TESSMAR") << done.Text();
    EXPECT_EQ(done.rows[6], "          - Press the ◄─┘ key") << done.Text();
    // The closing screen shows the host path of the directory, not its DOS name.
    EXPECT_TRUE(done.Shows(target)) << done.Text();

    // Every file, whole, with its date and its permissions.
    for (const setuptest::DiskFile& f : files) {
        const std::string copy = target + "/" + f.name;
        ASSERT_TRUE(fs::exists(copy)) << f.name;
        EXPECT_EQ(ReadHost(copy), f.data) << f.name;
        EXPECT_EQ(setuptest::Mtime(copy), f.mtime) << f.name;
        // Compares the owner's execute bit alone. It is set for the two .EXE files (0755) and
        // clear for the rest (0644); differences in the other bits do not fail the test.
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::owner_exec, f.mode & fs::perms::owner_exec) << f.name;
    }
    // Nothing but the six: no temporary file left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 6);
}

TEST_F(DosSetup, AnExistingDirectoryIsTakenWithoutAWord) {
    // Made empty beforehand. The first dump must then be the program disk prompt, reached with the
    // same keys as when the directory is new.
    fs::create_directories(target);
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nscreen\nkey RETURN\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(r.screens[0].Shows("Put your Program disk")) << r.screens[0].Text();
    EXPECT_FALSE(r.out.find("not able to create") != std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(target + "/CORVANE.EXE"));
}

TEST_F(DosSetup, ADirectoryThatCannotBeMadeIsAskedForAgain) {
    // Backspace takes characters back; the name typed is kept for the retry.
    const Result r = Run(std::string(kToDirectory) +
                         "key BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK\n"
                         "type c:\\no\\such\nscreen\nkey RETURN\nscreen\nkey ESCAPE\nscreen\n");
    ASSERT_EQ(r.status, 1) << r.out;
    ASSERT_EQ(r.screens.size(), 3u) << r.out;
    // The 18 characters compared are five blanks, the bracket, the 10 of the name and two blanks;
    // those blanks show that the longer old name was wiped from the screen. The cursor stands at 6
    // + 10 = 16.
    EXPECT_EQ(r.screens[0].rows[15].substr(0, 18), "     [C:\\NO\\SUCH  ") << r.screens[0].Text();
    EXPECT_EQ(r.screens[0].cursor, "(15,16)");

    const Screen& refused = r.screens[1];
    EXPECT_EQ(refused.rows[2], "     Setup is not able to create the directory you specified.  Please") << refused.Text();
    EXPECT_EQ(refused.rows[3], "     specify another directory.");
    EXPECT_TRUE(refused.Shows("like Setup to put the Corvane files (for example: C:\\WINDOWS\\CORVANE)"));
    EXPECT_TRUE(refused.Shows("     Then press the ◄─┘ key."));
    EXPECT_EQ(refused.rows[15].substr(0, 18), "     [C:\\NO\\SUCH  ") << refused.Text();

    // Escape there: not set up.
    EXPECT_EQ(r.Last().rows[2], "     Qel Corvane is not set up yet.") << r.Last().Text();
    EXPECT_EQ(r.Last().rows[3], "     Run Setup again before trying to execute Corvane.");
    // The parent is missing too, and the failed attempt must not leave it behind on C:.
    EXPECT_FALSE(fs::exists(home_ + "/NO"));
}

TEST_F(DosSetup, TheFieldTakesPrintableCharactersAndBeepsAtTheRest) {
    // Escape in the field ends with 1; Ctrl+C does too.
    for (const char* quit : {"ESCAPE", "ctrl+C"}) {
        // F1 must beep and leave the field open, or the quitting key after it would go to another
        // screen.
        const Result r = Run(std::string(kToDirectory) + "key F1\nkey " + quit + "\nscreen\n");
        EXPECT_EQ(r.status, 1) << quit << "\n" << r.out;
        EXPECT_TRUE(r.Last().Shows("Qel Corvane is not set up yet.")) << r.out;
        EXPECT_NE(r.out.find("beep"), std::string::npos) << "F1 beeps: " << r.out;
    }
    // At 64 characters the name takes no more (the last two stand over
    // the field's bracket, as they always did).
    const Result r = Run(std::string(kToDirectory) + "type " + std::string(60, 'x') + "\nscreen\nkey ESCAPE\n");
    EXPECT_EQ(r.screens.at(0).rows[15], "     [C:\\WINDOWS\\CORVANE" + std::string(64 - 18, 'X')) << r.out;
    // The proposed name already fills 18 of the 64 places, so 46 of the 60 typed characters fit
    // and the other 14 beep, once each.
    EXPECT_EQ(shellrun::LinesWith(r.out, "beep").size(), 60u - (64 - 18)) << r.out;
}

TEST_F(DosSetup, NoToReplaceKeepsThatFile) {
    fs::create_directories(target);
    // The stream is a temporary and closes at the end of the statement, so the text is on the host
    // before the installer starts.
    std::ofstream(target + "/CORVANE.CFG") << "the user's own menu";
    // The RETURNs go as far as the program disk prompt; the copy then halts at the existing file,
    // where the first dump is taken and n answers.
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nkey RETURN\nscreen\nkey n\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const Screen& asked = r.screens.at(0);
    EXPECT_EQ(asked.rows[2], "     SETUP is copying files to C:\\WINDOWS\\CORVANE") << asked.Text();
    EXPECT_EQ(asked.rows[22], "     \"C:\\WINDOWS\\CORVANE\\CORVANE.CFG\" exists already - Replace?") << asked.Text();
    EXPECT_NE(r.out.find("beep"), std::string::npos);
    EXPECT_EQ(ReadHost(target + "/CORVANE.CFG"), "the user's own menu");
    // No applies to the one file asked about. The other five must still arrive whole, those copied
    // after the question included.
    for (const setuptest::DiskFile& f : files) {
        if (std::string(f.name) != "CORVANE.CFG") {
            EXPECT_EQ(ReadHost(target + "/" + f.name), f.data) << f.name;
        }
    }
    EXPECT_TRUE(r.Last().Shows("Corvane is set up to operate on your computer.")) << r.out;
}

TEST_F(DosSetup, YesOrEnterReplacesAFile) {
    fs::create_directories(target);
    std::ofstream(target + "/SAMPLE.TXT") << "old";
    // The last RETURN answers the Replace question. Without a question there it would be a key
    // left unread, which Run reports.
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nkey RETURN\nkey RETURN\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadHost(target + "/SAMPLE.TXT"), "A sample text.\r\n");
}

TEST_F(DosSetup, TheKeyChoiceBeepsAtOtherKeysAndTakesLowerCase) {
    const Result r = Run("key x\nkey UP\nscreen\nkey q\nscreen\n");
    EXPECT_EQ(r.status, 1) << r.out;
    // One beep for x and one for UP. Neither leaves the introduction, as the first dump shows, and
    // the lower-case q is taken silently.
    EXPECT_EQ(shellrun::LinesWith(r.out, "beep").size(), 2u) << r.out;
    EXPECT_TRUE(r.screens.at(0).Shows("SETUP prepares Qel Corvane")) << r.out;
    EXPECT_TRUE(r.Last().Shows("Qel Corvane is not set up yet.")) << r.out;
}

TEST_F(DosSetup, TheWrongDiskIsToldAndAskedForAgain) {
    // The installer knows the program disk by this file, so taking it away makes the disk in A: a
    // wrong one.
    fs::remove(disk + "/CORVANE.EXE");
    // SPACE serves as the "any key" of the message. The prompt comes back after it, and q there
    // ends with 1.
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nkey RETURN\nscreen\nkey SPACE\nscreen\nkey q\n");
    ASSERT_EQ(r.status, 1) << r.out;
    const Screen& told = r.screens.at(0);
    EXPECT_EQ(told.rows[22], "     The disk in drive A: is not the Corvane Program disk.") << told.Text();
    EXPECT_EQ(told.rows[23], "     Press any key to continue...") << told.Text();
    EXPECT_TRUE(r.screens.at(1).Shows("Put your Program disk")) << r.out;
}

TEST_F(DosSetup, WithoutMemoryForTheCopyBufferItStopsWithTwo) {
    // 32K is below the 65530 bytes of the copy buffer, so getting the buffer fails. Programs= is
    // given again beside the budget to keep WIN.COM out of reach.
    WinIni("[Qel]\nPrograms=" + dir_ + "/noprograms\nMemoryBudget=32K\n");
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nkey RETURN\nscreen\nkey RETURN\n");
    // Status 2 marks a stop on an error of this kind; quitting by choice gives 1.
    ASSERT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.screens.at(0).rows[22], "     SETUP requires more memory") << r.screens.at(0).Text();
}

TEST_F(DosSetup, AFileThatCannotBeReadStopsTheCopyAndKeepsWhatWasCopied) {
    // CORVANE.CFG (the third file) is a directory on the disk.
    fs::remove(disk + "/CORVANE.CFG");
    // The name is still found on the disk but cannot be opened as a file. The regular file has to
    // go first, since create_directory does not replace one.
    fs::create_directory(disk + "/CORVANE.CFG");
    const Result r = Run(std::string(kToDirectory) + "key RETURN\nkey RETURN\nscreen\nkey RETURN\nscreen\n");
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.screens.at(0).rows[22], "     Couldn't open A:\\CORVANE.CFG file.") << r.screens.at(0).Text();
    // The copy does not follow the order of DistributionFiles(): -README-.WRI and CORVANE.EXE come
    // before CORVANE.CFG and stay, while TESSMAR.EXE comes after it and is not reached. The failed
    // file leaves no empty copy.
    EXPECT_TRUE(fs::exists(target + "/-README-.WRI"));
    EXPECT_TRUE(fs::exists(target + "/CORVANE.EXE"));
    EXPECT_FALSE(fs::exists(target + "/CORVANE.CFG"));
    EXPECT_FALSE(fs::exists(target + "/TESSMAR.EXE"));
    EXPECT_TRUE(r.Last().Shows("Qel Corvane is not set up yet.")) << r.out;
}

// ---- The Setup Menu -------------------------------------------------------

constexpr const char* kToMenu = "key RETURN\nkey f\n";

TEST_F(DosSetup, TheSetupMenuMakesAProgramDiskInB) {
    // RETURN takes the default at every step: S in the menu, then two prompts before the copy,
    // then C on the ready screen. The dumps are the menu, the blank disk prompt, the ready screen,
    // the menu again and the closing screen.
    const Result r = Run(std::string(kToMenu) +
                         "screen\nkey RETURN\nscreen\nkey RETURN\nkey RETURN\nscreen\nkey RETURN\nscreen\nkey q\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const Screen& menu = r.screens.at(0);
    EXPECT_TRUE(menu.Shows("Setup Menu")) << menu.Text();
    EXPECT_TRUE(menu.Shows("Format blank disk")) << menu.Text();
    EXPECT_TRUE(menu.Shows("Allows you to prepare new disks for use.")) << menu.Text();
    EXPECT_TRUE(menu.Shows("Allows you to make a working copy of your")) << menu.Text();
    EXPECT_TRUE(menu.Shows("If this is the first time you have used Setup, do these in order.")) << menu.Text();
    EXPECT_FALSE(menu.Shows("When you're")) << menu.Text();
    const std::string cursor = menu.cursor;  // on S, the default
    // Takes "(row,col)" apart: stoi stops at the first character that is not a digit, so from
    // "(14,60)" the comma ends 14 and the bracket ends 60. A hidden cursor would make stoi throw
    // and fail the test.
    const int row = std::stoi(cursor.substr(1)), col = std::stoi(cursor.substr(cursor.find(',') + 1));
    EXPECT_EQ(menu.At(row, col), "S") << menu.Text();

    EXPECT_TRUE(r.screens.at(1).Shows("Insert a blank formatted disk")) << r.screens.at(1).Text();
    EXPECT_TRUE(r.screens.at(1).Shows("Return to Setup menu"));
    const Screen& ready = r.screens.at(2);
    EXPECT_TRUE(ready.Shows("Your new Corvane/Tessmar program disk is ready.  Please remove it")) << ready.Text();
    EXPECT_TRUE(ready.Shows("from drive B: and label it")) << ready.Text();
    EXPECT_TRUE(ready.Shows("\"Corvane/Tessmar Program disk\"")) << ready.Text();
    for (const setuptest::DiskFile& f : files) EXPECT_EQ(ReadHost(floppy + "/" + f.name), f.data) << f.name;

    // C: back to the menu with a disk made; Q there: set up, the floppy way.
    EXPECT_TRUE(r.screens.at(3).Shows("Setup Menu")) << r.out;
    const Screen& done = r.Last();
    EXPECT_EQ(done.rows[2], "     Corvane is set up to operate on your computer.") << done.Text();
    EXPECT_TRUE(done.Shows("     You can now start Windows and run Corvane and Tessmar.")) << done.Text();
    EXPECT_TRUE(done.Shows("Executive window and run it.")) << done.Text();
}

TEST_F(DosSetup, QuitInTheSetupMenuWithoutADiskIsNotSetUp) {
    // M at the disk prompt returns to the menu.
    const Result r = Run(std::string(kToMenu) + "key s\nkey m\nscreen\nkey q\nscreen\n");
    // Q in the menu ends with 0 once a program disk has been made and with 1 otherwise; here the
    // disk was given up at its prompt.
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.screens.at(0).Shows("Setup Menu")) << r.out;
    EXPECT_TRUE(r.Last().Shows("Qel Corvane is not set up yet.")) << r.out;
    EXPECT_FALSE(fs::exists(floppy + "/CORVANE.EXE"));
}

TEST_F(DosSetup, QuitAfterTheDiskIsReadyFinishesAsSetUp) {
    // The same path by letters, s, c and c, with Q pressed on the ready screen itself. The disk is
    // made by then, so the status is 0 without going back to the menu.
    const Result r = Run(std::string(kToMenu) + "key s\nkey c\nkey c\nkey q\nscreen\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Last().Shows("You can now start Windows and run Corvane and Tessmar.")) << r.out;
}

TEST_F(DosSetup, FormatWantsTheDosDiskAndRunsItsFormatWithDriveB) {
    // First without FORMAT.COM on A:, then with one that records its words.
    const Result missing = Run(std::string(kToMenu) + "key f\nscreen\nkey RETURN\nscreen\nkey x\nkey m\nkey q\n");
    ASSERT_EQ(missing.status, 1) << missing.out;
    const Screen& prompt = missing.screens.at(0);
    EXPECT_EQ(prompt.rows[2], "     The format procedure works by running your copy of the DOS utility") << prompt.Text();
    EXPECT_TRUE(prompt.Shows("Put your DOS disk")) << prompt.Text();
    const Screen& told = missing.screens.at(1);
    EXPECT_EQ(told.rows[23], "    The disk in A: isn't the DOS disk.") << told.Text();

    {
        std::ofstream format(disk + "/FORMAT.COM");
        format << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir_ << "/format-args'\necho formatted\n";
    }
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started as a program.
    fs::permissions(disk + "/FORMAT.COM", fs::perms(0755));
    const Result ran = Run(std::string(kToMenu) + "key f\nkey c\nscreen\nkey q\n");
    // Formatting alone does not count as set up: no program disk was made, so quitting still gives
    // 1.
    ASSERT_EQ(ran.status, 1) << ran.out;
    // The script writes one line for each argument, so this text shows that B: was the sole
    // argument.
    EXPECT_EQ(ReadHost(dir_ + "/format-args"), "B:\n") << ran.out;
    // What FORMAT.COM prints appears in the installer's own output.
    EXPECT_NE(ran.out.find("formatted"), std::string::npos) << ran.out;
    EXPECT_TRUE(ran.screens.at(0).Shows("Setup Menu")) << ran.out;
}

// A drive not ready at a disk check stops the installer with 2, at the
// program disk's check and at the DOS disk's.
TEST_F(DosSetup, ADriveNotReadyAtADiskCheckStopsWithTwo) {
    const struct {
        const char* name;
        // The keys up to and including the one that sets off the disk check. They differ because
        // the hard-disk path and the Setup Menu reach their checks through different screens.
        std::string toTheCheck;
    } cases[] = {
        {"program disk", std::string(kToDirectory) + "key RETURN\nkey RETURN\n"},
        {"DOS disk", std::string(kToMenu) + "key f\nkey c\n"},
    };
    for (const auto& c : cases) {
        // The directory given for A: is not created, which makes the drive not ready. That differs
        // from a wrong disk: the installer does not ask again, and the RETURN after the dump leads
        // to the closing screen.
        const Result r = Run(c.toTheCheck + "screen\nkey RETURN\nscreen\n", "QEL_DRIVE_A='" + dir_ + "/gone,removable'");
        ASSERT_EQ(r.status, 2) << c.name << "\n" << r.out;
        EXPECT_EQ(r.screens.at(0).rows[22], "     Sorry; a DOS error occurred: Disk drive not ready.")
            << c.name << "\n" << r.screens.at(0).Text();
        EXPECT_TRUE(r.Last().Shows("Qel Corvane is not set up yet.")) << c.name << "\n" << r.out;
        EXPECT_FALSE(fs::exists(target + "/CORVANE.EXE")) << c.name;
    }
}

}  // namespace
