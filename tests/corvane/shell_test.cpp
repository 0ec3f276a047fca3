// The shell run as a user runs it: the program under the headless backend,
// driven by automation scripts, checked through the window dumps; each run
// also leaves screenshots in the build's shots folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/shell_fixture.h"

namespace {

// ---- Menus -------------------------------------------------------------------------

ItemDef Prog(const char* name, const char* desc, char key, const char* password = "") {
    // A key of 0 stands for no key at all, as in the item "No key". flags stays at ItemDef's
    // default here, and Folder sets it afterwards.
    ItemDef d;
    d.name = name;
    d.description = desc;
    d.key = key;
    d.password = password;
    return d;
}
// Builds on Prog and then marks the item as a folder. Just the address of sub is kept, so the
// FolderDef must outlive every menu written from this item; that is why the menus below are
// namespace constants, with the innermost declared first.
ItemDef Folder(const char* name, const char* desc, char key, const FolderDef* sub,
               const char* password = "") {
    ItemDef d = Prog(name, desc, key, password);
    d.flags = ITEM_FOLDER;
    d.sub = sub;
    return d;
}
// Takes the item by value and returns the changed copy, so it can wrap a Prog call inside an
// initializer list.
ItemDef WithIcon(ItemDef d, COLORREF colour) {
    d.ownIcon = true;
    d.iconColour = colour;
    return d;
}

// The accented letters are single bytes, not UTF-8. A hex escape runs on over every hex digit
// after it: in \xE9t the t ends it, whereas a following digit or a letter from a to f would be
// swallowed.
const FolderDef kBoard{"Jeux de soci\xE9t\xE9", {Prog("Chess", " - the old game", 'C')}};
// Go has the key G, the same that opens Games in the main menu, so pressing G twice from the top
// leads two levels down. FoldersOpenAndCloseByKeys and ScreenshotsAtEachTextSize both rely on
// that.
const FolderDef kGames{"Games", {Folder("Go", " - board games", 'G', &kBoard),
                                 Prog("Reversi", " - noir et blanc, \xE0 deux", 'R')}};
const FolderDef kVault{"Vault", {Prog("Ledger", " - the books", 'L')}};
const FolderDef kDiary{"Diary", {Prog("Notes", "", 'N')}};
const FolderDef kFirst{"First", {Prog("Inner", "", 'I')}};
// The tests address these items by key and by order. Draw must stay before Diary, since both have
// D and the first one wins; no item may take Z, which stands for an unknown key; and the passwords
// of Vault and Long are typed out letter by letter in the scripts.
const FolderDef kTour{
    "Main Menu",
    {
        WithIcon(Prog("Write", " - word processing", 'W'), RGB(0, 0, 255)),
        Prog("Calculator", " - figures", 'C'),
        Folder("Games", " - play a while", 'G', &kGames),
        Prog("Payroll", " - wages", 'P', "Secret"),
        Folder("Vault", " - locked away", 'V', &kVault, "Open"),
        Prog("Draw", " - pictures", 'D'),
        Folder("Diary", " - same key as Draw", 'D', &kDiary),
        Folder("One", " - chosen with a digit", '1', &kFirst),
        WithIcon(Prog("Notepad", " - white icon", 'N'), RGB(255, 255, 255)),
        Prog("No key", " - chosen by mouse only", 0),
        Prog("Long", " - fourteen letters", 'X', "abcdefghijklmn"),
    }};

// Twelve rows with the keys A to L. The scrolling test computes with the 12, so another count here
// changes its expected numbers.
FolderDef LongFolder() {
    FolderDef f{"Twelve", {}};
    for (int i = 0; i < 12; ++i)
        f.items.push_back(Prog(("Item " + std::to_string(i)).c_str(), "", static_cast<char>('A' + i)));
    return f;
}
const FolderDef kLong = LongFolder();

// ---- Running the program -------------------------------------------------------------

struct Rect {
    // The zeros are also what RectOf gives for a line without a rectangle.
    int l = 0, t = 0, r = 0, b = 0;
};
// Reads the first rect=(l,t,r,b) of a dump line; "rect=(40,40,440,340)" gives l=40, t=40, r=440,
// b=340. The minus signs are allowed because a window may lie partly off the screen. Without a
// match the result is all zeros, not a failure, so callers first check that they have the right
// line.
Rect RectOf(const std::string& line) {
    std::smatch m;
    Rect rc;
    if (std::regex_search(line, m, std::regex(R"(rect=\((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))")))
        rc = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return rc;
}
// vscroll=(min,max,pos)
std::vector<int> ScrollOf(const std::string& line) {
    // A line without the field gives an empty vector, which differs from a bar with the range
    // 0,0,0. Check the size before indexing when the bar may be hidden.
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(vscroll=\((-?\d+),(-?\d+),(-?\d+)\))")))
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
    return {};
}

// The settings most tests start from. Size 0 is the medium text, and flags replaces the default
// set as a whole, so Tour(0, 0) has neither clock nor icons.
CfgDef Tour(WORD size = 0, DWORD flags = GS_DATETIME | GS_SHOWICONS) {
    CfgDef d;
    d.flags = flags;
    d.textSize = size;
    d.caption = "Tour";
    d.top = &kTour;
    return d;
}

// ---- Start-up ----------------------------------------------------------------------------

TEST_F(ShellTest, StartupAnswers) {
    Cfg("TOUR.CFG", Tour());
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(Path("BAD.CFG")) << "this is not a menu file at all, not even close to one.......";
    // A FIFO without a writer would block the open, a device read without end.
    ASSERT_EQ(mkfifo(Path("FIFO.CFG").c_str(), 0644), 0);
    // The link itself is harmless to look at; what it leads to is the device, and that is what the
    // shell has to refuse.
    ASSERT_EQ(symlink("/dev/zero", Path("ZERO.CFG").c_str()), 0);
    struct Case {
        const char* args;
        const char* expect;  // text that must show, or a window class
    } cases[] = {
        {"MISSING.CFG", "Can't open configuration file."},
        {"BAD.CFG", "Invalid configuration file."},
        {"FIFO.CFG", "Can't open configuration file."},
        {"ZERO.CFG", "Can't open configuration file."},
    };
    // The script has no quit: Return closes the message box and the program must then end by
    // itself. If it hung, the timeout command in RunShell would end it with status 124, not the 1
    // wanted here.
    for (const Case& c : cases) {
        RunResult r = Run("dump\nkey RETURN\nwait 100\n", c.args);
        EXPECT_EQ(r.status, 1) << "a start that failed says so in its status\n" << r.out;
        EXPECT_TRUE(Has(r.out, c.expect)) << r.out;
        EXPECT_TRUE(Has(r.out, "text=\"Corvane\"")) << "the box's title";
        EXPECT_TRUE(Lines(r.out, "Corvane:Main").empty()) << "no main window for " << c.args;
    }
    // A name without extension gets ".CFG"; the caption follows the file.
    RunResult r = Run("dump\nquit\n", "  tour");
    // The argument is in lower case while the file is TOUR.CFG, so this also shows that the case
    // of the name does not matter.
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(Lines(r.out, "Corvane:Main").size(), 1u) << r.out;
    EXPECT_TRUE(Has(Lines(r.out, "Corvane:Main")[0], "text=\"Corvane  -  Tour\""));
    EXPECT_EQ(Lines(r.out, "Corvane:Child").size(), 1u);
    EXPECT_TRUE(Has(r.out, "&Special")) << "the shell's menu bar";
    // WIN.INI a FIFO or a device: said on standard error, the defaults apply.
    for (const char* ini : {"FIFO.CFG", "ZERO.CFG"}) {
        // RunShell places env after its own QEL_WININI, and of two assignments to one name the env
        // command keeps the last, so this path replaces the usual win.ini. The message is found in
        // out because standard error is joined to it.
        RunResult w = Run("dump\nquit\n", "TOUR", "QEL_WININI='" + Path(ini) + "'");
        EXPECT_EQ(w.status, 0) << w.out;
        EXPECT_EQ(Lines(w.out, "Corvane:Main").size(), 1u) << w.out;
        EXPECT_TRUE(Has(w.out, Path(ini) + ": not a regular file")) << w.out;
    }
}

TEST_F(ShellTest, ATinyMemoryBudgetShowsTheMemoryMessageWithNothingLocked) {
    // The folder cannot be read into a 1 KB heap: the memory message shows,
    // and (RunShell checks it in debug builds) no block stays locked while
    // it does.
    Cfg("TOUR.CFG", Tour());
    // A file of its own, handed over through QEL_WININI, carries the budget; the win.ini from
    // SetUp stays as it is.
    std::ofstream(Path("tiny.ini")) << "[Qel]\nMemoryBudget=1K\n";
    // Return is pressed twice so that a second message, if one follows the first, cannot hold up
    // the script.
    RunResult r = Run("dump\nkey RETURN\nwait 100\ndump\nkey RETURN\nwait 100\nquit\n", "TOUR.CFG",
                      "QEL_WININI='" + Path("tiny.ini") + "'");
    EXPECT_TRUE(Has(r.out, "text=\"Insufficient memory.  Close other applications and try again.\"")) << r.out;
    // Just the start of the caption is compared, up to the bracket, so the test does not depend on
    // the code and size that follow.
    EXPECT_TRUE(Has(r.out, "text=\"Corvane (")) << "the caption with the code and size";
}

// The box says only "Can't open" or "Invalid"; standard error names the
// file, its host path and why.
TEST_F(ShellTest, StartupProblemsAreToldOnStandardError) {
    std::ofstream(Path("BAD.CFG")) << "this is not a menu file at all, not even close to one.......";
    // A std::string writes its full length, zero bytes included, so the file has 157 bytes. From a
    // plain char pointer the output would stop at the first zero.
    std::string other(157, '\0');
    other[0] = '\x80', other[1] = '\xBC', other[2] = 9;  // the signature, another version
    std::ofstream(Path("OTHER.CFG"), std::ios::binary) << other;
    mkdir(Path("DIR.CFG").c_str(), 0755);
    std::ofstream(Path("LOCKED.CFG")) << "x";
    // Mode 0 does not hinder the clean-up in TearDown: removing a file needs rights on its
    // directory, not on the file.
    chmod(Path("LOCKED.CFG").c_str(), 0);
    // args goes through sh, so the name with a backslash stands in single quotes. line is the part
    // after the DOS name: the host path in brackets, where that backslash has become a slash, and
    // the reason.
    struct Case {
        const char* args;
        std::string line;
    } cases[] = {
        {"MISSING.CFG", " (" + Path("MISSING.CFG") + "): not found"},
        {"'NODIR\\X.CFG'", " (" + Path("NODIR/X.CFG") + "): the directory is not there"},
        {"BAD.CFG", " (" + Path("BAD.CFG") + "): not a menu file"},
        {"OTHER.CFG", " (" + Path("OTHER.CFG") + "): a menu file of another version"},
        {"DIR.CFG", " (" + Path("DIR.CFG") + "): a directory, not a file"},
        {"LOCKED.CFG", " (" + Path("LOCKED.CFG") + "): permission denied"},
    };
    for (const Case& c : cases) {
        if (geteuid() == 0 && std::string(c.args) == "LOCKED.CFG") continue;  // root reads it all the same
        RunResult r = Run("key RETURN\nwait 100\n", c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        // Exactly one line per failed start: a problem told twice fails here just like one not
        // told.
        const auto lines = shellrun::LinesWith(r.out, "corvane: menu file ");
        ASSERT_EQ(lines.size(), 1u) << c.args << "\n" << r.out;
        // The name comes first in its DOS form, a drive letter, a colon and a backslash. The four
        // backslashes in the source are two in the pattern and match one in the text.
        EXPECT_TRUE(std::regex_search(lines[0], std::regex("^corvane: menu file [A-Z]:\\\\[^ ]*"))) << lines[0];
        EXPECT_TRUE(Has(lines[0], c.line)) << lines[0] << "\nwanted" << c.line;
    }
}

// Only a first argument of exactly --help or --version is an option; a menu
// file of such a name is reached by its path.
TEST_F(ShellTest, MenuFilesNamedLikeOptionsAreReachedByTheirPath) {
    // One file has the extension and one has none, to meet the two arguments: ./--help is
    // completed to --help.CFG, while the final dot of ./--version. stops the completion and leads
    // to the bare name.
    Cfg("--help.CFG", Tour());
    Cfg("--version", Tour());
    for (const char* args : {"./--help", "./--version."}) {  // "NAME." is NAME without an extension
        RunResult r = Run("dump\nquit\n", args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        EXPECT_EQ(Lines(r.out, "Corvane:Main").size(), 1u) << args << "\n" << r.out;
    }
}

// The styles are sums of the Windows bits: 0x90CC0000 is popup 0x80000000, visible 0x10000000,
// caption 0xC00000, system menu 0x80000 and thick frame 0x40000. Expecting "style=0x1" therefore
// rules out the popup bit, with which the first digit would be 9.
TEST_F(ShellTest, WindowKindsFromTheSettings) {
    struct Case {
        const char* name;
        DWORD flags;
        const char* winver;
        const char* expect;  // in the main window's dump line
    } cases[] = {
        {"popup under 1", GS_POPUP, "1", "rect=(40,40,440,340) style=0x90CC0000"},
        {"popup ignored under 2", GS_POPUP, "2", "style=0x1"},  // visible, no WS_POPUP
        {"initial zoom", GS_INITIALZOOM, "2", " zoomed"},
        {"popup never zooms", GS_POPUP | GS_INITIALZOOM, "1", "style=0x90CC0000"},
    };
    // K.CFG is written anew for each case. The screenshot's name holds both version and flags, so
    // that no case overwrites the picture of another.
    for (const Case& c : cases) {
        Cfg("K.CFG", Tour(0, c.flags | GS_SHOWICONS));
        RunResult r = Run("dump\nscreenshot " + Shot(std::string("kind_") + c.winver + "_" +
                                                      std::to_string(c.flags) + ".png") + "\nquit\n",
                          "K.CFG", std::string("QEL_WINVER=") + c.winver);
        std::vector<std::string> main = Lines(r.out, "Corvane:Main");
        ASSERT_EQ(main.size(), 1u) << c.name << "\n" << r.out;
        EXPECT_TRUE(Has(main[0], c.expect)) << c.name << "\n" << main[0];
        // Has can only confirm that a text is there, so the missing zoom of this case needs a
        // check of its own.
        if (c.flags == (GS_POPUP | GS_INITIALZOOM)) {
            EXPECT_FALSE(Has(main[0], " zoomed")) << main[0];
        }
    }
}

TEST_F(ShellTest, MinimizeKeyRewrittenAtExit) {
    Cfg("TOUR.CFG", Tour());
    std::ofstream(Path("win.ini")) << "[Corvane]\nMinimize=YES\n";
    // The move lets the program take the posted WM_CLOSE before the script ends.
    RunResult r = Run("close\nmove 1 1\nmove 2 2\n", "TOUR.CFG");
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream in(Path("win.ini"));
    // The extra brackets around the first iterator keep this from being parsed as the declaration
    // of a function. RunShell waits for the program's end, so what it wrote at exit is already in
    // the file.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(text, "Minimize=no")) << text;

    // Windows 1 has no Run dialog to remember it for: the key stays as it was.
    std::ofstream(Path("win.ini")) << "[Corvane]\nMinimize=YES\n";
    r = Run("close\nmove 1 1\nmove 2 2\n", "TOUR.CFG", "QEL_WINVER=1");
    EXPECT_EQ(r.status, 0) << r.out;
    std::ifstream in1(Path("win.ini"));
    text.assign((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(text, "Minimize=YES")) << text;
}

TEST_F(ShellTest, DefaultFileLiesBesideTheProgram) {
    // A copy of the program in its own directory, started from elsewhere.
    mkdir(Path("bin").c_str(), 0777);
    // The current directory has to differ from the program's, or a lookup in either would find the
    // same file.
    mkdir(Path("elsewhere").c_str(), 0777);
    ASSERT_EQ(std::system(("cp '" CORVANE_BIN "' '" + Path("bin/corvane") + "'").c_str()), 0);
    Cfg("bin/CORVANE.CFG", Tour());
    Cfg("elsewhere/CORVANE.CFG", Tour(0, 0));  // a decoy in the current directory
    std::ofstream(Path("script.txt")) << "dump\nquit\n";
    // Run starts the shell in dir_, so the command is put together here with another current
    // directory. There is no argument after the program, which makes the shell look for its
    // default file.
    std::string cmd = "cd '" + Path("elsewhere") + "' && env QEL_BACKEND=headless QEL_SCRIPT='" +
                      Path("script.txt") + "' QEL_WININI='" + Path("win.ini") + "' timeout 60 '" +
                      Path("bin/corvane") + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    ASSERT_EQ(Lines(out, "Corvane:Main").size(), 1u) << out;
    EXPECT_TRUE(Has(Lines(out, "Corvane:Main")[0], "Tour"));
}

TEST_F(ShellTest, DeepProgramDirectoryIsNotCut) {
    // A program path longer than the 100 characters of a DOS name: cut, it
    // would name a parent directory, where a decoy waits.
    const std::string parent = "deep/" + std::string(40, 'a');
    const std::string bin = parent + "/" + std::string(40, 'b');
    ASSERT_EQ(std::system(("mkdir -p '" + Path(bin) + "'").c_str()), 0);
    ASSERT_EQ(std::system(("cp '" CORVANE_BIN "' '" + Path(bin + "/corvane") + "'").c_str()), 0);
    Cfg(parent + "/CORVANE.CFG", Tour());
    Cfg(bin + "/CORVANE.CFG", Tour());
    // The message is expected although a good menu lies beside the program: a path too long is
    // refused, not shortened. Both files are valid, so any main window would show that one of them
    // was opened.
    RunResult r = Run("dump\nkey RETURN\nwait 100\n", "", "", Path(bin + "/corvane"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Lines(r.out, "Corvane:Main").empty()) << "the decoy opened:\n" << r.out;
    EXPECT_TRUE(Has(r.out, "Can't open configuration file.")) << r.out;
}

TEST_F(ShellTest, ShellPasswordAtStartup) {
    CfgDef d = Tour();
    d.shellPassword = "Sesame";
    Cfg("LOCKED.CFG", d);
    // Cancelled: the shell ends without a message.
    RunResult r = Run("dump\nkey ESCAPE\nwait 100\n", "LOCKED.CFG");
    // Cancelling counts as a normal end with status 0, unlike the 1 of a menu that cannot be
    // opened.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.out, "Enter Password:")) << r.out;
    EXPECT_TRUE(Lines(r.out, "Corvane:Main").empty());
    EXPECT_FALSE(Has(r.out, "Can't open"));
    // Wrong first, then right.
    r = Run("type sesame\nkey RETURN\ndump\nkey RETURN\ntype Sesame\nkey RETURN\ndump\nquit\n", "LOCKED.CFG");
    EXPECT_TRUE(Has(r.out, "Password incorrect.  Please try again.")) << r.out;
    // The script dumps twice, first with the message about the wrong password still showing. One
    // line in all means that the main window was there only after the right password.
    ASSERT_EQ(Lines(r.out, "Corvane:Main").size(), 1u) << r.out;
}

// ---- Navigation ---------------------------------------------------------------------------

TEST_F(ShellTest, FoldersOpenAndCloseByKeys) {
    // The list's top edge serves as the measure of depth: each open folder adds a title above the
    // list and pushes it down. Equal tops mean the same level, a larger one means deeper.
    Cfg("TOUR.CFG", Tour());
    const std::string script =
        "dump\n"
        "key G\n"  // Games
        "dump\n"
        "keydown G\nkeydown G\nkeydown G\nkeyup G\n"  // held: Go opens once
        "dump\n"
        "key BACK\n"
        "dump\n"
        "key G\n"
        "dump\n"
        "key shift+ESCAPE\n"
        "dump\n"
        "key BACK\n"  // at the top: nothing
        "dump\n"
        "key D\n"     // Draw comes first; Diary never opens by key
        "dump\n"
        "key NUMPAD1\n"
        "dump\n"
        "key ESCAPE\n"
        "key Z\n"     // no item has it
        "dump\nquit\n";
    RunResult r = Run(script, "TOUR.CFG");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> list = Lines(r.out, "Corvane:Child");
    // One line for each dump, so top[n] below belongs to the n-th dump of the script, counted from
    // 0. A dump added or removed shifts all the indices after it.
    ASSERT_EQ(list.size(), 10u) << r.out;
    std::vector<int> top;
    for (auto& l : list) top.push_back(RectOf(l).t);
    EXPECT_LT(top[0], top[1]) << "one level deeper, one title more";
    EXPECT_LT(top[1], top[2]) << "the held key opened one folder";
    // Going back gives the level's layout again.
    EXPECT_EQ(top[3], top[1]);
    EXPECT_EQ(top[4], top[2]);
    EXPECT_EQ(top[5], top[0]) << "shift+Escape goes to the top";
    EXPECT_EQ(top[6], top[0]);
    EXPECT_EQ(top[7], top[0]) << "the second item of a key is never chosen by key";
    EXPECT_GT(top[8], top[0]) << "a keypad digit chooses the digit's item";
    // Escape has left the folder One before Z is pressed, so the list is back at the top level and
    // the unknown key has not moved it.
    EXPECT_EQ(top[9], top[0]);
}

TEST_F(ShellTest, ScrollingAndTheScrollBar) {
    CfgDef d;
    d.flags = 0;
    d.top = &kLong;
    Cfg("LONG.CFG", d);
    const std::string script = "dump\nkey END\ndump\nkey PRIOR\ndump\nkey HOME\nkey UP\ndump\n"
                               "key NEXT\nkey DOWN\ndump\nquit\n";
    // The low screen makes the twelve rows too many for the window; on a high one there would be
    // no range to scroll.
    RunResult r = Run(script, "LONG.CFG", "QEL_SCREEN=640x200");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> list = Lines(r.out, "Corvane:Child");
    ASSERT_EQ(list.size(), 5u) << r.out;
    std::vector<int> s0 = ScrollOf(list[0]);
    ASSERT_EQ(s0.size(), 3u) << list[0];
    const int max = s0[1];
    // max is the number of rows that do not fit, so 12 - max are visible. It must be at least 6
    // because the last step goes from 0 by a page of 5 and a line of 1 to 6; a smaller range would
    // stop it earlier.
    ASSERT_GE(max, 6) << "the window should show only a few of the 12 rows: " << list[0];
    EXPECT_EQ(s0[2], 0);
    EXPECT_EQ(ScrollOf(list[1])[2], max) << "End shows the last rows";
    EXPECT_EQ(ScrollOf(list[2])[2], max - 5) << "a page is five rows";
    EXPECT_EQ(ScrollOf(list[3])[2], 0) << "Up at the top stays";
    EXPECT_EQ(ScrollOf(list[4])[2], 6);

    // A folder beyond the list's 30 rows shows its first 30.
    FolderDef big{"Forty", {}};
    // The key 0 leaves these rows without letters. big is a local that bigDef merely points to, so
    // it has to live until Cfg has written the file.
    for (int i = 0; i < 40; ++i) big.items.push_back(Prog(("Entry " + std::to_string(i)).c_str(), "", 0));
    CfgDef bigDef;
    bigDef.flags = 0;
    bigDef.top = &big;
    Cfg("BIG.CFG", bigDef);
    r = Run("key END\ndump\nquit\n", "BIG.CFG", "QEL_SCREEN=640x200");
    ASSERT_EQ(r.status, 0) << r.out;
    list = Lines(r.out, "Corvane:Child");
    ASSERT_EQ(list.size(), 1u) << r.out;
    // Screen and flags are the same as for the first menu, so again 12 - max rows fit. With a max
    // of 7, for example, 5 rows are visible and the range for 30 rows is 25; had all 40 counted,
    // it would be 35.
    EXPECT_EQ(ScrollOf(list[0])[1], 30 - (12 - max)) << list[0];
    EXPECT_EQ(ScrollOf(list[0])[2], ScrollOf(list[0])[1]);

    // A menu that fits has no scroll range; Page Down does nothing.
    Cfg("TOUR.CFG", Tour(0, 0));
    r = Run("key NEXT\ndump\nquit\n", "TOUR.CFG", "QEL_SCREEN=640x480");
    list = Lines(r.out, "Corvane:Child");
    ASSERT_EQ(list.size(), 1u);
    const std::vector<int> s = ScrollOf(list[0]);  // a hidden bar drops out of the dump
    EXPECT_TRUE(s.empty() || s == (std::vector<int>{0, 0, 0})) << list[0];
}

// ---- Passwords ------------------------------------------------------------------------------

TEST_F(ShellTest, ItemPasswords) {
    Cfg("TOUR.CFG", Tour());
    // After a wrong try the first Return submits, the second closes the message and Escape leaves
    // the dialog. In "corrected" two backspaces turn Opxn into Op before en is typed; in
    // "overtyped" the mouse drag selects the old text, so that Open replaces it.
    struct Case {
        const char* name;
        const char* keys;  // script lines after the dialog opened
        bool opens;        // the Vault folder opened
    } cases[] = {
        {"right", "type Open\nkey RETURN\n", true},
        {"corrected", "type Opxn\nkey BACK\nkey BACK\ntype en\nkey RETURN\n", true},
        {"case", "type open\nkey RETURN\nkey RETURN\nkey ESCAPE\n", false},
        {"empty", "key RETURN\nkey RETURN\nkey ESCAPE\n", false},
        {"cancel", "type Open\nkey ESCAPE\n", false},
        {"overtyped", "type Oxxxx\npress @#23 60 5\nrelease @#23 1 5\ntype Open\nkey RETURN\n", true},
    };
    for (const Case& c : cases) {
        RunResult r = Run(std::string("dump\nkey V\n") + c.keys + "dump\nquit\n", "TOUR.CFG");
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
        std::vector<std::string> list = Lines(r.out, "Corvane:Child");
        ASSERT_EQ(list.size(), 2u) << c.name << "\n" << r.out;
        // The first dump is taken before V is pressed and the second after the dialog, so a lower
        // list in the second means that the folder opened.
        EXPECT_EQ(RectOf(list[1]).t > RectOf(list[0]).t, c.opens) << c.name << "\n" << r.out;
        EXPECT_FALSE(Has(r.out, "Enter Password:") && Lines(r.out, "Corvane:Child").size() > 2);
    }
    // A wrong password leaves the box empty, with the focus, for another try.
    RunResult r = Run("key V\ntype nope\nkey RETURN\ndump\nkey RETURN\ndump\nkey ESCAPE\nquit\n", "TOUR.CFG");
    EXPECT_TRUE(Has(r.out, "Password incorrect.  Please try again.")) << r.out;
    std::vector<std::string> edits = Lines(r.out, "Edit");
    // The dump may give the control's class in either case, and Lines compares exactly.
    if (edits.empty()) edits = Lines(r.out, "edit");
    ASSERT_FALSE(edits.empty()) << r.out;
    // The last entry comes from the second dump, taken after Return closed the message; in the
    // first one the message box is still open.
    EXPECT_TRUE(Has(edits.back(), "text=\"\"")) << edits.back();
    EXPECT_TRUE(Has(edits.back(), " focus")) << edits.back();
}

TEST_F(ShellTest, FourteenOfFifteenKeystrokesCount) {
    Cfg("TOUR.CFG", Tour());
    // "Long" holds a 14-letter password; the 15th key is refused by the box.
    RunResult r = Run("key X\ntype abcdefghijklmno\nkey RETURN\ndump\nquit\n", "TOUR.CFG");
    EXPECT_FALSE(Has(r.out, "Password incorrect")) << r.out;
    EXPECT_FALSE(Has(r.out, "Enter Password:")) << "the dialog closed: " << r.out;
}

// ---- Looking at it ---------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    // A file that is missing or cannot be read gives an empty string, which the callers take as a
    // failure. Binary mode keeps the bytes of the pictures as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ShellTest, TourScriptWritesItsPictures) {
    // The tour run.sh plays without a display: the sample menu beside the
    // program, no command line.
    const char* src = std::getenv("QEL_TEST_SOURCE_DIR");
    // Must stop the test here: building a std::string from a null pointer is undefined.
    ASSERT_NE(src, nullptr);
    const std::string tour = ReadFile(std::string(src) + "/corvane/tour.script");
    ASSERT_FALSE(tour.empty());
    RunResult r = Run(tour, "");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(Has(r.out, "Can't open")) << r.out;
    std::vector<std::string> shots;
    for (const char* png : {"corvane-tour-1-start.png", "corvane-tour-2-folder.png",
                            "corvane-tour-3-deeper.png", "corvane-tour-4-password.png",
                            "corvane-tour-5-top.png", "corvane-tour-6-about.png",
                            "corvane-tour-7-saver.png"}) {
        // The script names its pictures without a directory, so they land in the current one,
        // which Run sets to dir_.
        shots.push_back(ReadFile(Path(png)));
        EXPECT_FALSE(shots.back().empty()) << png << "\n" << r.out;
        // dir_ is deleted after a test that passed, so the pictures are copied to the shots folder
        // to be looked at later.
        std::system(("cp '" + Path(png) + "' '" + Shot(png) + "'").c_str());
    }
    // Compares the files byte by byte with their neighbours, seven pictures in six pairs. It shows
    // that each step changed something, not that the picture is right.
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_NE(shots[i], shots[i - 1]) << "step " << i + 1 << " changed nothing on the screen";
}

TEST_F(ShellTest, ScreenshotsAtEachTextSize) {
    struct Case {
        WORD size;
        const char* name;
    } cases[] = {{0, "medium"}, {1, "large"}, {2, "small"}};
    for (const Case& c : cases) {
        Cfg("TOUR.CFG", Tour(c.size));
        const std::string base = std::string("tour_") + c.name;
        // The two G keys open Games and then Go, so the second picture shows the titles of two
        // open folders above the list at this text size.
        RunResult r = Run("wait 1500\nscreenshot " + Shot(base + ".png") + "\nkey G\nwait 100\nkey G\n"
                          "wait 100\nscreenshot " + Shot(base + "_deep.png") + "\nquit\n",
                          "TOUR.CFG");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(Has(r.out, "wrote " + Shot(base + ".png"))) << r.out;
    }
    // The same menu without clock and icons, for comparison by eye with the medium picture.
    Cfg("PLAIN.CFG", Tour(0, 0));
    RunResult r = Run("screenshot " + Shot("tour_plain.png") + "\nquit\n", "PLAIN.CFG");
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
