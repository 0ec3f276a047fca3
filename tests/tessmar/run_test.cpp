// The editor run as a user runs it: the program under the headless backend,
// driven by automation scripts, checked through the window dumps and the
// files it writes; the shell then runs what it saved. Screenshots land in
// the build's shots folder.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>
#include <string>

#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/shell_run.h"

namespace {

using shellrun::LinesWith;
using shellrun::RunResult;

// Fills in only the name, the description and the shortcut key; flags, sub and the rest stay at
// ItemDef's defaults, so a folder item has to be completed by the caller, as kTop does.
ItemDef Prog(const char* name, const char* desc, char key) {
    ItemDef d;
    d.name = name;
    d.description = desc;
    d.key = key;
    return d;
}

// kTop's folder item keeps the address of this object rather than a copy, so it has to live as
// long as the menus that are written from kTop. Namespace scope gives it that.
const FolderDef kTools{"Tools", {Prog("Hammer", "", 'H')}};
const FolderDef kTop{"Main Menu",
                     [] {
                         // The list is made inside a lambda called on the spot because one item
                         // has to be changed after Prog has built it, while kTop itself stays
                         // const.
                         std::vector<ItemDef> v = {Prog("Write", " - words", 'W'), Prog("Calculator", " - figures", 'C'),
                                                   Prog("Tools", " - a folder", 'T'), Prog("Draw", " - pictures", 'D'),
                                                   Prog("Notes", " - jottings", 'N')};
                         // Index 2 is "Tools". The flag and the sub pointer belong together: the
                         // flag makes the item a folder and the pointer says which one. Reordering
                         // the list above means changing this index too.
                         v[2].flags = ITEM_FOLDER;
                         v[2].sub = &kTools;
                         return v;
                     }()};

// Reads in binary, so sizes and comparisons count the exact bytes on disk. A file that cannot be
// opened gives an empty string, the same as an empty file, which is why callers test the result
// for emptiness or for an exact size.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own temp directory, which the programs see as drive C:. A test typically
// writes a menu there with WriteCfg, or lets the editor make one, plays a script through Run, then
// checks the window dump in the run's output and reads the saved file back with Tool.
class TessmarRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be a writable array, since mkdtemp replaces the six X's in place with the name it
        // made.
        char tmpl[] = "/tmp/tessmar_run_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        // The unnamed stream is closed at the end of the statement, so the file is complete on
        // disk before a program starts.
        std::ofstream(dir_ + "/win.ini") << "[intl]\n";
        // The pictures go outside dir_, so they are still there after TearDown has removed it.
        std::system(("mkdir -p '" + std::string(SHOTS_DIR) + "'").c_str());
    }
    // googletest calls this even when SetUp failed with an ASSERT. If mkdtemp failed, dir_ is
    // still empty and the command becomes rm -rf '', which removes nothing.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // QEL_DRIVE_C maps drive C: to dir_, so an argument such as C:\MENU.CFG names the host file
    // dir_/MENU.CFG. Tests that need another environment call shellrun::RunShell themselves.
    RunResult Run(const char* program, const std::string& script, const std::string& args) {
        return shellrun::RunShell(program, dir_, dir_, script, args, "QEL_DRIVE_C='" + dir_ + "'");
    }
    std::string Shot(const std::string& name) const { return std::string(SHOTS_DIR) + "/" + name; }
    // The script's lines that save the menu as C:\NAME with File Save....
    static std::string SaveAs(const std::string& name) {
        // Goes through the menu because Save has no accelerator. The name is typed without an
        // extension and the tests look for NAME.CFG afterwards. The closing wait lets the save
        // finish before the script's next line.
        return "key alt+F DOWN DOWN RETURN\ntype C:\\" + name + "\nkey RETURN\nwait 100\n";
    }
    // Runs the configuration tool through the host's shell and returns what it prints, with stderr
    // merged in so that its complaints show up in a failing test's message. The exit status is
    // dropped, so callers judge by the text; if the tool can't be started the text is empty and
    // their searches fail.
    std::string Tool(const std::string& args) const {
        std::string out;
        FILE* p = popen((std::string("'") + CORVANE_CFG + "' " + args + " 2>&1").c_str(), "r");
        if (!p) return out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
        return out;
    }
    // Host path without a trailing slash; callers add "/NAME" themselves.
    std::string dir_;
};

// Plays the same script once per text size, with three dumps: at the caret, with the Edit menu
// open on a range made by keys, and with it open on a range made by dragging. The ESCAPEs close
// the first Edit menu before the mouse is pressed. The drag picture is taken between move and
// release, while the button is still down.
TEST_F(TessmarRun, ShowsTheCaretARangeAndADragAtEveryTextSize) {
    const struct {
        WORD size;
        const char* name;
    } sizes[] = {{0, "medium"}, {1, "large"}, {2, "small"}};
    for (const auto& s : sizes) {
        // A new definition for each pass, so nothing carries over from the size before. MENU.CFG
        // is written again each time.
        CfgDef def;
        def.top = &kTop;
        def.textSize = s.size;
        // Ends up in the editor's title bar, where the last check of the pass looks for it.
        def.caption = std::string("Text ") + s.name;
        ASSERT_TRUE(WriteCfg(dir_ + "/MENU.CFG", def));
        const std::string pre = Shot(std::string("tessmar-") + s.name);
        const RunResult r = Run(TESSMAR_BIN,
                                "wait 300\n"
                                "key DOWN DOWN\n"
                                "screenshot " + pre + "-caret.png\n"
                                "dump\n"
                                "key shift+DOWN shift+DOWN\n"
                                "screenshot " + pre + "-range.png\n"
                                "key alt+E\n"
                                "dump\n"
                                "key ESCAPE ESCAPE\n"
                                "press @Tessmar:Child 200 2\n"
                                "move @Tessmar:Child 200 60\n"
                                "screenshot " + pre + "-drag.png\n"
                                "release @Tessmar:Child 200 60\n"
                                "key alt+E\n"
                                "dump\n",
                                "C:\\MENU.CFG");
        ASSERT_EQ(r.status, 0) << r.out;
        // The caret stands in the list; the range offers Cut, and Edit Item
        // only for one item.
        const auto carets = LinesWith(r.out, "caret: window=");
        ASSERT_FALSE(carets.empty()) << s.name << "\n" << r.out;
        const auto menus = LinesWith(r.out, "menu: ");
        // An ASSERT, because the lines below index menus[1] and menus[2]. Entry 1 comes from the
        // dump with the Edit menu open on the range, entry 2 from the one after the drag.
        ASSERT_EQ(menus.size(), 3u) << r.out;
        // A disabled entry has the word grayed after its text, as the next check shows for Edit
        // Item. Finding the quote of Copy straight after Cut therefore proves that Cut is enabled.
        // The dump writes the tab as a backslash and a t.
        EXPECT_NE(menus[1].find("\"Cut\\tDel\" \"Copy"), std::string::npos) << menus[1];
        EXPECT_NE(menus[1].find("\"Edit Item...\\t^Enter\" grayed"), std::string::npos) << menus[1];
        EXPECT_NE(menus[2].find("\"Cut\\tDel\" \"Copy"), std::string::npos) << "the drag selected: " << menus[2];
        EXPECT_NE(LinesWith(r.out, "text=\"Tessmar  -  Text ").size(), 0u) << r.out;
    }
}

// In the first folder the script makes two programs and a sub-folder, then selects from the top
// with two shift+DOWNs, so DELETE cuts just the programs. BACK returns to the main menu, where
// DOWN steps past the first folder and shift+DOWN RETURN opens the second for the paste.
TEST_F(TessmarRun, AMenuBuiltFromNothingSavesAndRunsInTheShell) {
    // No file: a new menu. Two folders and a program, their dialogs left as
    // they open; two programs made in the first folder are cut and pasted
    // into the second.
    const RunResult r = Run(TESSMAR_BIN,
                            "wait 200\n"
                            // Each new item's dialog is left with Ok (Enter).
                            "key F3 DOWN RETURN RETURN\n"
                            "key F3 DOWN RETURN RETURN\n"
                            "key F3 RETURN RETURN\n"
                            "key HOME shift+DOWN RETURN\n"
                            "wait 100\n"
                            "key F3 RETURN RETURN F3 RETURN RETURN F3 DOWN RETURN RETURN\n"
                            "key HOME shift+DOWN shift+DOWN DELETE\n"
                            "key BACK\n"
                            "wait 100\n"
                            "key DOWN shift+DOWN RETURN\n"
                            "wait 100\n"
                            "key INSERT\n"
                            "screenshot " + Shot("tessmar-built-pasted.png") + "\n"
                            "key BACK\n"
                            "wait 100\n"
                            + SaveAs("BUILT") + "dump\n",
                            "");
    ASSERT_EQ(r.status, 0) << r.out;
    // #32770 is the window class Windows gives to dialog boxes, message boxes included, so a dump
    // without it has none open.
    EXPECT_TRUE(LinesWith(r.out, "#32770").empty()) << "no dialog or message left open:\n" << r.out;
    const std::string dump = Tool("dump '" + dir_ + "/BUILT.CFG'");
    // Matched as one block, so order and nesting are checked along with the counts. The first
    // folder held three items and lost two, leaving 1; the second held none and gained two, making
    // 2. Names are empty because the dialogs were left unfilled.
    EXPECT_NE(dump.find("Folder \"Main Menu\", 3 items\n"
                        "  [ ] \"\"  (folder)\n"
                        "      Folder \"\", 1 items\n"
                        "        [ ] \"\"  (folder)\n"
                        "            Folder \"\", 0 items\n"
                        "  [ ] \"\"  (folder)\n"
                        "      Folder \"\", 2 items\n"
                        "        [ ] \"\"  (program)\n"
                        "        [ ] \"\"  (program)\n"
                        "  [ ] \"\"  (program)\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(Tool("check '" + dir_ + "/BUILT.CFG'").find("no problems found"), std::string::npos);

    // The shell shows it and opens its second folder.
    const RunResult shell = Run(CORVANE_BIN,
                                "wait 300\n"
                                "dump\n"
                                "click @Corvane:Child 150 47\n"
                                "wait 500\n"
                                "screenshot " + Shot("tessmar-built-in-shell.png") + "\n"
                                "dump\n",
                                "C:\\BUILT.CFG");
    ASSERT_EQ(shell.status, 0) << shell.out;
    // The quote right after the program's name matters: a menu with a caption would show it there
    // after a dash, and this one has none.
    EXPECT_FALSE(LinesWith(shell.out, "class=\"Corvane:Main\" text=\"Corvane\"").empty()) << shell.out;
    EXPECT_TRUE(LinesWith(shell.out, "#32770").empty()) << shell.out;
}

TEST_F(TessmarRun, ANewMenuSavedAtOnceOpensInTheShell) {
    const RunResult r = Run(TESSMAR_BIN,
                            "wait 200\n"
                            + SaveAs("FIRST") + "dump\n",
                            "");
    ASSERT_EQ(r.status, 0) << r.out;
    // Pins the exact length of a new menu's file. If nothing was saved, ReadFile returns an empty
    // string and the size is 0.
    EXPECT_EQ(ReadFile(dir_ + "/FIRST.CFG").size(), 182u) << r.out;
    EXPECT_FALSE(LinesWith(r.out, "class=\"Tessmar:Main\" text=\"Tessmar\" ").empty()) << r.out;
    const RunResult shell = Run(CORVANE_BIN, "wait 300\ndump\n", "C:\\FIRST.CFG");
    ASSERT_EQ(shell.status, 0) << shell.out;
    EXPECT_FALSE(LinesWith(shell.out, "class=\"Corvane:Main\" text=\"Corvane\"").empty()) << shell.out;
    EXPECT_TRUE(LinesWith(shell.out, "#32770").empty()) << "no message from the shell:\n" << shell.out;
}

TEST_F(TessmarRun, StartsOnTheFileItIsGivenAndOnANewMenuWhenThereIsNone) {
    CfgDef def;
    def.top = &kTop;
    def.caption = "Given";
    ASSERT_TRUE(WriteCfg(dir_ + "/GIVEN.CFG", def));
    // The argument has no extension, yet the title checked below is the caption stored in
    // GIVEN.CFG.
    RunResult r = Run(TESSMAR_BIN, "wait 200\ndump\n", "C:\\GIVEN");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(LinesWith(r.out, "text=\"Tessmar  -  Given\"").empty()) << r.out;

    // A name that is no file: said so, then a new menu.
    r = Run(TESSMAR_BIN, "wait 200\ndump\nkey RETURN\nwait 100\ndump\n", "C:\\MISSING");
    ASSERT_EQ(r.status, 0) << r.out;
    // This text comes from the dump made while the message is still up; the script then dismisses
    // it with RETURN and dumps again.
    EXPECT_FALSE(LinesWith(r.out, "text=\"Can't open configuration file.\"").empty()) << r.out;
    EXPECT_FALSE(LinesWith(r.out, "class=\"Tessmar:Main\" text=\"Tessmar\" ").empty()) << r.out;
}

TEST_F(TessmarRun, TheSampleMenusEditorItemStartsThisEditorOnThatMenu) {
    // The item as the shell runs it: the program named, with the menu's
    // name as its parameters.
    const std::string json = Tool("dump --json '" SAMPLE_CFG "'");
    // Picks one string value of the "Menu Editor" item out of the JSON text without a parser. It
    // takes the first such key after the item's name, so it relies on the name being printed
    // before the item's other fields and on the value holding no quote. An absent item or key
    // gives an empty string.
    const auto field = [&](const std::string& key) {
        const std::size_t item = json.find("\"name\": \"Menu Editor\"");
        const std::size_t at = json.find("\"" + key + "\": \"", item);
        if (item == std::string::npos || at == std::string::npos) return std::string();
        // Skips the opening quote, the key, and the quote, colon, space and quote that follow it:
        // 5 characters besides the key. For "program" the value starts 7 + 5 = 12 characters after
        // at.
        const std::size_t from = at + key.size() + 5;
        std::string v = json.substr(from, json.find('"', from) - from);
        std::string out;  // JSON's "\\" is one backslash
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Drops the backslash and keeps the character after it, so Z:\\DIR in the JSON becomes
            // Z:\DIR.
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            out += v[i];
        }
        return out;
    };
    const std::string program = field("program");
    const std::string params = field("parameters");
    ASSERT_FALSE(program.empty()) << json;
    ASSERT_FALSE(params.empty()) << json;
    // The DOS name leads to the editor built here (Z: is the root).
    ASSERT_EQ(program.substr(0, 3), "Z:\\") << program;
    // Cuts off the drive but keeps the backslash behind it, so the result is an absolute path:
    // Z:\DIR\PROG becomes \DIR\PROG here and /DIR/PROG after the loop.
    std::string host = program.substr(2);
    for (char& c : host) c = c == '\\' ? '/' : c;
    char built[PATH_MAX];
    // Resolves links and relative parts so that both paths can be compared as text. It fails if
    // the editor's program file does not exist.
    ASSERT_TRUE(realpath(TESSMAR_BIN, built));
    // Names on the DOS side are upper case; the host's are found without regard to case.
    std::string lowerHost = host, lowerBuilt = built;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : lowerHost) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : lowerBuilt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lowerHost, lowerBuilt);

    // Calls RunShell without the drive setting that Run adds, since the parameters come from the
    // sample menu and not from dir_.
    const RunResult r = shellrun::RunShell(TESSMAR_BIN, dir_, dir_, "wait 200\ndump\n", "'" + params + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(LinesWith(r.out, "text=\"Tessmar  -  Sample Menu\"").empty()) << r.out;
}

TEST_F(TessmarRun, TheTourWritesItsPicturesAndSavesNothing) {
    // The tour run.sh plays without a display, on (a copy of) the sample menu.
    const char* src = std::getenv("QEL_TEST_SOURCE_DIR");
    // Has to stop the test here, because building a std::string from a null pointer is undefined.
    ASSERT_NE(src, nullptr);
    const std::string tour = ReadFile(std::string(src) + "/tessmar/tour.script");
    ASSERT_FALSE(tour.empty());
    const std::string sample = ReadFile(SAMPLE_CFG);
    ASSERT_FALSE(sample.empty());
    // The editor works on a copy, and the original bytes stay in sample for the comparison at the
    // end.
    std::ofstream(dir_ + "/SAMPLE.CFG", std::ios::binary) << sample;
    const RunResult r = Run(TESSMAR_BIN, tour, "C:\\SAMPLE.CFG");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(LinesWith(r.out, "script line").empty()) << r.out;
    std::vector<std::string> shots;
    // The names stand in the order the tour takes the pictures; the comparison of neighbours below
    // depends on it.
    for (const char* png : {"tessmar-tour-1-caret.png", "tessmar-tour-2-range.png", "tessmar-tour-3-edit-menu.png",
                            "tessmar-tour-4-cut.png", "tessmar-tour-5-pasted.png", "tessmar-tour-6-new-item.png",
                            "tessmar-tour-7-item-dialog.png", "tessmar-tour-8-settings.png", "tessmar-tour-9-drag.png",
                            "tessmar-tour-10-close.png"}) {
        shots.push_back(ReadFile(dir_ + "/" + png));
        EXPECT_FALSE(shots.back().empty()) << png << "\n" << r.out;
        // Copied out because TearDown deletes dir_ with everything in it.
        std::system(("cp '" + dir_ + "/" + png + "' '" + Shot(png) + "'").c_str());
    }
    // Compares each picture with the one before it, so it starts at the second: ten pictures make
    // nine comparisons. Index i holds picture i + 1, the number in its file name.
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_NE(shots[i], shots[i - 1]) << "step " << i + 1 << " changed nothing on the screen";
    // A byte for byte comparison: the tour cuts, pastes and opens dialogs, but the file must stay
    // as it was.
    EXPECT_EQ(ReadFile(dir_ + "/SAMPLE.CFG"), sample);
}

// Three runs share one file: the editor fills it in, a second editor shows it again, and the shell
// uses it. Controls are clicked by id, as in @#52, and 1 is the Ok button. In the Edit menu UP
// goes from the top round to the last entry, the settings. END shift+HOME selects the old title so
// that typing replaces it.
TEST_F(TessmarRun, EveryFieldEditedInTheDialogsIsSavedReopensAndShowsInTheShell) {
    // A new menu: a program item and a folder item filled in by their
    // dialogs (help screen and icon too), the settings, saved.
    const RunResult r = Run(TESSMAR_BIN,
                            "wait 200\n"
                            "key F3 RETURN\n"
                            "wait 100\n"
                            "type Notes\nkey TAB\ntype Edit the notes\nkey TAB\ntype n\nkey TAB\ntype secret\n"
                            "key TAB\ntype notes.exe\nkey TAB\ntype -a %f\nkey TAB\ntype c:\\work\n"
                            "key TAB SPACE TAB\ntype *.txt\nkey TAB\ntype Which notes?\n"
                            "click @#52 5 5\n"
                            "wait 100\n"
                            "type First line of the help screen, long enough to be wrapped by the help editor.\n"
                            "key RETURN\n"
                            "type Second line.\n"
                            "screenshot " + Shot("tessmar-dialog-17-help.png") + "\n"
                            "click @#82 5 5\n"
                            "wait 100\n"
                            "key TAB END\n"  // red all the way
                            "click @#51 5 5\n"
                            "wait 100\n"
                            "click @#56 20 20\n"
                            "screenshot " + Shot("tessmar-dialog-18-icon.png") + "\n"
                            "key RETURN\n"
                            "wait 100\n"
                            "screenshot " + Shot("tessmar-dialog-16-program.png") + "\n"
                            "click @#1 5 5\n"
                            "wait 100\n"
                            "key F3 DOWN RETURN\n"
                            "wait 100\n"
                            "type Tools\nkey TAB\ntype Things to work with\nkey TAB\ntype t\nkey TAB TAB\ntype Tool Box\n"
                            "screenshot " + Shot("tessmar-dialog-19-folder.png") + "\n"
                            "click @#1 5 5\n"
                            "wait 100\n"
                            "key alt+E UP RETURN\n"
                            "wait 100\n"
                            "click @#72 5 5\ntype shellpw\nclick @#73 5 5\ntype editpw\n"
                            "click @#67 5 5\ntype Work\nclick @#80 5 5\nkey END shift+HOME\ntype My Menu\n"
                            "screenshot " + Shot("tessmar-dialog-20-settings.png") + "\n"
                            "click @#1 5 5\n"
                            "wait 100\n"
                            "screenshot " + Shot("tessmar-edited.png") + "\n"
                            + SaveAs("ALL") + "dump\n",
                            "");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(LinesWith(r.out, "#32770").empty()) << "no dialog or message left open:\n" << r.out;
    const std::string dump = Tool("dump '" + dir_ + "/ALL.CFG'");
    // Program, directory and file pattern were typed in lower case and come back in upper case,
    // while parameters and prompt keep their case. The capital P in "Password: set" keeps that
    // search from matching the shell's and the editor's password lines, so it stands for the
    // item's own.
    for (const char* want : {"Caption: \"Work\"", "Shell password: set", "Editor password: set",
                             "Folder \"My Menu\", 2 items", "[n] \"Notes\"  (program)", "Description: \"Edit the notes\"",
                             "Program: \"NOTES.EXE\"", "Parameters: \"-a %f\"", "Directory: \"C:\\WORK\"",
                             "Ask for Filename: yes, files \"*.TXT\", prompt \"Which notes?\"", "Password: set",
                             "Icon: colour #ff0000", "..#.....#...........#..#........", "| Second line.",
                             "[t] \"Tools\"  (folder)", "Description: \"Things to work with\"",
                             "Folder \"Tool Box\", 0 items"})
        EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump;
    EXPECT_NE(Tool("check '" + dir_ + "/ALL.CFG'").find("no problems found"), std::string::npos);

    // The editor asks for its password and shows every value again.
    const RunResult again = Run(TESSMAR_BIN,
                                "wait 200\ndump\ntype editpw\nkey RETURN\nwait 200\n"
                                "key N ctrl+RETURN\nwait 100\ndump\nkey ESCAPE\n"
                                "key T ctrl+RETURN\nwait 100\ndump\nkey ESCAPE\n"
                                "key alt+E UP RETURN\nwait 100\ndump\nkey ESCAPE\n",
                                "C:\\ALL.CFG");
    ASSERT_EQ(again.status, 0) << again.out;
    // Passwords appear as one asterisk per character, which ties each to what was typed: secret
    // gives six at id 34, shellpw seven at id 72 and editpw six at id 73.
    for (const char* want :
         {"class=\"static\" text=\"Enter Password:\"", "text=\"Notes\" id=25", "text=\"Edit the notes\" id=32",
          "text=\"n\" id=33", "text=\"******\" id=34", "text=\"NOTES.EXE\" id=68", "text=\"-a %f\" id=37",
          "text=\"C:\\\\WORK\" id=35", "text=\"Ask for Filename\" id=38", "text=\"*.TXT\" id=40",
          "text=\"Which notes?\" id=21", "id=41 rect", "text=\"Tools\" id=25", "text=\"Tool Box\" id=57",
          "text=\"*******\" id=72", "text=\"******\" id=73", "text=\"Work\" id=67", "text=\"My Menu\" id=80"})
        EXPECT_FALSE(LinesWith(again.out, want).empty()) << want << "\n" << again.out;
    // checked=1 is the effect of the SPACE pressed on this box in the first run.
    EXPECT_NE(again.out.find("id=38 rect=(110,263,243,287) style=0x50030003 visible enabled checked=1"),
              std::string::npos)
        << again.out;
    // The bar runs from 0 to 255 and stands at 255, where the END key left it in the first run.
    // The tool's dump gives the same value as the red part of #ff0000.
    EXPECT_NE(again.out.find("id=41 rect=(339,333,430,351) style=0x50030000 visible enabled scroll=(0,255,255)"),
              std::string::npos)
        << again.out;

    // The shell asks for its password, then the item's; the item asks for
    // a file with its prompt in its directory, and its help screen shows.
    std::system(("mkdir -p '" + dir_ + "/work' && echo x > '" + dir_ + "/work/a.txt'").c_str());
    // The key N starts the item, which brings up its password box and then the file box; a.txt was
    // created beforehand so that the box has a file matching *.TXT to list. ctrl+shift+N shows the
    // help screen instead of starting the item.
    const RunResult shell = Run(CORVANE_BIN,
                                "wait 200\ntype shellpw\nkey RETURN\nwait 300\n"
                                "screenshot " + Shot("tessmar-edited-in-shell.png") + "\n"
                                "dump\nkey N\nwait 100\ndump\ntype secret\nkey RETURN\nwait 200\ndump\n"
                                "key ESCAPE\nwait 100\nkey ctrl+shift+N\nwait 200\ndump\nkey RETURN\nwait 100\n",
                                "C:\\ALL.CFG");
    ASSERT_EQ(shell.status, 0) << shell.out;
    for (const char* want : {"class=\"Corvane:Main\" text=\"Corvane  -  Work\"", "class=\"#32770\" text=\"Notes\"",
                             "text=\"Which notes?\" id=21", "text=\"*.TXT\" id=23", "\"A.TXT\"", "text=\"C:\\\\WORK\"",
                             "\"Second line.\"]"})
        EXPECT_FALSE(LinesWith(shell.out, want).empty()) << want << "\n" << shell.out;
}

// Saves the menu over the file it was opened from. That file exists already, and the script sends
// one more RETURN after the name than the SaveAs helper does.
TEST_F(TessmarRun, UnderWindows1TheSettingsOfferThePopUpWindowAndItsSize) {
    CfgDef def;
    def.top = &kTop;
    ASSERT_TRUE(WriteCfg(dir_ + "/MENU.CFG", def));
    // Calls RunShell directly because QEL_WINVER has to be set next to the drive.
    const RunResult r = shellrun::RunShell(
        TESSMAR_BIN, dir_, dir_,
        "wait 200\n"
        "key alt+E UP RETURN\n"
        "wait 100\n"
        "click @#61 5 5\n"
        "screenshot " + Shot("tessmar-dialog-20-windows1.png") + "\n"
        "dump\n"
        "click @#62 5 5\n"
        "wait 100\n"
        "screenshot " + Shot("tessmar-dialog-23-size.png") + "\n"
        "dump\n"
        "key RETURN\n"
        "wait 100\n"
        "click @#1 5 5\n"
        "wait 100\n"
        "key alt+F DOWN DOWN RETURN\n"
        "type C:\\MENU\n"
        "key RETURN\nkey RETURN\n"
        "wait 100\n",
        "C:\\MENU.CFG", "QEL_DRIVE_C='" + dir_ + "' QEL_WINVER=1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("text=\"Pop-up\" id=61"), std::string::npos) << r.out;
    EXPECT_FALSE(LinesWith(r.out, "text=\"Initial Zoom\" id=63").empty()) << r.out;
    // The rectangle is given as left, top, right, bottom, so it is 440 - 40 = 400 wide and 340 -
    // 40 = 300 high, the size the tool reports below.
    EXPECT_NE(r.out.find("class=\"#32770\" text=\"Corvane Pop-up Size\" rect=(40,40,440,340)"), std::string::npos)
        << "at the file's rectangle:\n" << r.out;
    const std::string dump = Tool("dump '" + dir_ + "/MENU.CFG'");
    // Shows that the save took place: the definition written at the start never sets popup, so the
    // flag comes from the click on control 61.
    EXPECT_NE(dump.find("Flags: dateTime showIcons popup"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Pop-up window: x 40, y 40, 400 x 300"), std::string::npos) << dump;
}

}  // namespace
