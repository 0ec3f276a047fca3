// RunItem inside a running shell: the drive and directory a program starts
// in and the ones the shell has afterwards, on every way out; the show value
// of each choice (with the zoom left first for Ctrl); the directory error;
// and a cancelled file chooser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "corvane/shell.h"
#include "frame/frame.h"
#include "itemlist/itemlist.h"
#include "launch/launch.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/message.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "store/store.h"
#include "tests/launch/menu_fixture.h"

namespace {

std::string gDir;
qel::HeadlessBackend* gBackend = nullptr;

struct Start {
    WORD show;
    std::string where;  // the current DOS directory when the program started
};
std::vector<Start> gStarts;

std::string Where() {
    char sz[100];
    CurrentDosDir(sz, sizeof sz);
    return sz;
}

void Pump() {
    for (int round = 0; round < 4; ++round) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

enum Item : WORD { PLAIN, ON_D, RELATIVE, MISSING, ASK };

class RunItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/launch_inproc_XXXXXX";
        gDir = mkdtemp(tmpl);
        mkdir((gDir + "/SUB").c_str(), 0755);
        mkdir((gDir + "/SUB/WORK").c_str(), 0755);
        mkdir((gDir + "/d").c_str(), 0755);
        mkdir((gDir + "/d/WORK").c_str(), 0755);
        mkdir((gDir + "/Elsewhere").c_str(), 0755);
        ASSERT_TRUE(InstallProbe(gDir + "/probe"));
        setenv("PROBE_OUT", (gDir + "/probe.out").c_str(), 1);
        std::ofstream(gDir + "/win.ini") << "[windows]\n";
        setenv("QEL_WININI", (gDir + "/win.ini").c_str(), 1);
        qel::profile::FlushCache();
        ASSERT_TRUE(WriteMenu(gDir + "/RUN.CFG",
                              {
                                  P("Plain", 'P', "C:\\probe"),
                                  P("On D", 'D', "C:\\probe", "", "D:\\WORK"),
                                  P("Relative", 'R', "C:\\probe", "", "WORK"),
                                  P("Missing", 'M', "C:\\probe", "", "C:\\NOWHERE"),
                                  P("Ask", 'A', "C:\\probe", "%f", "", true, "", "*.TXT"),
                              }));
        qel::clock::UseVirtual(0);
        auto backend = std::make_unique<qel::HeadlessBackend>(640, 480, false);
        gBackend = backend.get();
        qel::gdi::SetDisplay(640, 480, false);
        qel::SetCurrentBackend(std::move(backend));
        qel::RegisterStandardControls();
        qel::dos::ResetDrives();
        qel::dos::SetDrive('C', gDir);
        qel::dos::SetDrive('D', gDir + "/d");
        char cmd[] = "C:\\RUN.CFG";
        ASSERT_TRUE(ShellStart(qel::ThisInstance(), 0, cmd, SW_SHOWNORMAL));
        Pump();
        qel::dos::SetProgramStartedHook([](int, WORD show) { gStarts.push_back({show, Where()}); });
    }
    static void TearDownTestSuite() {
        qel::dos::SetProgramStartedHook(nullptr);
        if (hwndMain) DestroyWindow(hwndMain);
        Pump();
        ShellEnd();
        std::system(("rm -rf '" + gDir + "'").c_str());
    }
    void SetUp() override {
        gStarts.clear();
        // The shell stands in C:\SUB; D: in its root.
        ASSERT_EQ(DosChangeDir("D:\\"), 0);
        SelectDrive('C');
        ASSERT_EQ(DosChangeDir("C:\\SUB"), 0);
    }
    // The script that answers the dialogs RunItem shows; its output is kept.
    void Script(const std::string& text) {
        out_.clear();
        gBackend->LoadScriptText(text);
        gBackend->SetOutput([this](const std::string& s) { out_ += s; }, [this](const std::string& s) { out_ += s; });
        // A script that runs out inside a dialog ends it rather than hanging.
        gBackend->SetFinishHandler([](int) { PostQuitMessage(0); });
    }
    std::string out_;
};

TEST_F(RunItemTest, DirectoriesWhileRunningAndAfterwards) {
    RunItem(ON_D, FALSE, FALSE);
    ASSERT_EQ(gStarts.size(), 1u);
    EXPECT_EQ(gStarts[0].where, "D:\\WORK") << "D: current, D:\\WORK its directory";
    EXPECT_EQ(Where(), "C:\\SUB") << "C: and its directory again";
    char szD[64] = "?";
    DosGetCurrentDirEx(4, szD, sizeof szD);
    EXPECT_STREQ(szD, "") << "D: keeps its own directory too";

    RunItem(RELATIVE, FALSE, FALSE);
    ASSERT_EQ(gStarts.size(), 2u);
    EXPECT_EQ(gStarts[1].where, "C:\\SUB\\WORK") << "relative to the current directory";
    EXPECT_EQ(Where(), "C:\\SUB");

    RunItem(PLAIN, FALSE, FALSE);
    ASSERT_EQ(gStarts.size(), 3u);
    EXPECT_EQ(gStarts[2].where, "C:\\SUB") << "no directory: where the shell is";
    EXPECT_EQ(Where(), "C:\\SUB");

    // From D: the same holds the other way round.
    SelectDrive('D');
    RunItem(RELATIVE, FALSE, FALSE);
    ASSERT_EQ(gStarts.size(), 4u);
    EXPECT_EQ(gStarts[3].where, "D:\\WORK");
    EXPECT_EQ(Where(), "D:\\");
}

TEST_F(RunItemTest, MissingDirectoryIsReportedAndNothingStarts) {
    Script("dump\nkey RETURN\n");
    RunItem(MISSING, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(gStarts.empty());
    EXPECT_NE(out_.find("text=\"Couldn't find directory C:\\\\NOWHERE\""), std::string::npos) << out_;
    EXPECT_NE(out_.find("text=\"Corvane  -  Launch\""), std::string::npos) << "the main window's caption";
    EXPECT_EQ(Where(), "C:\\SUB");
    EXPECT_FALSE(fHilite);
}

TEST_F(RunItemTest, ChooserCancelledAfterBrowsing) {
    // The user walks to another directory and drive, then cancels.
    Script("type \\Elsewhere\nkey RETURN\ndump\nkey BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK BACK\n"
           "type D:\nkey RETURN\ndump\nkey ESCAPE\n");
    RunItem(ASK, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(gStarts.empty()) << out_;
    EXPECT_NE(out_.find("text=\"C:\\\\ELSEWHERE\" id=20"), std::string::npos) << out_;
    EXPECT_NE(out_.find("text=\"D:\\\\\" id=20"), std::string::npos) << out_;
    EXPECT_EQ(Where(), "C:\\SUB") << "the chooser's walk is undone";
    char szD[64];
    DosGetCurrentDirEx(4, szD, sizeof szD);
    EXPECT_STREQ(szD, "");
}

TEST_F(RunItemTest, ChooserNoneStartsWithTheMarkRemoved) {
    Script("click @#70 5 5\n");
    RunItem(ASK, FALSE, FALSE);
    Pump();
    ASSERT_EQ(gStarts.size(), 1u) << out_;
    EXPECT_EQ(szChosenFile[0], 0);
    EXPECT_EQ(Where(), "C:\\SUB");
}

TEST_F(RunItemTest, ShowValueOfEachChoice) {
    RunItem(PLAIN, FALSE, FALSE);
    RunItem(PLAIN, TRUE, FALSE);
    RunItem(PLAIN, FALSE, TRUE);
    RunItem(PLAIN, TRUE, TRUE);
    ASSERT_EQ(gStarts.size(), 4u);
    EXPECT_EQ(gStarts[0].show, hwndMain);
    EXPECT_EQ(gStarts[1].show, SW_SHOWMINIMIZED);
    EXPECT_EQ(gStarts[2].show, SHOW_BESIDE);
    EXPECT_EQ(gStarts[3].show, SW_SHOWMINIMIZED);

    // The pop-up window under Windows 1 starts programs as normal windows.
    const WORD wVer = wWinVersion;
    const DWORD dwFlags = CfgGlobals.dwFlags;
    wWinVersion = 1;
    CfgGlobals.dwFlags |= GS_POPUP;
    RunItem(PLAIN, FALSE, FALSE);
    wWinVersion = 2;
    RunItem(PLAIN, FALSE, FALSE);
    wWinVersion = wVer;
    CfgGlobals.dwFlags = dwFlags;
    ASSERT_EQ(gStarts.size(), 6u);
    EXPECT_EQ(gStarts[4].show, SW_SHOWNORMAL);
    EXPECT_EQ(gStarts[5].show, hwndMain);
}

TEST_F(RunItemTest, ZoomedShellLeavesTheZoomBeforeAStart) {
    for (BOOL fCtrl : {TRUE, FALSE}) {
        SendMessage(hwndMain, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Pump();
        ASSERT_TRUE(IsZoomed(hwndMain));
        ASSERT_EQ(wWindowState, 2);
        gStarts.clear();
        qel::dos::SetProgramStartedHook([](int, WORD show) {
            gStarts.push_back({show, IsZoomed(hwndMain) ? "zoomed" : "normal"});
        });
        RunItem(PLAIN, FALSE, fCtrl);
        qel::dos::SetProgramStartedHook([](int, WORD show) { gStarts.push_back({show, Where()}); });
        ASSERT_EQ(gStarts.size(), 1u);
        EXPECT_EQ(gStarts[0].where, "normal") << "ctrl " << fCtrl;
        EXPECT_EQ(gStarts[0].show, fCtrl ? SHOW_BESIDE : hwndMain);
        EXPECT_EQ(wWindowState, 0);
        Pump();
        EXPECT_FALSE(IsZoomed(hwndMain));
    }
}

}  // namespace

namespace {

// The editor's Open...: "None" is hidden and a name without extension is a
// configuration file.
TEST_F(RunItemTest, ConfigurationFileMode) {
    Script("dump\ntype menus\\work\nkey RETURN\n");
    ASSERT_EQ(OpenFileDialog(hwndMain, "Choose a configuration file:", "*.CFG", FALSE), 1);
    Pump();
    const auto at = out_.find("text=\"None\" id=70 ");
    ASSERT_NE(at, std::string::npos) << out_;
    const std::string line = out_.substr(at, out_.find('\n', at) - at);
    EXPECT_EQ(line.find(" visible"), std::string::npos) << "None is hidden: " << line;
    EXPECT_STREQ(szOpenPath, "menus\\work.CFG");
    EXPECT_STREQ(szChosenFile, " menus\\work.CFG");

    // With an extension, or for an item, the name stays as typed.
    Script("type menus\\work.old\nkey RETURN\n");
    ASSERT_EQ(OpenFileDialog(hwndMain, "Choose a configuration file:", "*.CFG", FALSE), 1);
    Pump();
    EXPECT_STREQ(szOpenPath, "menus\\work.old");
    Script("type letter\nkey RETURN\n");
    ASSERT_EQ(OpenFileDialog(hwndMain, "For an item", "", TRUE), 1);
    Pump();
    EXPECT_STREQ(szChosenFile, " letter");
    EXPECT_EQ(Where(), "C:\\SUB");
}

}  // namespace

namespace {

// A directory chosen in the list gets the pattern after it; with a long
// pattern the text is cut to what the box holds rather than overrun.
TEST_F(RunItemTest, LongPatternAfterAListedDirectory) {
    const std::string pattern = "*" + std::string(97, 'A') + "*";  // 99 characters
    Script("key TAB\nkey END\ndump\nkey ESCAPE\n");
    EXPECT_EQ(OpenFileDialog(hwndMain, "Long", pattern.c_str(), TRUE), 0);
    Pump();
    // The last entry is a directory ("[WORK]"): its name, "\" and the pattern.
    const auto at = out_.find("\" id=23 ");
    ASSERT_NE(at, std::string::npos) << out_;
    const auto start = out_.rfind("text=\"", at) + 6;
    const std::string text = out_.substr(start, at - start);
    EXPECT_EQ(text, ("WORK\\\\" + pattern).substr(0, 100)) << out_;
    EXPECT_EQ(Where(), "C:\\SUB");
}

}  // namespace

namespace {

// A host directory deeper than any DOS path: the launch still comes back to
// it whole, and the chooser still lists it.
TEST_F(RunItemTest, DeepDirectoryComesBackWhole) {
    const std::string a(60, 'a'), b(60, 'b');
    mkdir((gDir + "/SUB/" + a).c_str(), 0755);
    mkdir((gDir + "/SUB/" + a + "/" + b).c_str(), 0755);
    std::ofstream(gDir + "/SUB/" + a + "/" + b + "/NOTE.TXT") << "x";
    ASSERT_EQ(DosChangeDir(("C:\\SUB\\" + a + "\\" + b).c_str()), 0);
    char szBefore[300];
    DosGetCurrentDirEx(0, szBefore, sizeof szBefore);
    ASSERT_GT(std::strlen(szBefore), 100u);

    // The user walks up one level in the chooser, then starts with None.
    Script("key END BACK BACK BACK BACK BACK\ntype ..\nkey RETURN\ndump\nclick @#70 5 5\n");
    RunItem(ASK, FALSE, FALSE);
    Pump();
    ASSERT_EQ(gStarts.size(), 1u) << out_;
    EXPECT_EQ(gStarts[0].where, "C:\\SUB\\" + std::string(60, 'A')) << "started one level up";
    char szAfter[300];
    DosGetCurrentDirEx(0, szAfter, sizeof szAfter);
    EXPECT_STREQ(szAfter, szBefore);
    EXPECT_EQ(DosGetCurrentDisk(), 2);

    Script("dump\nkey ESCAPE\n");
    EXPECT_EQ(OpenFileDialog(hwndMain, "Deep", "*.TXT", TRUE), 0);
    Pump();
    EXPECT_NE(out_.find("items=[\"NOTE.TXT\""), std::string::npos) << out_;
    EXPECT_EQ(out_.find("Couldn't open"), std::string::npos) << out_;
    DosGetCurrentDirEx(0, szAfter, sizeof szAfter);
    EXPECT_STREQ(szAfter, szBefore);
}

}  // namespace
