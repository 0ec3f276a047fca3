// The launch rules that need no window: the command tail, the chooser's
// default heading and the show value of each choice.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "launch/launch.h"
#include "platform/kernel/module.h"
#include "platform/user/window.h"
#include "resources/launch/launch_resources.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "store/cfgfile.h"
#include "tests/launch/menu_fixture.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <string>

namespace {

std::string Tail(const char* params, const char* chosen) {
    char sz[100];
    std::memset(sz, 'X', sizeof sz);
    BuildCommandTail(params, chosen, sz);
    return sz;
}

TEST(CommandTail, FirstMarkTakesTheChosenFile) {
    struct Case {
        const char* params;
        const char* chosen;  // as the chooser leaves it: a blank and the name, or empty
        const char* tail;
    } const cases[] = {
        {"/P %f.BAK", " LETTER", "/P LETTER.BAK"},
        {"/P ", " LETTER", "/P LETTER"},
        {"/P", " LETTER", "/PLETTER"},           // no mark: the name follows directly
        {"/P %f.BAK", "", "/P .BAK"},            // None: the mark goes away
        {"%f", "", ""},
        {"", " LETTER", "LETTER"},
        {"", "", ""},
        {"%f and %f", " A.TXT", "A.TXT and %f"},  // only the first mark
        {"-x %F", " A.TXT", "-x %FA.TXT"},        // a capital F is no mark
        {"%", " A", "%A"},
        {"/P %f.BAK", "   SPACED", "/P SPACED.BAK"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tail(c.params, c.chosen), c.tail) << c.params << " | " << c.chosen;
}

TEST(CommandTail, CutAtNinetyNineCharacters) {
    const std::string p120(120, 'p');
    EXPECT_EQ(Tail(p120.c_str(), ""), std::string(99, 'p'));
    EXPECT_EQ(Tail(p120.c_str(), " NAME"), std::string(99, 'p')) << "the name is cut off too";
    // Parameters that fit, a name that does not: the tail ends inside the name.
    const std::string p95 = std::string(95, 'p') + "%f.BAK";
    EXPECT_EQ(Tail(p95.c_str(), " LETTER"), std::string(95, 'p') + "LETT");
    const std::string p99(99, 'q');
    EXPECT_EQ(Tail((p99 + "%f").c_str(), " X"), p99);
}

TEST(Heading, NameWrittenOverTheLastBlank) {
    hInst = qel::ThisInstance();
    RegisterLaunchResources(hInst);
    char sz[100];
    DefaultHeading("Editor", sz);
    EXPECT_STREQ(sz, "Open file for Editor");
    DefaultHeading("", sz);
    EXPECT_STREQ(sz, "Open file for ");
    const std::string longName(120, 'n');
    DefaultHeading(longName.c_str(), sz);
    EXPECT_EQ(std::string(sz), "Open file for " + std::string(99 - 14, 'n')) << "cut to the buffer";
}

TEST(ShowValue, FirstRuleThatHolds) {
    const HWND hwnd = 0x0100;
    struct Case {
        BOOL fShift, fCtrl, fPopupRule;
        DWORD dwFlags;
        WORD wVer;
        WORD wShow;
    } const cases[] = {
        {FALSE, FALSE, TRUE, 0, 2, hwnd},                          // plain: the shell's window
        {TRUE, FALSE, TRUE, 0, 2, SW_SHOWMINIMIZED},               // Shift: an icon
        {FALSE, TRUE, TRUE, 0, 2, SHOW_BESIDE},                    // Ctrl: beside the shell
        {TRUE, TRUE, TRUE, 0, 2, SW_SHOWMINIMIZED},                // Shift wins
        {FALSE, FALSE, TRUE, GS_POPUP, 1, SW_SHOWNORMAL},          // pop-up window under Windows 1
        {FALSE, FALSE, TRUE, GS_POPUP, 2, hwnd},                   // no pop-up window under Windows 2
        {FALSE, FALSE, TRUE, 0, 1, hwnd},
        {TRUE, FALSE, TRUE, GS_POPUP, 1, SW_SHOWMINIMIZED},
        {FALSE, TRUE, TRUE, GS_POPUP, 1, SHOW_BESIDE},
        {FALSE, FALSE, FALSE, GS_POPUP, 1, hwnd},                  // the editor has no pop-up rule
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowValueFor(c.fShift, c.fCtrl, c.fPopupRule, c.dwFlags, c.wVer, hwnd), c.wShow)
            << c.fShift << c.fCtrl << c.fPopupRule << " flags " << c.dwFlags << " ver " << c.wVer;
}

TEST(ExecBlock, LengthByteAndShowBlockReachTheProgram) {
    char tmpl[] = "/tmp/launch_exec_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    qel::dos::ResetDrives();
    qel::dos::SetDrive('C', dir);
    ASSERT_EQ(DosChangeDir("C:\\"), 0);
    ASSERT_TRUE(InstallProbe(dir + "/probe"));
    setenv("PROBE_OUT", (dir + "/out").c_str(), 1);
    int nStarted = 0;
    WORD wShown = 0;
    qel::dos::SetProgramStartedHook([&](int, WORD show) {
        ++nStarted;
        wShown = show;
    });
    // The length byte says three: "c" and what follows are not part of the tail.
    BYTE abTail[] = {3, 'a', ' ', 'b', 'c', 0x0D};
    EXECSHOWBLOCK show{2, SW_SHOWMINIMIZED};
    EXECPARAMBLOCK block{0, static_cast<DWORD>(FarPtr(abTail)), static_cast<DWORD>(FarPtr(&show)), 0};
    EXPECT_EQ(DosLoadExec("C:\\PROBE", &block), 0) << "the name is found whatever its case";
    EXPECT_EQ(nStarted, 1);
    EXPECT_EQ(wShown, SW_SHOWMINIMIZED);
    const std::string rec = WaitForProbe(dir + "/out");
    EXPECT_EQ(ProbeArgs(rec), (std::vector<std::string>{"a", "b"})) << rec;

    // RunProgram always answers 1, also when nothing starts, and says nothing.
    EXPECT_EQ(RunProgram("C:\\MISSING", "x", SW_SHOWNORMAL), 1);
    EXPECT_EQ(nStarted, 1);
    EXPECT_EQ(RunProgram("C:\\PROBE", "x", 0x0123), 1);
    EXPECT_EQ(nStarted, 2);
    EXPECT_EQ(wShown, 0x0123) << "a window handle passes unchanged";
    qel::dos::SetProgramStartedHook(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
