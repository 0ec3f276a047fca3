// The help table and the item information dialog in the real shell, driven
// by automation scripts: scroll positions, line cutting, focus, and that
// nothing in them can be selected. Screenshots land in the shots folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/shell_run.h"

namespace {

// Runs the shell's own program with a script of keys, clicks, dumps and screenshots, then judges
// it by the printed dumps and the image files. SetUp writes HELP.CFG into a new directory, Run
// starts the shell on it, and small parsers pick window lines, scroll values and list items out of
// the output. Each dump adds one line for a window that is open at that point, so the tests count
// lines to tell when a dialog opened and closed. They check the exit status before they read
// anything else.
ItemDef Prog(const char* name, char key, const std::string& help) {
    ItemDef d;
    d.name = name;
    d.description = " - with help";
    d.key = key;
    d.help = help;
    return d;
}

std::string NumberedLines(int n) {
    std::string s;
    // The break goes before each line but the first, so n lines have n - 1 breaks and the text
    // does not end in one.
    for (int i = 0; i < n; ++i) s += (i ? "\r\n" : "") + std::string("Line ") + std::to_string(i + 1);
    return s;
}

const FolderDef kInside{"Inside", {Prog("Hidden", 'H', "")}};
const FolderDef kTop{"Help Menu", [] {
                         std::vector<ItemDef> v;
                         // Sixty letters without a blank give the cutter no place to wrap, so the
                         // text has to be cut inside the word, into 51 and 9.
                         v.push_back(Prog("Sixty", 'S', std::string(60, 'W')));
                         v.push_back(Prog("Seven", '7', NumberedLines(7)));
                         v.push_back(Prog("Eight", '8', NumberedLines(8)));
                         v.push_back(Prog("Twenty", 'T', NumberedLines(20)));
                         v.push_back(Prog("Empty", 'E', ""));
                         // Soft breaks as a multi-line edit leaves them, and an indented line.
                         v.push_back(Prog("Wrapped", 'W', "Soft\r\r\nbreaks\r\n    indented"));
                         ItemDef f = Prog("Locked", 'L', "A folder behind a password.");
                         f.flags = ITEM_FOLDER;
                         f.password = "Key";
                         f.sub = &kInside;
                         v.push_back(f);
                         return v;
                     }()};

using shellrun::RunResult;

class HelpDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corvane_help_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/win.ini") << "[windows]\n";
        // The result is not checked, because the call also fails when the folder is there from an
        // earlier run. The folder lies outside dir_, so TearDown leaves the screenshots in it.
        mkdir(SHOTS_DIR, 0777);
        CfgDef d;
        d.flags = GS_SHOWICONS;  // no clock: screenshots compare equal whatever the time
        d.caption = "Help";
        d.top = &kTop;
        ASSERT_TRUE(WriteCfg(dir_ + "/HELP.CFG", d));
    }
    void TearDown() override {
        // After a failure the directory stays, with the configuration and the images written
        // there.
        if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Each call starts the shell anew on the HELP.CFG then in dir_, so a test may replace that
    // file before it calls Run, and nothing carries over from one run to the next.
    RunResult Run(const std::string& script) {
        return shellrun::RunShell(CORVANE_BIN, dir_, dir_, script, "HELP.CFG");
    }

    static std::string Shot(const std::string& name) { return std::string(SHOTS_DIR) + "/" + name; }

    std::string dir_;
};

std::vector<std::string> Lines(const std::string& out, const std::string& what) {
    return shellrun::LinesWith(out, what);
}
bool Has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// The numbers of "name=(a,b,c)" in a dump line; empty when it is not there.
std::vector<int> Triple(const std::string& line, const std::string& name) {
    // The leading blank keeps "scroll" from matching inside "vscroll=(".
    const std::size_t at = line.find(" " + name + "=(");
    if (at == std::string::npos) return {};
    // The 3 stands for the blank, the equals sign and the bracket around the name: "
    // scroll=(0,4,2)" is read from the 0 on, and gives 0, 4, 2.
    std::istringstream in(line.substr(at + name.size() + 3));
    int a = 0, b = 0, c = 0;
    char comma1 = 0, comma2 = 0;
    in >> a >> comma1 >> b >> comma2 >> c;
    if (!in || comma1 != ',' || comma2 != ',') return {};
    return {a, b, c};
}

// The thumb positions of the help table's scroll bar, one per dump.
std::vector<int> Thumbs(const std::string& out) {
    std::vector<int> v;
    for (const std::string& l : Lines(out, "class=\"scrollbar\" text=\"\" id=22")) {
        const std::vector<int> t = Triple(l, "scroll");
        // The range must be 0 to 4, the five first rows 306, 309, 312, 315 and 318. Anything else
        // becomes -1, which no step expects, so the list keeps one entry per dump and the failing
        // step can be named.
        v.push_back(t.size() == 3 && t[0] == 0 && t[1] == 4 ? t[2] : -1);
    }
    return v;
}

std::string ReadFile(const std::string& path) {
    // The whole file as bytes, without line end conversion; a file that cannot be opened gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- The help table -------------------------------------------------------------------

TEST_F(HelpDialogs, TableScrollsByKeysAndScrollBar) {
    // Each step is followed by a dump; the thumb shows (wFirstRow - 306) / 3.
    struct Step {
        const char* lines;
        // The position after all commands of the step, counted from where the step before it
        // ended.
        int thumb;
    } steps[] = {
        {"key F1\n", 0},                          // rows 306, 309, 312
        {"key UP\n", 0},                          // at the top
        {"key DOWN\nkey DOWN\n", 2},
        {"key NEXT\n", 4},                        // two rows, held at the bottom
        {"key DOWN\n", 4},
        {"key PRIOR\n", 2},
        {"key HOME\n", 0},
        {"key END\n", 4},                         // rows 318, 321 and the note
        {"click @#22 7 5\n", 3},                  // the up arrow
        {"click @#22 7 30\n", 1},                 // the trough above the thumb: a page
        {"click @#22 7 228\nclick @#22 7 228\n", 3},  // the down arrow twice
        {"click @#22 7 40\n", 1},
        {"press @#22 7 69\nmove @#22 7 215\nrelease @#22 7 215\n", 4},  // the thumb dragged
    };
    std::string script = "wait 300\n";
    // All steps act on the same open table, so they can't be reordered alone. Page Up, for
    // instance, expects 2 because the table stood at 4 and a page is two rows.
    for (const Step& s : steps) script += std::string(s.lines) + "dump\n";
    // The dump after Escape must add no scroll bar line, so the number of lines found equals the
    // number of steps, although there is one dump more.
    script += "key ESCAPE\ndump\nquit\n";
    RunResult r = Run(script);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<int> thumbs = Thumbs(r.out);
    ASSERT_EQ(thumbs.size(), std::size(steps)) << r.out;
    for (std::size_t i = 0; i < thumbs.size(); ++i)
        EXPECT_EQ(thumbs[i], steps[i].thumb) << "step " << i << ": " << steps[i].lines;
    // The scroll bar has the focus, and Escape closes the table.
    EXPECT_TRUE(Has(Lines(r.out, "id=22")[0], " focus"));
    EXPECT_EQ(Lines(r.out, "id=22").size(), thumbs.size()) << "closed by Escape";
}

TEST_F(HelpDialogs, TableShowsItsRowsAndTheNote) {
    const std::string top = Shot("help_table_top.png"), bottom = Shot("help_table_bottom.png"),
                      still = dir_ + "/still.png", menu = Shot("help_table_menu.png");
    // Three dumps: after Enter, with the table opened from the menu, and after the click on Ok.
    // Only the middle one may show a dialog, hence the count of one below.
    RunResult r = Run("wait 300\nkey F1\nscreenshot " + top + "\nkey END\nscreenshot " + bottom +
                      "\nkey DOWN\nscreenshot " + still + "\nkey RETURN\ndump\n"
                      // The File menu's Help... opens the same table.
                      "key alt+F\nkey H\nscreenshot " + menu + "\ndump\nclick @#1 5 5\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both images' bytes when it fails.
    EXPECT_TRUE(ReadFile(top) != ReadFile(bottom));
    EXPECT_TRUE(ReadFile(bottom) == ReadFile(still)) << "Line Down at the bottom changes nothing";
    EXPECT_TRUE(ReadFile(top) == ReadFile(menu)) << "the menu command opens the table at its top";
    std::vector<std::string> dialogs = Lines(r.out, "class=\"#32770\"");
    EXPECT_EQ(dialogs.size(), 1u) << "Enter closed the first, the Ok button the second:\n" << r.out;
}

// ---- Item information -------------------------------------------------------------------

std::string ItemsOf(const std::string& out) {
    std::vector<std::string> lists = Lines(out, "class=\"listbox\" text=\"\" id=23");
    if (lists.empty()) return "";
    // The last list dumped counts, so dumps made after the dialog closed do no harm.
    const std::string& l = lists.back();
    // The end is searched from the back, so a "]" within an item's text does not cut the list
    // short. The 7 below is the length of "items=[", and the quotes around the items stay in the
    // result.
    const std::size_t a = l.find("items=["), b = l.rfind("] cursel");
    return a == std::string::npos || b == std::string::npos || b < a + 7 ? "" : l.substr(a + 7, b - a - 7);
}

TEST_F(HelpDialogs, InformationLinesAndFocus) {
    struct Case {
        const char* key;
        const char* caption;
        std::string items;  // as the dump lists them
        bool listFocus;     // else the Ok button has it
    } cases[] = {
        {"S", "Sixty", "\"" + std::string(51, 'W') + "\",\"WWWWWWWWW\"", false},
        {"E", "Empty", "\"There is no more information for this item.\"", false},
        {"7", "Seven", "\"Line 1\",\"Line 2\",\"Line 3\",\"Line 4\",\"Line 5\",\"Line 6\",\"Line 7\"", false},
        {"W", "Wrapped", "\"Soft\",\"breaks\",\"    indented\"", false},
        {"T", "Twenty", "", true},
    };
    for (const Case& c : cases) {
        // A new shell for each case. The second dump follows Enter, so one dialog line in all
        // means that it opened and was then closed.
        RunResult r = Run(std::string("wait 300\nkey ctrl+shift+") + c.key + "\ndump\nkey RETURN\ndump\nquit\n");
        ASSERT_EQ(r.status, 0) << c.key << "\n" << r.out;
        std::vector<std::string> dlg = Lines(r.out, "class=\"#32770\"");
        ASSERT_EQ(dlg.size(), 1u) << c.key << ": opened, then closed by Enter\n" << r.out;
        EXPECT_TRUE(Has(dlg[0], std::string("text=\"") + c.caption + "\"")) << dlg[0];
        // "Twenty" leaves its items empty and so skips this check; its last line is looked for in
        // the scrolling test.
        if (!c.items.empty()) {
            EXPECT_EQ(ItemsOf(r.out), c.items) << c.key;
        }
        // The first match comes from the dump made while the dialog was open.
        const std::string list = Lines(r.out, "class=\"listbox\" text=\"\" id=23")[0];
        const std::string ok = Lines(r.out, "class=\"button\" text=\"Ok\"")[0];
        EXPECT_EQ(Has(list, " focus"), c.listFocus) << c.key << "\n" << list;
        EXPECT_EQ(Has(ok, " focus"), !c.listFocus) << c.key << "\n" << ok;
        EXPECT_EQ(Has(list, "vscroll="), c.listFocus) << "a scroll bar only for a long text: " << list;
        EXPECT_TRUE(Has(list, "cursel=-1"));
    }
}

TEST_F(HelpDialogs, LongInformationScrollsAndSelectsNothing) {
    const std::string shot = Shot("help_info_scrolled.png");
    // Five dumps see the open list: at the start, after two Downs, after End, after Home and
    // Right, and after the clicks and the typed letter. The sixth follows Escape and must not find
    // it.
    RunResult r = Run("wait 300\nkey ctrl+shift+T\ndump\nkey DOWN\nkey DOWN\ndump\nkey END\ndump\n"
                      "key HOME\nkey RIGHT\ndump\nclick @#23 20 30\ndblclick @#23 20 30\ntype x\ndump\n"
                      "key NEXT\nscreenshot " + shot + "\nkey ESCAPE\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lists = Lines(r.out, "class=\"listbox\" text=\"\" id=23");
    ASSERT_EQ(lists.size(), 5u) << "Escape closed the dialog:\n" << r.out;
    std::vector<int> pos, max;
    for (const std::string& l : lists) {
        // The three numbers are the lowest position, the highest and the current one.
        const std::vector<int> t = Triple(l, "vscroll");
        ASSERT_EQ(t.size(), 3u) << l;
        EXPECT_EQ(t[0], 0);
        max.push_back(t[1]);
        pos.push_back(t[2]);
        EXPECT_TRUE(Has(l, "cursel=-1")) << "nothing selected: " << l;
        EXPECT_TRUE(Has(l, " focus")) << l;
    }
    // With a smaller range the two Downs would stop at the end, and the 2 expected next would
    // prove nothing.
    ASSERT_GT(max[0], 2);
    // Right moves down a line like Down, so Home and Right give 1. The clicks and the letter must
    // leave it there.
    EXPECT_EQ(pos, (std::vector<int>{0, 2, max[0], 1, 1}));
    EXPECT_TRUE(Has(ItemsOf(r.out), "\"Line 20\""));
}

TEST_F(HelpDialogs, EightLinesTakeTheFocusOnlyWhenTheyScroll) {
    // The list shows more than eight lines: eight cannot scroll, so the
    // focus the list was given goes on to the "Ok" button.
    RunResult r = Run("wait 300\nkey ctrl+shift+8\ndump\nkey RETURN\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lists = Lines(r.out, "class=\"listbox\" text=\"\" id=23");
    ASSERT_EQ(lists.size(), 1u) << r.out;
    EXPECT_TRUE(Has(ItemsOf(r.out), "\"Line 8\""));
    EXPECT_FALSE(Has(lists[0], " focus")) << lists[0];
    EXPECT_TRUE(Has(Lines(r.out, "class=\"button\" text=\"Ok\"")[0], " focus"));
}

TEST_F(HelpDialogs, InformationNeedsNoPasswordAndLeavesTheFolder) {
    const std::string shot = Shot("help_info_folder.png");
    // Dumps before the dialog, with it open, and after its Ok button. The list's first and third
    // lines are compared whole, so a change in anything they print counts as a difference.
    RunResult r = Run("wait 300\ndump\nkey ctrl+shift+L\nscreenshot " + shot + "\ndump\nclick @#1 5 5\n"
                      "wait 100\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(Has(r.out, "Enter Password:")) << r.out;
    // The last dump has no list box any more, so this reads the one made while the dialog was
    // open.
    EXPECT_EQ(ItemsOf(r.out), "\"A folder behind a password.\"");
    std::vector<std::string> list = Lines(r.out, "class=\"Corvane:Child\"");
    ASSERT_EQ(list.size(), 3u) << r.out;
    EXPECT_EQ(list[0], list[2]) << "the folder did not open";
    EXPECT_TRUE(Has(Lines(r.out, "class=\"Corvane:Main\"").back(), " enabled")) << "the owner is back";
}

// ---- A folder that cannot open ----------------------------------------------------------

TEST_F(HelpDialogs, FolderThatCannotOpenIsShownPlainAgain) {
    // A folder item that leads back to the top folder: refused as it opens.
    const FolderDef loop{"Loop", {Prog("Alpha", 'A', ""), [] {
                                      ItemDef f = Prog("Circle", 'C', "");
                                      f.flags = ITEM_FOLDER;
                                      // A real folder makes the writer store a valid position,
                                      // which is then overwritten in the bytes below.
                                      f.sub = &kInside;
                                      return f;
                                  }()}};
    CfgDef d;
    d.flags = GS_SHOWICONS;
    d.top = &loop;
    std::vector<unsigned char> bytes = BuildCfg(d);
    CFGGLOBALS g;
    // The global header stands at the start of the file and holds the top folder's position.
    // Copying it out avoids reading the byte buffer through a pointer of another type.
    std::memcpy(&g, bytes.data(), sizeof g);
    // Top folder, then its item array, then one whole MenuItem to step over "Alpha", then the
    // field within "Circle". Another item put before "Circle" would need one more
    // sizeof(MenuItem).
    const std::size_t at = g.dwTopDir + offsetof(MenuData, items) + sizeof(MenuItem) + offsetof(MenuItem, dwSubDirPos);
    ASSERT_LE(at + 4, bytes.size());
    // "Circle" now names the top folder itself as its subfolder.
    std::memcpy(bytes.data() + at, &g.dwTopDir, 4);
    // Replaces the file SetUp wrote. The stream is a temporary, closed at the end of this
    // statement, so the file is complete before the shell starts.
    std::ofstream(dir_ + "/HELP.CFG", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
    const std::string before = dir_ + "/before.png", after = dir_ + "/after.png";
    // The first dump is made while the message is up, the second after Enter has closed it. Both
    // screenshots are taken without the message, so they can be compared byte for byte.
    RunResult r = Run("wait 300\nscreenshot " + before + "\nkey C\ndump\nkey RETURN\nwait 100\nscreenshot " +
                      after + "\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "Invalid configuration file.")) << r.out;
    std::vector<std::string> list = Lines(r.out, "class=\"Corvane:Child\"");
    ASSERT_EQ(list.size(), 2u) << r.out;
    // Cuts out the text from "rect=" up to " style", so only the window's place is compared and
    // not the rest of the line.
    auto rect = [](const std::string& l) { return l.substr(l.find("rect="), l.find(" style") - l.find("rect=")); };
    EXPECT_EQ(rect(list[0]), rect(list[1])) << "the top folder stays";
    EXPECT_TRUE(ReadFile(before) == ReadFile(after)) << "the row is no longer inverted";
}

}  // namespace
