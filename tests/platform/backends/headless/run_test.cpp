// The demo program run as a user would run it: headless, from a script,
// checked through its exit status, its dump and its screenshot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/png.h"

namespace {

// Starts a built program through the shell in a temporary directory of its own for each test, and
// judges it by what it leaves there. Run writes the script, waits for the program to end and then
// reads its two output streams back, so a check on out or err speaks of the latest run only.
// Pictures are named relative to that directory in the scripts and read back from it by full path.
class DemoRun : public ::testing::Test {
protected:
    std::string dir;
    std::string out, err;

    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/qel-demo-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A file that cannot be opened reads as empty text, not as an error.
    static std::string Read(const std::string& path) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Runs the demo with these variables; answers its exit status.
    int Run(const std::string& env, const std::string& script, const char* program = DEMO_APP) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the shell starts.
        std::ofstream(dir + "/script.txt") << script;
        // env stands unquoted, so the shell splits it into separate assignments and honours quotes
        // inside it. DISPLAY is taken away so that a developer's own screen cannot change the
        // result.
        std::string cmd = "cd '" + dir + "' && env -u DISPLAY " + env + " '" + program + "' > out.txt 2> err.txt";
        int rc = std::system(cmd.c_str());
        out = Read(dir + "/out.txt");
        err = Read(dir + "/err.txt");
        // system answers a wait status, not an exit code, so the code has to be unpacked. No
        // program can exit with -1, so an abnormal end never matches an expected status.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    int RunScript(const std::string& script, const char* program = DEMO_APP) {
        return Run("QEL_BACKEND=headless QEL_SCRIPT=script.txt", script, program);
    }
};

// A script's end ends the program at once; its instance lock file goes with it.
TEST_F(DemoRun, TheScriptsEndLeavesNoLockFileBehind) {
    std::filesystem::create_directory(dir + "/run");
    // Both ways for a script to end are tried: running out of lines, and quit.
    for (const char* script : {"wait 10\n", "quit\n"}) {
        ASSERT_EQ(Run("QEL_BACKEND=headless QEL_SCRIPT=script.txt XDG_RUNTIME_DIR='" + dir + "/run'", script), 0)
            << err;
        // The directory has to be there first: it shows that the program did use the runtime
        // directory, and is_empty throws on a missing path.
        ASSERT_TRUE(std::filesystem::exists(dir + "/run/corvane"));
        EXPECT_TRUE(std::filesystem::is_empty(dir + "/run/corvane")) << script;
    }
}

TEST_F(DemoRun, ScreenshotShowsTheDrawingAndDumpListsTheWindows) {
    ASSERT_EQ(RunScript("wait 1100\ndump\nscreenshot shot.png\nscreenshot child.png @Demo:Child\n"), 0) << err;
    EXPECT_NE(out.find("class=\"Demo:Main\" text=\"Demo ticks=2\" rect=(20,20,420,320)"), std::string::npos) << out;
    EXPECT_NE(out.find("visible enabled active focus"), std::string::npos) << out;
    EXPECT_NE(out.find("\n  "), std::string::npos) << "the child is indented under its parent";
    EXPECT_NE(out.find("class=\"Demo:Child\" text=\"\" id=7"), std::string::npos) << out;
    EXPECT_NE(out.find("caret: none"), std::string::npos);
    // The echo begins with the script's line number, and the size is the child's own, not the
    // screen's.
    EXPECT_NE(out.find("4: screenshot child.png @Demo:Child -> wrote child.png (120x80)"), std::string::npos) << out;

    qel::Surface shot;
    ASSERT_TRUE(qel::ReadPng(dir + "/shot.png", &shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // The client area starts inside the frame and below the caption.
    auto find = [&](std::uint32_t colour, int& fx, int& fy) {
        // Goes row by row from the top, so for a solid rectangle the first hit is its top left
        // corner.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.Row(y)[x] == colour) {
                    fx = x;
                    fy = y;
                    return true;
                }
        return false;
    };
    int rx = 0, ry = 0, bx = 0, by = 0;
    ASSERT_TRUE(find(0xFF0000, rx, ry)) << "the red rectangle";
    ASSERT_TRUE(find(0x0000FF, bx, by)) << "the blue child";
    // Red at client (20,20), the child's client at client (201,41) inside its border.
    EXPECT_EQ(bx - rx, 181);
    // 41 - 20 = 21, as 201 - 20 = 181 across. Differences of client points do not depend on the
    // frame or on where the window stands.
    EXPECT_EQ(by - ry, 21);
    // Offsets 79 and 59 are the last column and row of an 80 x 60 rectangle; row 60 is the first
    // below it.
    EXPECT_EQ(shot.Row(ry + 59)[rx + 79], 0xFF0000u) << "80 x 60";
    EXPECT_NE(shot.Row(ry + 60)[rx], 0xFF0000u);
    // The window's left edge at 20, as in the dump, 4 of frame, then 20 within the client area.
    EXPECT_EQ(rx, 20 + 4 + 20);
    EXPECT_EQ(shot.Row(20 + 8)[20 + 100], 0x000080u) << "an active caption is dark blue";
    qel::Surface child;
    ASSERT_TRUE(qel::ReadPng(dir + "/child.png", &child));
    EXPECT_EQ(child.Row(0)[0], 0x000000u) << "its border";
    // The middle of the 120 x 80 picture, well inside the border.
    EXPECT_EQ(child.Row(40)[60], 0x0000FFu);
}

TEST_F(DemoRun, ProgramThatEndsFirstKeepsItsOwnStatus) {
    // Status 5 is the demo's own, so it cannot be mistaken for the script's 0 or 3.
    EXPECT_EQ(RunScript("type q\nwait 5000\n"), 5) << err;
    EXPECT_EQ(out.find("2: wait"), std::string::npos) << "the script stops with the program";
}

TEST_F(DemoRun, FailingLineEndsWithStatusThree) {
    // The bad line stands between two good ones: the output must show the first and not the third.
    EXPECT_EQ(RunScript("wait 10\nclick @Nowhere 1 1\nwait 10\n"), 3);
    EXPECT_NE(err.find("script line 2"), std::string::npos) << err;
    EXPECT_NE(out.find("1: wait 10 -> "), std::string::npos) << out;
    EXPECT_EQ(out.find("3: wait"), std::string::npos);
}

TEST_F(DemoRun, WithoutADisplayOrBackendItSaysSoAndEndsWithOne) {
    EXPECT_EQ(Run("", ""), 1);
    EXPECT_NE(err.find("cannot open a display"), std::string::npos) << err;
    EXPECT_EQ(Run("QEL_BACKEND=bogus", ""), 1);
    EXPECT_NE(err.find("unknown QEL_BACKEND"), std::string::npos) << err;
    // A script that cannot be read ends with 3, like a bad line; a backend or setting that is
    // refused ends with 1.
    EXPECT_EQ(Run("QEL_BACKEND=headless QEL_SCRIPT=missing.txt", ""), 3);
    // The dot is the temporary directory itself, which exists but is no script. No backend is
    // named here, yet the script alone gets past the missing display.
    EXPECT_EQ(Run("QEL_SCRIPT=.", ""), 3);
    EXPECT_NE(err.find("cannot read script"), std::string::npos) << err;
    // A device without end is no script, on the DOS console neither.
    for (const char* env : {"QEL_SCRIPT=/dev/zero", "QEL_BACKEND=dos QEL_SCRIPT=/dev/zero"}) {
        EXPECT_EQ(Run(env, ""), 3) << env;
        EXPECT_NE(err.find("is too long"), std::string::npos) << env << ": " << err;
    }
    EXPECT_EQ(Run("QEL_BACKEND=headless QEL_SCREEN=huge", ""), 1);
}

// QEL_BACKEND names an entry of the table; the refusals say why.
TEST_F(DemoRun, TheBackendIsChosenByName) {
    struct Case {
        const char* env;
        int status;
        const char* said;
    };
    // Names are matched by case: x11 gets as far as looking for a display, X11 is unknown. With a
    // script, x11 is refused for the script and not for the display, though DISPLAY is unset there
    // too.
    const Case cases[] = {
        {"QEL_BACKEND=headless QEL_SCRIPT=script.txt", 0, ""},
        {"QEL_BACKEND=x11", 1, "cannot open a display"},
        {"QEL_BACKEND=x11 QEL_SCRIPT=script.txt", 1, "QEL_SCRIPT runs on the headless backend only"},
        {"QEL_BACKEND=X11", 1, "unknown QEL_BACKEND \"X11\" (headless, x11 or dos)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.env, "quit\n"), c.status) << c.env << "\n" << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.env << "\n" << err;
    }
}

TEST_F(DemoRun, BlockTransfersTakeTheirTimeOnTheVirtualClock) {
    // The default cost, a slow machine, and a bad setting.
    ASSERT_EQ(RunScript("type c\n"), 0) << err;
    EXPECT_NE(out.find("transfers=5000\n"), std::string::npos) << out;
    ASSERT_EQ(Run("QEL_SCRIPT=script.txt QEL_BLTCOST=2000", "type c\n"), 0) << err;
    // The exact count can be checked because the cost is charged to virtual time: 5000 transfers
    // fit at the default and 250 at this cost, however fast the host is.
    EXPECT_NE(out.find("transfers=250\n"), std::string::npos) << out;
    EXPECT_EQ(Run("QEL_SCRIPT=script.txt QEL_BLTCOST=fast", "type c\n"), 1);
    EXPECT_NE(err.find("QEL_BLTCOST"), std::string::npos) << err;
}

TEST_F(DemoRun, ScreenSizeIsASetting) {
    ASSERT_EQ(Run("QEL_BACKEND=headless QEL_SCREEN=800x600 QEL_SCRIPT=script.txt", "screenshot s.png\n"), 0) << err;
    qel::Surface s;
    ASSERT_TRUE(qel::ReadPng(dir + "/s.png", &s));
    // A screenshot line that names no window takes the whole screen, so the picture has the
    // screen's size.
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
}

// The dialog program: its menu, a dialog of every control kind filled in by
// keys and clicks alone, a message box, the accelerator and the way out.
TEST_F(DemoRun, ADialogOfEveryControlIsFilledInFromTheScript) {
    // The checks below quote these lines by number, counted from 1: 26 clicks OK, 31 answers Yes
    // and 34 is the last wait. A line added or removed here shifts those numbers.
    const std::string script =
        "key alt+F\n"
        "key D\n"                  // Details... by its mnemonic
        "type Ada Lovelace\n"
        "key TAB\n"
        "type s3cret\n"
        "key TAB\n"
        "key SPACE\n"              // Bold on
        "key TAB\n"
        "key DOWN\n"               // Large
        "key TAB\n"
        "key END\n"
        "key UP\n"
        "type d\n"                 // first letter: date
        "key TAB\n"
        "type line one\n"
        "key ctrl+RETURN\n"
        "type line two\n"
        "key TAB\n"
        "key RIGHT RIGHT NEXT\n"   // 1, 2, 7
        "click @#208 4 8\n"        // the left arrow: 6
        "key RIGHT\n"              // 7
        "click @\"&Bold\" 4 4\n"   // Bold off again
        "click @\"&Small\" 4 4\n"
        "dump\n"
        "screenshot details.png @\"Details\"\n"
        "click @\"OK\" 10 5\n"
        "screenshot box.png\n"
        "key N\n"
        "key F2\n"                 // the accelerator opens it again
        "key ESCAPE\n"
        "key Y\n"
        "key alt+F\n"
        "key X\n"                  // Exit
        "wait 100\n";
    ASSERT_EQ(RunScript(script, DIALOG_APP), 0) << err << out;
    // Some values are the last of several: Bold was set by SPACE and cleared by a click, Large
    // gave way to Small, and the level went 1, 2, 7, 6, 7.
    EXPECT_NE(out.find("name=\"Ada Lovelace\"\n"
                       "password=\"s3cret\"\n"
                       "bold=0 small=1 large=0\n"
                       "item=\"date\"\n"
                       "notes=\"line one\\r\\nline two\"\n"
                       "level=7\n"
                       "dialog=1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("26: click @\"OK\" 10 5 -> click at"), std::string::npos) << out;
    EXPECT_NE(out.find("answer=no\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dialog=0\n31: key Y -> pressed 1 key(s)\nanswer=yes\n"), std::string::npos) << "F2 and Escape, then Yes";
    EXPECT_EQ(out.find("34: wait"), std::string::npos) << "Exit ended the program before the last line";
    // The dump shows the dialog's controls and hides the password.
    EXPECT_NE(out.find("class=\"listbox\" text=\"\" id=206"), std::string::npos) << out;
    // cursel counts from 0, so 3 is date, the fourth item. The order ignores case; by character
    // code Banana would come before apple.
    EXPECT_NE(out.find("items=[\"apple\",\"Banana\",\"Cherry\",\"date\",\"Elder\",\"fig\",\"Grape\"] cursel=3"),
              std::string::npos);
    // One star for each character typed.
    EXPECT_NE(out.find("text=\"******\" id=202"), std::string::npos) << out;
    EXPECT_EQ(out.find("text=\"s3cret\""), std::string::npos);
    // Lowest, highest and current position; the 7 agrees with level=7 above.
    EXPECT_NE(out.find("scroll=(0,10,7)"), std::string::npos);
    EXPECT_NE(out.find("focus checked=1"), std::string::npos) << "Small has the focus and the check";
    EXPECT_NE(out.find("menu: \"&File\" [ \"&Details...\\tF2\" - \"E&xit\" ]"), std::string::npos) << out;
    qel::Surface shot;
    ASSERT_TRUE(qel::ReadPng(dir + "/details.png", &shot));
    // The picture of one window is narrower than the screen; box.png names no window and so has
    // the full 640 columns.
    EXPECT_LT(shot.width, 640);
    ASSERT_TRUE(qel::ReadPng(dir + "/box.png", &shot));
    EXPECT_EQ(shot.width, 640);
}

}  // namespace
