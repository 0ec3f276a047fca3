// The census and the automatic zoom in the real shell, with other programs'
// windows put on the virtual desktop by the script; the Special menu's
// commands handed to the MS-DOS Executive, and the graying without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/corvane/shell_fixture.h"

namespace {

ItemDef Prog(const char* name, char key) {
    ItemDef d;
    d.name = name;
    d.description = " - a program";
    d.key = key;
    return d;
}

const FolderDef kTop{"Main Menu", {Prog("Write", 'W'), Prog("Calc", 'C')}};

CfgDef Menu(DWORD flags) {
    CfgDef d;
    d.flags = flags | GS_SHOWICONS;
    d.caption = "Census";
    d.top = &kTop;
    return d;
}

// What each dump said of the main window: "normal", "zoomed" or "iconic";
// and whether the list had the focus.
std::vector<std::string> States(const std::string& out) {
    std::vector<std::string> v;
    for (const std::string& l : Lines(out, "Corvane:Main"))
        if (Has(l, " rect="))  // a dump's line, not a click's echo
            v.push_back(Has(l, " zoomed") ? "zoomed" : Has(l, " iconic") ? "iconic" : "normal");
    return v;
}

// Each step runs, then the census has had its ticks and a dump follows.
struct Step {
    const char* lines;
    const char* state;
};
std::string ScriptOf(const std::vector<Step>& steps) {
    std::string s;
    for (const Step& st : steps) s += std::string(st.lines) + "wait 600\ndump\n";
    return s + "quit\n";
}
std::vector<std::string> Expected(const std::vector<Step>& steps) {
    std::vector<std::string> v;
    for (const Step& st : steps) v.push_back(st.state);
    return v;
}

// The shell as an icon's client area, for a double click that opens it.
constexpr const char* kOpenIcon = "dblclick @Corvane:Main 16 16\n";

class CensusRun : public ShellTest {};
using shellrun::LinesWith;

TEST_F(CensusRun, ZoomFollowsTheOtherApplications) {
    Cfg("C.CFG", Menu(GS_AUTOZOOM));
    const std::vector<Step> steps = {
        {"window add \"MS-DOS Executive\" iconic\nwindow add \"Notes\"\n", "normal"},
        // The last program beside the iconic Executive goes: the shell zooms.
        {"window close \"Notes\"\n", "zoomed"},
        // A dialog of another program is no application.
        {"window add \"Notes - Find\" popup\n", "zoomed"},
        // A program starts: the zoom makes room for it.
        {"window add \"Calc\"\n", "normal"},
        {"window iconify \"Calc\"\n", "normal"},
        // The icon goes: one iconic application is left.
        {"window close \"Calc\"\n", "zoomed"},
        // The Executive opens: any other change leaves the zoom.
        {"window restore \"MS-DOS Executive\"\n", "normal"},
        // It becomes an icon again, the only other application: zoomed.
        {"window iconify \"MS-DOS Executive\"\n", "zoomed"},
    };
    RunResult r = Run(ScriptOf(steps), "C.CFG");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(States(r.out), Expected(steps)) << r.out;
    // The zoom gives the list the focus.
    std::vector<std::string> list = LinesWith(r.out, "class=\"Corvane:Child\" text=");
    ASSERT_EQ(list.size(), steps.size());
    EXPECT_TRUE(Has(list[1], " focus")) << list[1];
    EXPECT_TRUE(Has(list[5], " focus")) << list[5];
}

TEST_F(CensusRun, AnIconicShellOpensZoomed) {
    Cfg("C.CFG", Menu(GS_AUTOZOOM));
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the last program goes while the shell is an icon",
         {{"window add \"MS-DOS Executive\" iconic\nwindow add \"Notes\"\n", "iconic"},
          {"window close \"Notes\"\n", "zoomed"}}},
        {"the user opens the icon beside the iconic Executive",
         {{"window add \"MS-DOS Executive\" iconic\n", "iconic"}, {kOpenIcon, "zoomed"}}},
        {"the user opens the icon beside a running program",
         {{"window add \"MS-DOS Executive\" iconic\nwindow add \"Notes\"\n", "iconic"}, {kOpenIcon, "normal"}}},
    };
    for (const Case& c : cases) {
        RunResult r = Run(ScriptOf(c.steps), "C.CFG", "QEL_CMDSHOW=2");
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
        EXPECT_EQ(States(r.out), Expected(c.steps)) << c.name << "\n" << r.out;
    }
}

TEST_F(CensusRun, WithoutAutomaticZoomNothingZooms) {
    Cfg("C.CFG", Menu(0));
    struct Case {
        const char* env;
        std::vector<Step> steps;
    } cases[] = {
        {"", {{"window add \"MS-DOS Executive\" iconic\nwindow add \"Notes\"\n", "normal"},
              {"window close \"Notes\"\n", "normal"}}},
        {"QEL_CMDSHOW=2", {{"window add \"MS-DOS Executive\" iconic\n", "iconic"}, {kOpenIcon, "normal"}}},
    };
    for (const Case& c : cases) {
        RunResult r = Run(ScriptOf(c.steps), "C.CFG", c.env);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(States(r.out), Expected(c.steps)) << c.env << "\n" << r.out;
    }
}

// The menu bar's line of the dump taken while the File menu is open.
std::string MenuLine(const std::string& out) {
    for (const std::string& l : LinesWith(out, "menu: ")) return l;
    return "";
}

TEST_F(CensusRun, CommandsThatNeedTheExecutiveAreGrayedWithoutIt) {
    Cfg("C.CFG", Menu(0));
    struct Case {
        const char* title;  // another program's window, or none
        const char* winver;
        bool enabled;
    } cases[] = {
        {nullptr, "2", false},
        {"MS-DOS Executive", "2", true},
        {"MS-DOS", "2", true},
        {"MS-DOS Executive - C:\\", "2", false},  // the whole title must match
        {"ms-dos executive", "2", false},
        {nullptr, "1", false},
        {"MS-DOS Executive", "1", true},
    };
    for (const Case& c : cases) {
        std::string script;
        if (c.title) script += std::string("window add \"") + c.title + "\" iconic\n";
        script += "key alt+F\ndump\nkey ESCAPE ESCAPE\nquit\n";
        RunResult r = Run(script, "C.CFG", std::string("QEL_WINVER=") + c.winver);
        const std::string menu = MenuLine(r.out);
        const std::string what = std::string(c.title ? c.title : "no Executive") + " under " + c.winver;
        // Under Windows 1 the five texts come without their mnemonics.
        const std::string amp = std::string(c.winver) == "2" ? "&" : "";
        for (const char* text : {"Run...", "Load...", "End Session", "Format Data Disk...", "Make System Disk..."}) {
            const std::string item = "\"" + amp + text + "\"";
            ASSERT_TRUE(Has(menu, item)) << what << ": " << item << "\n" << menu;
            EXPECT_EQ(Has(menu, item + " grayed"), !c.enabled) << what << ": " << item << "\n" << menu;
        }
        for (const char* text : {"\"&Help...\\tF1\"", "\"&Preferences...\""}) {
            EXPECT_TRUE(Has(menu, text)) << what << "\n" << menu;
            EXPECT_FALSE(Has(menu, std::string(text) + " grayed")) << what << ": never grayed\n" << menu;
        }
    }
}

TEST_F(CensusRun, SpecialCommandsGoToTheExecutive) {
    Cfg("C.CFG", Menu(0));
    struct Case {
        const char* key;
        const char* echo;
    } cases[] = {
        {"E", "\"MS-DOS Executive\" got WM_COMMAND 56"},
        {"F", "\"MS-DOS Executive\" got WM_COMMAND 72"},
        {"M", "\"MS-DOS Executive\" got WM_COMMAND 73"},
    };
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            std::string script = present ? "window add \"MS-DOS Executive\" iconic\n" : "";
            script += std::string("key alt+S\nkey ") + c.key + "\nwait 100\ndump\nkey ESCAPE ESCAPE\nquit\n";
            RunResult r = Run(script, "C.CFG");
            EXPECT_EQ(r.status, 0) << r.out;
            // Sent, not posted: once, and the shell's list has the focus after.
            EXPECT_EQ(LinesWith(r.out, " got ").size(), present ? 1u : 0u) << c.key << "\n" << r.out;
            if (present) {
                EXPECT_TRUE(Has(r.out, std::string(c.echo) + "\n")) << r.out;
                std::vector<std::string> list = Lines(r.out, "Corvane:Child");
                ASSERT_EQ(list.size(), 1u) << r.out;
                EXPECT_TRUE(Has(list[0], " focus")) << list[0];
            }
        }
    }
}

TEST_F(CensusRun, F1OpensHelpExceptWhileAnIcon) {
    Cfg("C.CFG", Menu(0));
    for (bool iconic : {false, true}) {
        // With no Executive at all.
        RunResult r = Run("key F1\nwait 100\ndump\nkey ESCAPE\nquit\n", "C.CFG", iconic ? "QEL_CMDSHOW=2" : "");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(Has(r.out, "class=\"#32770\""), !iconic) << (iconic ? "iconic" : "normal") << "\n" << r.out;
    }
}

}  // namespace
