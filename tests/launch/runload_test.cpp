// Run... and Load... inside a running shell, and the program lookup behind
// them, over a drive and a PATH of the test's own: which program a typed
// command finds and with which parameters, what is refused and how, the
// show value of every start and the shell's own state around them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "launch/launch.h"
#include "launch/runload.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/user/window.h"
#include "resources/corvane/corvane_resources.h"
#include "store/store.h"
#include "tests/corvane/inproc_shell.h"
#include "tests/launch/menu_fixture.h"

namespace {

std::string gDir;
qel::HeadlessBackend* gBackend = nullptr;

struct Start {
    WORD show;
    bool shellIconic;  // the shell's window when the program started
};
std::vector<Start> gStarts;

using inproc::Pump;

std::string Where() {
    char sz[100];
    CurrentDosDir(sz, sizeof sz);
    return sz;
}

// A text as the window dump writes it.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

void Write(const std::string& rel, const std::string& text, mode_t mode = 0644) {
    const std::string path = gDir + "/" + rel;
    std::ofstream(path) << text;
    chmod(path.c_str(), mode);
}

class RunLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const FolderDef kTop{"Run and Load", {ProgramItem("Plain", 'P')}};
        CfgDef menu;
        menu.top = &kTop;
        menu.caption = "Lookup";  // the main window's caption is not the messages'

        gDir = inproc::StartShell("launch_runload",
                                  "[windows]\n[extensions]\ntxt=notepad.exe ^.txt\ndoc=notepad.exe\n"
                                  "prb=C:\\probe ^.prb\n",
                                  "RL.CFG", menu);
        ASSERT_FALSE(gDir.empty());
        gBackend = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
        for (const char* d : {"CUR", "P1", "P2", "a", "a/TOOLS"}) mkdir((gDir + "/" + d).c_str(), 0755);
        ASSERT_TRUE(InstallProbe(gDir + "/probe"));
        // The current directory: programs of every kind, a host program
        // without extension and a file without extension that is none.
        Write("CUR/WRITE.PIF", "Program=C:\\probe\n");
        Write("CUR/WRITE.EXE", "", 0755);
        Write("CUR/EDIT.BAT", "exit 0\n");
        Write("CUR/EDIT.COM", "", 0755);
        Write("CUR/hostprog", "", 0755);
        Write("CUR/notes", "just text\n");
        Write("CUR/SAMPLE.NFO", "");
        Write("CUR/PACK.TAR.EXE", "", 0755);
        Write("CUR/note.prb", "");
        // Along the PATH.
        Write("P1/NOTEPAD.EXE", "", 0755);
        Write("P1/EDIT.EXE", "", 0755);
        Write("P2/CALC.EXE", "", 0755);
        Write("P2/tool", "", 0755);
        Write("ROOTONLY.EXE", "", 0755);
        setenv("PROBE_OUT", (gDir + "/probe.out").c_str(), 1);  // the starts no test reads
        qel::dos::SetDrive('A', gDir + "/a", true);
        qel::dos::SetProgramStartedHook(
            [](int, WORD show) { gStarts.push_back({show, IsIconic(hwndMain) != 0}); });
    }
    static void TearDownTestSuite() {
        qel::dos::SetProgramStartedHook(nullptr);
        inproc::EndShell(gDir);
    }
    void SetUp() override {
        gStarts.clear();
        SelectDrive('C');
        ASSERT_EQ(DosChangeDir("C:\\CUR"), 0);
        wVer_ = wWinVersion;
        dwFlags_ = CfgGlobals.dwFlags;
        wWinVersion = 2;
        fMinimizeOnRun = FALSE;
    }
    void TearDown() override {
        wWinVersion = wVer_;
        CfgGlobals.dwFlags = dwFlags_;
        fMinimizeOnRun = FALSE;
        if (IsIconic(hwndMain)) ShowWindow(hwndMain, SW_SHOWNORMAL);
        Pump();
    }
    // The script that answers what the next call shows; its output is kept.
    void Script(const std::string& text) {
        out_.clear();
        gBackend->LoadScriptText(text);
        gBackend->SetOutput([this](const std::string& s) { out_ += s; }, [this](const std::string& s) { out_ += s; });
        // A script that runs out inside a dialog ends it rather than hanging.
        gBackend->SetFinishHandler([](int) { PostQuitMessage(0); });
    }
    // Drops what is left of the script, so that its lines answer nothing later.
    void NoScript() {
        Script("");
        Pump();
        out_.clear();
    }
    // The File menu's command, as the menu sends it, under a script.
    void Command(WORD wCmd, const std::string& script) {
        Script(script);
        SendMessage(hwndMain, WM_COMMAND, wCmd, 0);
        Pump();
    }
    bool Has(const std::string& what) const { return out_.find(what) != std::string::npos; }
    // What each "dump" line of the script printed, in order (the echo of a
    // line follows what it printed).
    std::vector<std::string> Dumps() const {
        std::vector<std::string> v;
        std::string cur;
        std::size_t at = 0;
        while (at < out_.size()) {
            std::size_t end = out_.find('\n', at);
            if (end == std::string::npos) end = out_.size();
            const std::string line = out_.substr(at, end - at);
            at = end + 1;
            const std::size_t colon = line.find(": ");
            const bool echo = colon != std::string::npos && colon > 0 &&
                              line.find_first_not_of("0123456789") == colon && line.find(" -> ") != std::string::npos;
            if (!echo) {
                cur += line + "\n";
                continue;
            }
            if (line.find(": dump -> ") != std::string::npos) v.push_back(cur);
            cur.clear();
        }
        return v;
    }
    // The file the probe writes its record to, new for each start the test
    // looks at: a probe of an earlier start may still be on its way.
    std::string ProbeFile(const std::string& tag) {
        const std::string path = gDir + "/probe-" + tag + ".out";
        std::remove(path.c_str());
        setenv("PROBE_OUT", path.c_str(), 1);
        return path;
    }
    std::vector<WORD> Shows() const {
        std::vector<WORD> v;
        for (const Start& s : gStarts) v.push_back(s.show);
        return v;
    }

    WORD wVer_ = 2;
    DWORD dwFlags_ = 0;
    std::string out_;
};

// What one typed command becomes, or the name the lookup says it cannot find.
TEST_F(RunLoadTest, LookupOfOneCommand) {
    const char* kPath = "C:\\P1;C:\\P2";
    struct Case {
        const char* text;
        const char* path;
        const char* program;  // nullptr: not found
        const char* params;   // or the name message 500 gives
    } cases[] = {
        {"write", kPath, "WRITE.PIF", ""},                       // PIF before EXE
        {"edit", kPath, "EDIT.COM", ""},                         // COM before BAT; the PATH not needed
        {"calc", kPath, "C:\\P2\\CALC.EXE", ""},                 // the second PATH directory
        {"calc", "C:\\P1\\;C:\\P2\\", "C:\\P2\\CALC.EXE", ""},   // "\" only when needed
        {"A:\\TOOLS\\EDIT", kPath, nullptr, "A:\\TOOLS\\EDIT"},   // a path is not searched along the PATH
        {"letter.txt", kPath, "C:\\P1\\notepad.exe", "LETTER.txt"},
        {"letter.txt /x", kPath, "C:\\P1\\notepad.exe", "LETTER.txt"},
        {"memo.doc extra", kPath, "C:\\P1\\notepad.exe", "MEMO"},  // no "^": no extension
        {"notepad readme.txt", kPath, "C:\\P1\\NOTEPAD.EXE", " readme.txt"},
        {"  write   big  File", kPath, "WRITE.PIF", "   big  File"},
        {"README.NFO", kPath, nullptr, "README.NFO"},             // no association, no such file
        {"sample.nfo", kPath, "SAMPLE.NFO", ""},                  // no association, but it exists
        {"hostprog -v", kPath, "HOSTPROG", " -v"},                // a host program without extension
        {"tool", kPath, "C:\\P2\\TOOL", ""},
        {"notes", kPath, nullptr, "NOTES"},                       // without extension, but no program
        {"calc", "C:\\P1;;C:\\P2", "C:\\P2\\CALC.EXE", ""},       // an empty PATH element is passed over
        {"rootonly", ";C:\\P1", nullptr, "ROOTONLY"},             // ... and is not the root
        {"rootonly", "", nullptr, "ROOTONLY"},                    // no PATH at all
        {"wri*", kPath, nullptr, "WRI*"},                         // a wildcard names no one program
        {"pack", kPath, nullptr, "PACK"},                         // PACK.TAR.EXE is no PACK.EXE
        {"a\"b.txt", kPath, nullptr, "A\"B.TXT"},                 // no document name holds a quote
        {"", kPath, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" along \"" + c.path + "\"");
        CmdEntry e[1] = {};
        ASSERT_EQ(ParseCommands(c.text, e, 1), 1);
        // A message the case does not expect is answered too, and shows.
        Script("dump\nkey RETURN\n");
        if (c.program) {
            EXPECT_EQ(FindCommandsOnPath(e, 1, c.path), 1);
            EXPECT_STREQ(e[0].szProgram, c.program);
            EXPECT_STREQ(e[0].szParams, c.params);
            EXPECT_FALSE(Has("Can't find")) << out_;
            NoScript();
        } else {
            EXPECT_EQ(FindCommandsOnPath(e, 1, c.path), 0);
            Pump();
            const std::string text = "text=\"" + Escaped(std::string("Can't find ") + c.params) + "\"";
            EXPECT_TRUE(Has(text)) << text << "\n" << out_;
            EXPECT_TRUE(Has("class=\"#32770\" text=\"Corvane\"")) << "the caption\n" << out_;
        }
    }
    EXPECT_EQ(Where(), "C:\\CUR") << "the lookup goes nowhere";
}

// Several commands on one line: each its own entry; one not found stops
// the lookup at it, naming it.
TEST_F(RunLoadTest, LookupOfSeveralCommands) {
    CmdEntry e[4] = {};
    ParseCommands("write,calc x, letter.txt /y,edit", e, 4);
    Script("dump\nkey RETURN\n");
    ASSERT_EQ(FindCommandsOnPath(e, 4, "C:\\P1;C:\\P2"), 1) << out_;
    NoScript();
    const char* kWant[4][2] = {{"WRITE.PIF", ""}, {"C:\\P2\\CALC.EXE", " x"}, {"C:\\P1\\notepad.exe", "LETTER.txt"},
                               {"EDIT.COM", ""}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(e[i].szProgram, kWant[i][0]) << i;
        EXPECT_STREQ(e[i].szParams, kWant[i][1]) << i;
    }

    CmdEntry f[3] = {};
    ParseCommands("write,nothing,calc", f, 3);
    Script("dump\nkey RETURN\n");
    EXPECT_EQ(FindCommandsOnPath(f, 3, "C:\\P1;C:\\P2"), 0);
    Pump();
    EXPECT_TRUE(Has("text=\"Can't find NOTHING\"")) << out_;

    // Each field holds 99 characters; what does not fit is cut.
    CmdEntry g[1] = {};
    const std::string longer = "write " + std::string(120, 'x');
    ParseCommands(longer.c_str(), g, 1);
    EXPECT_EQ(std::string(g[0].szParams), longer.substr(5, 99));
    const std::string name(120, 'n');
    ParseCommands((name + ".txt").c_str(), g, 1);
    EXPECT_EQ(std::string(g[0].szProgram), std::string(99, 'N'));
}

// Ten commands are accepted, eleven refused with message 506 while the
// dialog stays open; an empty line is one empty command, which is not found.
TEST_F(RunLoadTest, HowManyCommandsOneLineHolds) {
    std::string ten = "C:\\probe";
    for (int i = 1; i < 10; ++i) ten += ",C:\\probe";
    Command(IDM_RUN, "type " + ten + "\nkey RETURN\n");
    EXPECT_EQ(Shows(), std::vector<WORD>(10, SW_SHOWNORMAL)) << out_;

    gStarts.clear();
    Command(IDM_RUN, "type " + ten + ",C:\\probe\nkey RETURN\ndump\nkey RETURN\ndump\nkey ESCAPE\n");
    EXPECT_TRUE(gStarts.empty());
    EXPECT_TRUE(Has("text=\"Too many commands\"")) << out_;
    EXPECT_TRUE(Has("class=\"#32770\" text=\"Corvane\"")) << out_;
    // After the message the dialog is there still, the text as typed.
    std::vector<std::string> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u) << out_;
    EXPECT_NE(dumps[1].find("\" id=23 "), std::string::npos) << dumps[1];
    EXPECT_EQ(dumps[1].find("Too many"), std::string::npos) << dumps[1];

    Command(IDM_LOAD, "key RETURN\ndump\nkey RETURN\ndump\nkey ESCAPE\n");
    EXPECT_TRUE(gStarts.empty());
    EXPECT_TRUE(Has("text=\"Can't find \"")) << "an empty name\n" << out_;
    dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u) << out_;
    EXPECT_NE(dumps[1].find("text=\"\" id=23 "), std::string::npos) << "still open\n" << dumps[1];
}

// What the dialog reads is cut to 99 characters before the commas are
// counted: a comma beyond them makes no second command.
TEST_F(RunLoadTest, TextIsCutTo99CharactersBeforeItIsSplit) {
    const std::string first = "C:\\probe " + std::string(90, 'x');  // 99 characters
    ASSERT_EQ(first.size(), 99u);
    std::string eleven = first;
    for (int i = 0; i < 10; ++i) eleven += ",a";
    const std::string out = ProbeFile("cut");
    Command(IDM_RUN, "type " + eleven + "\nkey RETURN\ndump\nkey RETURN\nkey ESCAPE\n");
    ASSERT_EQ(gStarts.size(), 1u) << out_;
    EXPECT_FALSE(Has("Too many")) << out_;
    const std::string rec = WaitForProbe(out);
    EXPECT_EQ(ProbeArgs(rec), std::vector<std::string>{std::string(90, 'x')});
}

// The mark of "Minimize Corvane" is the preference itself: a click changes
// it also when the dialog is then cancelled, and the next opening shows it.
TEST_F(RunLoadTest, MinimizeMarkSurvivesCancel) {
    Command(IDM_RUN, "dump\nclick @#130 5 5\ndump\nkey ESCAPE\n");
    EXPECT_TRUE(fMinimizeOnRun);
    EXPECT_TRUE(gStarts.empty());
    Command(IDM_RUN, "dump\nkey ESCAPE\n");
    const auto at = out_.find("\" Minimize Corvane\"");
    ASSERT_NE(at, std::string::npos) << out_;
    const std::string line = out_.substr(at, out_.find('\n', at) - at);
    EXPECT_NE(line.find("checked=1"), std::string::npos) << line;
    EXPECT_NE(out_.find("text=\"\" id=23 "), std::string::npos) << "the line starts empty\n" << out_;
    Command(IDM_RUN, "click @#130 5 5\nkey ESCAPE\n");
    EXPECT_FALSE(fMinimizeOnRun);
}

// Run under Windows 2 with the mark set: the shell becomes an icon first,
// then each program starts as a normal window. Under Windows 1 there is no
// mark and the first program gets the shell's window (a normal window in
// the pop-up mode); Load starts every program as an icon.
TEST_F(RunLoadTest, ShowValuesOfRunAndLoad) {
    const std::string three = "type C:\\probe,C:\\probe a,C:\\probe b\nkey RETURN\n";
    fMinimizeOnRun = TRUE;
    Command(IDM_RUN, three);
    ASSERT_EQ(gStarts.size(), 3u) << out_;
    for (const Start& s : gStarts) {
        EXPECT_EQ(s.show, SW_SHOWNORMAL);
        EXPECT_TRUE(s.shellIconic) << "the shell is an icon before the first start";
    }
    ShowWindow(hwndMain, SW_SHOWNORMAL);
    Pump();

    struct Case {
        WORD wVersion;
        BOOL fPopup;
        BOOL fLoad;
        std::vector<WORD> shows;
    } cases[] = {
        {1, FALSE, FALSE, {hwndMain, SW_SHOWNORMAL, SW_SHOWNORMAL}},
        {1, TRUE, FALSE, {SW_SHOWNORMAL, SW_SHOWNORMAL, SW_SHOWNORMAL}},
        {2, FALSE, TRUE, {SW_SHOWMINIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINIMIZED}},
        {1, FALSE, TRUE, {SW_SHOWMINIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINIMIZED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Windows " + std::to_string(c.wVersion) + (c.fPopup ? " pop-up" : "") +
                     (c.fLoad ? " Load" : " Run"));
        wWinVersion = c.wVersion;
        CfgGlobals.dwFlags = c.fPopup ? dwFlags_ | GS_POPUP : dwFlags_ & ~GS_POPUP;
        gStarts.clear();
        Command(c.fLoad ? IDM_LOAD : IDM_RUN, "dump\n" + three);
        EXPECT_EQ(Shows(), c.shows) << out_;
        EXPECT_EQ(Has("Minimize Corvane"), c.wVersion == 2 && !c.fLoad) << out_;
        for (const Start& s : gStarts) EXPECT_FALSE(s.shellIconic) << "only Run minimizes, under Windows 2";
    }
}

// Load of a document starts its program as an icon with the document's
// name as one argument, whatever it holds, and no shell sees it.
TEST_F(RunLoadTest, LoadOfADocument) {
    std::string out = ProbeFile("note");
    Command(IDM_LOAD, "type note.prb\nkey RETURN\n");
    ASSERT_EQ(Shows(), std::vector<WORD>{SW_SHOWMINIMIZED}) << out_;
    std::string rec = WaitForProbe(out);
    EXPECT_EQ(ProbeArgs(rec), std::vector<std::string>{"note.prb"}) << "the host's name for it";
    EXPECT_EQ(ProbeCwd(rec), gDir + "/CUR");

    out = ProbeFile("odd");
    Command(IDM_LOAD, "type a;b&c$(touch_x)|'d'*.prb more\nkey RETURN\n");
    ASSERT_EQ(gStarts.size(), 2u) << out_;
    rec = WaitForProbe(out);
    EXPECT_EQ(ProbeArgs(rec), std::vector<std::string>{"A;B&C$(TOUCH_X)|'D'*.prb"});
    struct stat st {};
    EXPECT_NE(stat((gDir + "/CUR/touch_x").c_str(), &st), 0);
}

// Without memory for the command block: message 473, the dialog stays, and
// nothing starts.
TEST_F(RunLoadTest, NoMemoryForTheCommandBlock) {
    qel::mem::SetLocalBudget(qel::mem::LocalUsed() + 64);
    Command(IDM_RUN, "type C:\\probe\nkey RETURN\ndump\nkey RETURN\ndump\nkey ESCAPE\n");
    qel::mem::SetLocalBudget(0xF000);
    EXPECT_TRUE(gStarts.empty());
    EXPECT_TRUE(Has("Insufficient memory.")) << out_;
    const std::vector<std::string> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 2u) << out_;
    EXPECT_NE(dumps[1].find("text=\"C:\\\\probe\" id=23 "), std::string::npos) << "still open\n" << dumps[1];
    // With the memory back the same text starts.
    Command(IDM_RUN, "type C:\\probe\nkey RETURN\n");
    EXPECT_EQ(gStarts.size(), 1u) << out_;
}

}  // namespace
