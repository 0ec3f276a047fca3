// corvane-cfg run as its users run it: a program with files in and out.
// Menus made by the store's own builders are compared byte for byte with
// what the tool writes and reads back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/store/store_fixture.h"

using Json = nlohmann::ordered_json;

namespace {

// A status of -1 means that the shell itself did not exit normally. A tool ended by a signal still
// gives a shell status, 128 plus the signal's number, so neither case can pass for the 0, 1 or 2
// that the tests expect.
struct RunResult {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error. ExpectRoundTrip therefore
// asserts both exit codes before it compares contents, as two absent files would compare equal.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode and the explicit length carry zero bytes and line ends through unchanged, which the
// patched menu images need. An existing file is cut to the new length; a failed write is not
// reported here.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    // Inside single quotes the shell treats no character as special but the quote itself, so a
    // quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string SourceDir() {
    // Without the variable the source tree is taken as two levels above the working directory, so
    // the tests must then be started from a directory at that depth.
    const char* s = std::getenv("QEL_TEST_SOURCE_DIR");
    return s ? s : "../..";
}

class CfgTool : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Start(TRUE);
    }

    // The host path of a name in the test's directory. The same directory serves the store as
    // drive C, which is why a file saved as C:\NEW.CFG is read back through Path("NEW.CFG").
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The tool with these arguments (each quoted), and env assignments first.
    RunResult Run(const std::vector<std::string>& args, const std::string& env = "") {
        // env goes in unquoted, because the shell must see NAME=value words before the program to
        // take them as assignments for this one command. Whoever passes env has to quote the
        // values, as ImportDesktop::Env does.
        std::string cmd = env + " " + Quote(CORVANE_CFG);
        for (const auto& a : args) cmd += " " + Quote(a);
        // The streams go to two separate files in the test's directory, so that a test can tell a
        // report on the output from a message on the errors. Both files are removed again before
        // the result is returned.
        cmd += " >" + Quote(Path(".out")) + " 2>" + Quote(Path(".err"));
        RunResult r;
        int rc = std::system(cmd.c_str());
        // std::system answers a wait status, not an exit code: an exit with 1 is not the number 1
        // until WEXITSTATUS has taken it out.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = ReadFile(Path(".out"));
        r.err = ReadFile(Path(".err"));
        std::remove(Path(".out").c_str());
        std::remove(Path(".err").c_str());
        return r;
    }

    // build JSON text into name; the result of the run.
    RunResult Build(const Json& j, const std::string& name) {
        // dump throws on text that is not valid UTF-8, so strings put into j must be UTF-8 even
        // where a test aims at a single code page byte.
        WriteFile(Path("menu.json"), j.dump(1));
        RunResult r = Run({"build", Path("menu.json"), "-o", Path(name)});
        std::remove(Path("menu.json").c_str());
        return r;
    }

    // dump --json of a file, then build of that dump: the bytes must agree.
    void ExpectRoundTrip(const std::string& name) {
        RunResult d = Run({"dump", "--json", Path(name)});
        // ASSERT_ returns from this method alone. The calling test goes on with its next line
        // after a failed round trip, though the test still counts as failed.
        ASSERT_EQ(d.status, 0) << d.err;
        WriteFile(Path("rt.json"), d.out);
        RunResult b = Run({"build", Path("rt.json"), "-o", Path("rt.cfg")});
        ASSERT_EQ(b.status, 0) << b.err;
        // Whole files are compared, so offsets, padding and reserved bytes must survive as well as
        // the visible fields. A difference prints the dump, which is the sole link between the two
        // files.
        EXPECT_EQ(ReadFile(Path("rt.cfg")), ReadFile(Path(name))) << "dump:\n" << d.out;
        std::remove(Path("rt.json").c_str());
        std::remove(Path("rt.cfg").c_str());
    }

    // Answers a null value when the dump fails. The status is checked with EXPECT_ because ASSERT_
    // needs a function that returns nothing.
    Json DumpJson(const std::string& name) {
        RunResult d = Run({"dump", "--json", Path(name)});
        EXPECT_EQ(d.status, 0) << d.err;
        return d.status == 0 ? Json::parse(d.out) : Json();
    }

    // Every folder of the menu packed, as the editor leaves them after an
    // edit in each.
    static void PackAll(HANDLE hDir) {
        // The handles of the subfolders are copied out while the block is locked, and the lock is
        // given up before the recursion. So this function holds no lock on a folder while
        // PackStringSpace works on it or on one below it.
        auto* d = reinterpret_cast<DirRec*>(GlobalLock(hDir));
        WORD n = d->wItemCount;
        std::vector<HANDLE> subs;
        for (WORD i = 0; i < n; ++i)
            if (d->entries[i].hSubDir) subs.push_back(d->entries[i].hSubDir);
        GlobalUnlock(hDir);
        for (HANDLE h : subs) PackAll(h);
        // A folder without items is left as it is. The subfolders have been packed by now, so the
        // work runs from the deepest folders up to hDir.
        if (n) {
            ASSERT_TRUE(PackStringSpace(hDir));
        }
    }
};

// ---- Round trips -----------------------------------------------------------------------

TEST_F(CfgTool, RoundTripsFilesTheStoreWrites) {
    // The store's sample menu as its builders leave it: strings appended and
    // never packed, reserved bytes in the settings, passwords, icons, three
    // levels. Then the same packed, a part packed, a new menu saved at once,
    // and one with damage the store mends on reading.
    BuildSampleMenu();
    // The unpacked state has to be saved first, since PackAll changes the menu in memory and there
    // is no way back from it but to build the menu anew, as is done for MIXED.CFG.
    ASSERT_TRUE(SaveAs("C:\\UNPACKED.CFG"));
    PackAll(hRootDir);
    ASSERT_TRUE(SaveAs("C:\\PACKED.CFG"));
    StoreShutdown();
    BuildSampleMenu();
    // The top folder alone is packed here; the folders below keep their strings as the builders
    // appended them. One file thus mixes both kinds of string space.
    ASSERT_TRUE(PackStringSpace(hRootDir));
    ASSERT_TRUE(SaveAs("C:\\MIXED.CFG"));
    StoreShutdown();
    ASSERT_TRUE(NewConfig());
    ASSERT_TRUE(SaveAs("C:\\NEW.CFG"));
    StoreShutdown();
    // This pins the exact size of a new menu's file. A change to what a new menu holds would show
    // here, even where dump and build still agree with each other in the round trip.
    EXPECT_EQ(ReadFile(Path("NEW.CFG")).size(), 182u);

    for (const char* name : {"UNPACKED.CFG", "PACKED.CFG", "MIXED.CFG", "NEW.CFG"}) {
        SCOPED_TRACE(name);
        ExpectRoundTrip(name);
    }
    // A packed menu needs no stored layout; the unpacked one keeps it.
    EXPECT_EQ(DumpJson("PACKED.CFG").dump().find("\"layout\""), std::string::npos);
    EXPECT_NE(DumpJson("UNPACKED.CFG").dump().find("\"layout\""), std::string::npos);
}

TEST_F(CfgTool, RoundTripsWhatTheStoreWritesAfterReadingADamagedFile) {
    BuildSampleMenu();
    PackAll(hRootDir);
    ASSERT_TRUE(SaveAs("C:\\GOOD.CFG"));
    StoreShutdown();
    std::string bytes = ReadFile(Path("GOOD.CFG"));
    CFGGLOBALS g;
    // The file begins with the CFGGLOBALS record, and its dwTopDir is the file position of the top
    // folder's block. That block is a header of MENUDATA_HEADER bytes followed by the items, which
    // gives the position of the first one.
    std::memcpy(&g, bytes.data(), sizeof g);
    // An item's description offset beyond its string space: the store
    // reads it as none and writes the 0 back.
    std::size_t item0 = g.dwTopDir + MENUDATA_HEADER;
    WORD off = 0xFFF0;
    std::memcpy(&bytes[item0 + offsetof(MenuItem, wDescription)], &off, 2);
    WriteFile(Path("DAMAGED.CFG"), bytes);
    ASSERT_EQ(OpenConfig("C:\\DAMAGED.CFG"), 0);
    ASSERT_TRUE(LoadConfig());
    // The range is inclusive: items 0 to 2 are loaded with what lies below them, just as the seed
    // test passes n - 1 for n items. The menu is then saved from memory under a new name.
    ASSERT_TRUE(LoadAllData(hRootDir, 0, 2));
    ASSERT_TRUE(SaveAs("C:\\RESAVED.CFG"));
    StoreShutdown();
    ExpectRoundTrip("RESAVED.CFG");
}

TEST_F(CfgTool, RoundTripsWhatTheStoreWritesFromEachFuzzSeed) {
    // Whatever the store can read of a seed (damaged ones too), saved by
    // the store, goes through dump and build unchanged. QEL_ROUNDTRIP_DIR
    // names another directory of inputs, such as a fuzzer's corpus.
    const char* other = std::getenv("QEL_ROUNDTRIP_DIR");
    const std::string dir = other ? other : SourceDir() + "/tests/store/fuzz/corpus";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    // Counts the seeds that got as far as a round trip. Without the check after the loop, a
    // directory whose files the store refuses one and all would pass with nothing compared.
    int saved = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WriteFile(Path("IN.CFG"), ReadFile(dir + "/" + name));
        BOOL ok = OpenConfigFile("C:\\IN.CFG");
        WORD n = 0;
        // The item count is read from the top folder's block under a lock, and just when the open
        // succeeded and left a top folder behind; otherwise n stays 0.
        if (ok && hRootDir) {
            auto* p = reinterpret_cast<DirRec*>(GlobalLock(hRootDir));
            n = p->wItemCount;
            GlobalUnlock(hRootDir);
        }
        // The last index is inclusive, so three items give the range 0 to 2. The && chain stops at
        // the first step that fails, so a menu that did not load in full is not saved.
        ok = ok && LoadAllData(hRootDir, 0, static_cast<WORD>(n - 1)) && SaveAs("C:\\OUT.CFG");
        // This runs for refused seeds too, before the continue, so that neither the store's state
        // nor what messages_ gathered from a damaged seed reaches the next one.
        StoreShutdown();
        messages_.clear();
        if (!ok) continue;
        ++saved;
        ExpectRoundTrip("OUT.CFG");
    }
    EXPECT_GT(saved, 0);
    std::remove(Path("IN.CFG").c_str());
    std::remove(Path("OUT.CFG").c_str());
}

// The JSON of a menu with every field, and the same menu made by the store's
// builders the way the editor's dialogs make it.
Json FullMenu() {
    return Json::parse(R"({
      "settings": {"caption": "Caf\u00e9 \u20ac", "dateTime": false, "showIcons": true, "screenSaver": true,
                   "autoZoom": true, "initialZoom": false, "popup": true,
                   "popupWindow": {"x": -5, "y": 7, "width": 300, "height": 200}, "textSize": "small",
                   "shellPassword": "open", "editorPassword": "edit"},
      "menu": {"title": "Top", "items": [
        {"kind": "program", "name": "Write", "key": "w", "description": "Letters",
         "program": "c:\\apps\\write.exe", "parameters": "/p %f", "directory": "c:\\docs",
         "askForFilename": true, "prompt": "Which letter?", "files": "*.wri",
         "help": "Line one\r\nLine two", "password": "secret"},
        {"kind": "folder", "name": "Games", "key": "G",
         "folder": {"title": "Games Folder", "items": [
           {"kind": "program", "name": "Chess", "program": "CHESS.EXE"},
           {"kind": "folder", "name": "Empty", "folder": {"title": "Nothing here", "items": []}}]}}]}
    })");
}

void BuildFullMenuInStore() {
    ASSERT_TRUE(NewConfig());
    // The same caption in code page 1252, where the e with acute accent is byte E9 and the euro
    // sign is byte 80. The JSON names these characters by their Unicode numbers, so the comparison
    // also covers the conversion.
    lstrcpy(CfgGlobals.szCaption, "Caf\xE9 \x80");
    // The flags left out matter as much as those set: dateTime and initialZoom are false in the
    // JSON, and their bits must be missing here for the bytes to agree.
    CfgGlobals.dwFlags = GS_SHOWICONS | GS_SCREENSAVER | GS_AUTOZOOM | GS_POPUP;
    CfgGlobals.xPopup = -5;
    CfgGlobals.yPopup = 7;
    CfgGlobals.cxPopup = 300;
    CfgGlobals.cyPopup = 200;
    CfgGlobals.wTextSize = 2;
    StorePassword("open", CfgGlobals.abShellPassword);
    StorePassword("edit", CfgGlobals.abEditorPassword);
    // The top folder's title as the settings dialog changes it.
    {
        // AddString is called before the locks are taken, and gives the string's offset in the
        // folder's string space. That offset is all that wTitle holds; the locks cover just the
        // write of that one field.
        WORD t = AddString(hRootDir, "Top");
        auto* d = reinterpret_cast<DirRec*>(GlobalLock(hRootDir));
        auto* m = reinterpret_cast<MenuData*>(GlobalLock(d->hMenuData));
        m->wTitle = t;
        GlobalUnlock(d->hMenuData);
        GlobalUnlock(hRootDir);
    }
    WantedItem write;
    write.flags = ITEM_PROGRAM | ITEM_ASKFILE;
    write.name = "Write";
    write.key = 'w';
    write.description = "Letters";
    write.program = "C:\\APPS\\WRITE.EXE";
    write.params = "/p %f";
    write.directory = "C:\\DOCS";
    write.prompt = "Which letter?";
    write.files = "*.WRI";
    write.help = "Line one\r\nLine two";
    write.password = "secret";
    AddItem(hRootDir, 0, write);
    WantedItem games;
    games.flags = ITEM_FOLDER;
    games.name = "Games";
    games.key = 'G';
    // AddItem hands back the new folder's block through the last argument, and hGames is then the
    // parent for Chess and Empty. For Empty no handle is asked, as nothing goes into it.
    HANDLE hGames = 0;
    AddItem(hRootDir, 1, games, "Games Folder", &hGames);
    WantedItem chess;
    chess.name = "Chess";
    chess.program = "CHESS.EXE";
    AddItem(hGames, 0, chess);
    WantedItem empty;
    empty.flags = ITEM_FOLDER;
    empty.name = "Empty";
    AddItem(hGames, 1, empty, "Nothing here");
    // The tool writes packed string spaces, so the store's menu must be packed before the two
    // files can agree byte for byte. The folder Empty is not packed, in line with PackAll, which
    // passes over folders without items.
    ASSERT_TRUE(PackStringSpace(hGames));
    ASSERT_TRUE(PackStringSpace(hRootDir));
}

TEST_F(CfgTool, BuildWritesWhatTheEditorWouldSave) {
    BuildFullMenuInStore();
    ASSERT_TRUE(SaveAs("C:\\EDITOR.CFG"));
    StoreShutdown();
    RunResult r = Build(FullMenu(), "tool.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    // The two files come by separate ways: one from the store's builders called in this process,
    // the other from the JSON read by the tool. Equal bytes show that both ways lay out the
    // records and strings alike.
    EXPECT_EQ(ReadFile(Path("tool.cfg")), ReadFile(Path("EDITOR.CFG")));
    // The host file keeps the name as typed.
    EXPECT_TRUE(HostExists("tool.cfg"));
    ExpectRoundTrip("tool.cfg");
    // A second dump of the rebuilt file is the first dump again.
    Json first = DumpJson("tool.cfg");
    ASSERT_EQ(Build(first, "again.cfg").status, 0);
    EXPECT_EQ(DumpJson("again.cfg"), first);
}

TEST_F(CfgTool, PasswordsAppearOnlyScrambled) {
    ASSERT_EQ(Build(FullMenu(), "pw.cfg").status, 0);
    RunResult text = Run({"dump", Path("pw.cfg")});
    RunResult json = Run({"dump", "--json", Path("pw.cfg")});
    ASSERT_EQ(text.status, 0);
    ASSERT_EQ(json.status, 0);
    // The closing quote in the last text keeps the search to a value that ends in edit. Without it
    // a word such as editorPassword, which begins with the same letters, could match and fail the
    // test for no reason.
    for (const char* clear : {"secret", "open", "edit\""}) {
        EXPECT_EQ(text.out.find(clear), std::string::npos) << clear;
        EXPECT_EQ(json.out.find(clear), std::string::npos) << clear;
    }
    EXPECT_NE(text.out.find("Shell password: set"), std::string::npos);
    // The search minds capitals, so this cannot be met by the line "Shell password: set" just
    // found, which has a small p. It takes a line of its own from the item with a password.
    EXPECT_NE(text.out.find("Password: set"), std::string::npos);
    // The scrambled form given back builds the same password.
    Json j = Json::parse(json.out);
    BYTE field[16];
    StorePassword("secret", field);
    std::string hex;
    // Fifteen bytes become thirty hex digits. The format keeps a leading zero, so that byte 0A is
    // written 0a and not a, and sz has room for two digits and the terminator.
    for (int i = 0; i < 15; ++i) {
        char sz[3];
        std::snprintf(sz, sizeof sz, "%02x", field[i]);
        hex += sz;
    }
    EXPECT_EQ(j["menu"]["items"][0]["passwordScrambled"], hex);
}

TEST_F(CfgTool, TextDumpShowsTheTreeIndented) {
    ASSERT_EQ(Build(FullMenu(), "t.cfg").status, 0);
    RunResult r = Run({"dump", Path("t.cfg")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The text dump is in UTF-8: the caption's single bytes E9 and 80 come out as two and three
    // bytes. The lines also fix the indent, which grows by six columns for each folder: an item of
    // the top folder starts at column 2 and its details at 6, an item of Games at 8 and its
    // details at 12. An item without a key shows an empty pair of brackets.
    for (const char* line : {"  Caption: \"Caf\xC3\xA9 \xE2\x82\xAC\"\n", "Folder \"Top\", 2 items\n",
                             "  [w] \"Write\"  (program)\n", "      Program: \"C:\\APPS\\WRITE.EXE\"\n",
                             "      Ask for Filename: yes, files \"*.WRI\", prompt \"Which letter?\"\n",
                             "        | Line two\n", "  [G] \"Games\"  (folder)\n",
                             "      Folder \"Games Folder\", 2 items\n", "        [ ] \"Chess\"  (program)\n",
                             "            Folder \"Nothing here\", 0 items\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
}

TEST_F(CfgTool, SampleMenuBuildsAndRoundTrips) {
    std::string json = SourceDir() + "/resources/sample-menu.json";
    // Each -D gives a value for a ${NAME} in the JSON. MENU is set to the very file that is being
    // built, so that the menu can name its own file.
    RunResult r = Run({"build", "-D", "TESSMAR=" + Path("tessmar"), "-D", "MENU=" + Path("CORVANE.CFG"), json,
                       "-o", Path("CORVANE.CFG")});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult c = Run({"check", Path("CORVANE.CFG")});
    EXPECT_EQ(c.status, 0) << c.out;
    ExpectRoundTrip("CORVANE.CFG");
    // Without the editor's path the menu does not build.
    RunResult u = Run({"build", json, "-o", Path("X.CFG")});
    EXPECT_EQ(u.status, 1);
    EXPECT_NE(u.err.find("menu.items[1].program: ${TESSMAR} is not defined"), std::string::npos) << u.err;
    // A path whose DOS name the shell could not reach is refused, rather
    // than written under a drive letter only this run had.
    RunResult l = Run({"build", "-D", "TESSMAR=" + Path(std::string(100, 'd') + "/tessmar"), "-D",
                       "MENU=" + Path("CORVANE.CFG"), json, "-o", Path("X.CFG")});
    EXPECT_EQ(l.status, 1);
    EXPECT_NE(l.err.find("too long"), std::string::npos) << l.err;

    // What the shipped menu must show on a desktop.
    RunResult d = Run({"dump", "--json", Path("CORVANE.CFG")});
    ASSERT_EQ(d.status, 0) << d.err;
    Json top = Json::parse(d.out)["menu"];
    int depth = 0, protectedFolders = 0, icons = 0;
    bool terminal = false, editor = false, openFile = false;
    // A std::function, because the lambda calls itself, and a lambda declared with auto cannot
    // name itself in its own body. The top folder is level 0, so a depth of 2 means a folder
    // inside a folder of the top one.
    std::function<void(const Json&, int)> walk = [&](const Json& folder, int level) {
        depth = std::max(depth, level);
        for (const Json& it : folder["items"]) {
            SCOPED_TRACE(it["name"].get<std::string>());
            EXPECT_TRUE(it.contains("key") && it.contains("description") && it.contains("help"));
            icons += it.contains("icon");
            const std::string program = it.value("program", "");
            // The host's /usr/bin/x-terminal-emulator appears as a DOS name in capitals under
            // drive Z. The same form is expected of xdg-open, which must also ask for a filename
            // and pass it on as %f.
            terminal = terminal || program == "Z:\\USR\\BIN\\X-TERMINAL-EMULATOR";
            editor = editor || program.find("\\TESSMAR") != std::string::npos;
            openFile = openFile || (program == "Z:\\USR\\BIN\\XDG-OPEN" && it.value("parameters", "") == "%f" &&
                                    it.value("askForFilename", false));
            if (it["kind"] == "folder") {
                protectedFolders += it.contains("passwordScrambled");
                walk(it["folder"], level + 1);
            }
        }
    };
    walk(top, 0);
    EXPECT_TRUE(terminal && editor && openFile);
    EXPECT_GE(depth, 2) << "folders two levels deep";
    EXPECT_EQ(protectedFolders, 1);
    EXPECT_GE(icons, 3);
}

// ---- Build refusals -----------------------------------------------------------------------

Json Items(int n, const Json& item) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(item);
    return a;
}

// Wraps items into a whole menu document. Top(...)["menu"] takes the folder object back out, and
// the callers use that as the "folder" of an item to build deeper menus.
Json Top(const Json& items) {
    Json top = Json::object();
    top["title"] = "T";
    top["items"] = items;
    Json j = Json::object();
    j["menu"] = top;
    return j;
}

TEST_F(CfgTool, BuildRefusesWhatTheEditorRefuses) {
    Json prog = Json::object();
    prog["kind"] = "program";
    prog["name"] = "P";
    // Starts from the small valid program item and sets or replaces one field, so that a refusal
    // can come from that field alone.
    auto with = [&](const char* key, const Json& v) {
        Json it = prog;
        it[key] = v;
        return Top(Json::array({it}));
    };
    Json deeper = Json::object();
    deeper["kind"] = "folder";
    deeper["name"] = "F";
    deeper["folder"] = Top(Items(31, prog))["menu"];
    Json helpItem = prog;
    // Twenty-two of these overfill one string space. By the sum in
    // BuildAcceptsTheLimitsThemselves, an item takes 2 bytes for its name "P" and 3001 for this
    // text, and the title "T" one byte more than an empty one: 3 + 22 * 3003 + 16 = 66085, the
    // number in the expected message.
    helpItem["help"] = std::string(3000, 'h');
    Json caption = Json::object();
    caption["settings"] = Json::object();
    caption["settings"]["caption"] = std::string(41, 'c');
    Json title = Top(Json::array());
    title["menu"]["title"] = std::string(80, 't');
    Json folderWithProgram = with("kind", "folder");
    // The item has become a folder, so "program" is now a key that its kind does not know. The
    // message is therefore the one for an unknown key, not one about the program's value.
    folderWithProgram["menu"]["items"][0]["program"] = "X";
    Json bothPasswords = with("passwordScrambled", "aa");
    bothPasswords["menu"]["items"][0]["password"] = "pw";
    // A character equal to the running byte scrambles to zero: the seed
    // itself first, or after 'a' the seed XOR 'a'. Both lie in Latin-1,
    // where code page 1252 and Unicode agree.
    auto latin1 = [](BYTE c) {
        // Encodes a character from 80 to FF as its two UTF-8 bytes. For E9 the upper two bits give
        // C3 and the lower six give A9.
        return std::string{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    };
    // From A0 up a Latin-1 character keeps its number in code page 1252; from 80 to 9F the two
    // differ, as the euro sign at 80 shows. A seed that moved one of the two characters down there
    // would make these cases test another byte than the one that scrambles to zero.
    static_assert(PASSWORD_SEED >= 0xA0 && (PASSWORD_SEED ^ 'a') >= 0xA0);
    Json shellPassword = Json::object();
    shellPassword["settings"] = Json::object();
    // Here the zero arises at the second character, after a first one that scrambles to something.
    // It shows that the refusal does not hang on the first byte alone, where the stored password
    // would be empty.
    shellPassword["settings"]["shellPassword"] = "a" + latin1(PASSWORD_SEED ^ 'a');
    Json badIcon = Json::parse(R"({"colour": "#00ff00", "rows": ["#."]})");
    struct Case {
        const char* what;
        Json menu;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"31 items", Top(Items(31, prog)), "menu.items: 31 items in a folder; the editor allows at most 30"},
        {"31 items deeper", Top(Json::array({deeper})), "menu.items[0].folder.items: 31 items"},
        {"name", with("name", std::string(129, 'n')), "menu.items[0].name: a name of 129 characters is longer than 128"},
        {"description", with("description", std::string(129, 'd')), "menu.items[0].description: a description of 129"},
        {"program", with("program", std::string(81, 'p')), "menu.items[0].program: a program name of 81 characters"},
        {"parameters", with("parameters", std::string(129, 'a')), "menu.items[0].parameters: parameters of 129"},
        {"directory", with("directory", std::string(81, 'd')), "menu.items[0].directory: a directory of 81"},
        {"files", with("files", "*.ABCDEFGHIJK"), "menu.items[0].files: a file pattern of 13 characters"},
        {"prompt", with("prompt", std::string(61, 'q')), "menu.items[0].prompt: a prompt of 61"},
        {"password", with("password", "fifteen-letters"), "menu.items[0].password: a password of 15 characters"},
        {"key", with("key", "ab"), "menu.items[0].key: selection key \"ab\" has more than one character"},
        {"caption", caption, "settings.caption: a caption of 41"},
        {"top title", title, "menu.title: a title of 80 characters"},
        {"string space", Top(Items(22, helpItem)),
         "menu: too much text for one folder: its string space would take 66085 bytes, at most 65535"},
        {"text the code page lacks", with("name", "\xE4\xB8\xAD"), "menu.items[0].name: holds a character"},
        {"unknown key", with("nmae", "x"), "menu.items[0]: unknown key \"nmae\""},
        {"program field on a folder", folderWithProgram, "menu.items[0]: unknown key \"program\""},
        {"both password forms", bothPasswords, "menu.items[0]: give \"password\" or"},
        {"bad icon", with("icon", badIcon), "menu.items[0].icon.rows: must be 16 rows"},
        {"password scrambling to nothing", with("password", latin1(PASSWORD_SEED)),
         "menu.items[0].password: cannot be stored"},
        {"settings password cut short", shellPassword, "settings.shellPassword: cannot be stored"},
    };
    // Each message is searched for as a part of the errors, with the place in the JSON at its
    // front, so that a refusal for another reason or at another item does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = Build(c.menu, "refused.cfg");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused build must leave no output file behind, not even an empty one.
        EXPECT_FALSE(HostExists("refused.cfg"));
    }
}

// Folders nested n levels below the top folder, as JSON text (built as text:
// a tree that deep is what the checks must meet unparsed).
std::string NestedFolders(int n) {
    // Each round adds one item that is a folder, and the innermost folder's list stays empty. The
    // closing text is the same for each level, so it can simply be appended and need not be put in
    // front.
    std::string open, close;
    for (int i = 0; i < n; ++i) {
        open += R"({"kind": "folder", "name": "F", "folder": {"title": "S", "items": [)";
        close += "]}}";
    }
    return R"({"menu": {"title": "T", "items": [)" + open + close + "]}}";
}

TEST_F(CfgTool, BuildNamesThePlaceOfEveryJsonError) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Two limits meet here. The document, the menu and its list make 3 levels of JSON, and a
    // nested folder adds 3 more: its item, its folder object and its list. So 201 folders reach 3
    // + 603 = 606 levels, below 616, and must be refused by the limit on folders. 30,000 folders
    // go past 616 and must be stopped by the limit on nesting.
    const std::vector<Case> cases = {
        {"a number out of range", R"({"settings": {"reserved": 1e400}})",
         "settings.reserved: not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"out of range in an array", R"({"menu": {"items": [{}, 1e999]}})", "menu.items[1]: not valid JSON"},
        {"a syntax error", "{\"menu\": {\"items\": [\n  {},\n]}}", "menu.items[1]: not valid JSON: [json.exception.parse_error.101] parse error at line 3"},
        {"cut short", R"({"menu": )", "menu: not valid JSON"},
        {"50,000 nested arrays", std::string(50000, '[') + std::string(50000, ']'), "nested more than 616 levels deep"},
        {"30,000 nested folders", NestedFolders(30000), "nested more than 616 levels deep"},
        {"201 nested folders", NestedFolders(201), "folders lie more than 200 levels deep; the store reads no deeper"},
        {"a number where a text belongs", R"({"menu": {"title": 12}})", "menu.title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("bad.json"), c.text);
        RunResult r = Run({"build", Path("bad.json"), "-o", Path("bad.cfg")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 400);
        // Written out in full, the place inside 30,000 folders would take 16 characters for each
        // ".items[0].folder", some 480,000 in all.
        EXPECT_LT(r.err.size(), 1000u) << "a deep place is shown by its ends";
        EXPECT_FALSE(HostExists("bad.cfg"));
    }
    // As deep as dump and check go, the tool builds and reads back.
    WriteFile(Path("deep.json"), NestedFolders(200));
    RunResult r = Run({"build", Path("deep.json"), "-o", Path("deep.cfg")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run({"check", Path("deep.cfg")}).status, 0);
    ExpectRoundTrip("deep.cfg");
}

TEST_F(CfgTool, SpecialFilesAreRefusedAtOnce) {
    // A FIFO without a writer blocks an open, a device reads without end.
    ASSERT_EQ(mkfifo(Path("pipe.cfg").c_str(), 0644), 0);
    // An empty object is enough for a menu to be built. The refusal in the last case therefore
    // comes from the FIFO given as output and not from the input.
    WriteFile(Path("ok.json"), "{}");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // in the output or the errors
    } cases[] = {
        {{"dump", Path("pipe.cfg")}, 2, "cannot open the file"},
        {{"dump", "--json", "/dev/zero"}, 2, "cannot open the file"},
        {{"check", Path("pipe.cfg")}, 2, "not a regular file"},
        {{"check", "/dev/zero"}, 2, "not a regular file"},
        {{"build", "/dev/zero", "-o", Path("x.cfg")}, 1, "/dev/zero: not a regular file"},
        {{"build", Path("ok.json"), "-o", Path("pipe.cfg")}, 1, "Can't save configuration file specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    EXPECT_FALSE(HostExists("x.cfg"));
    struct stat st {};
    // Looks at the name itself, without following a link. The refused build must have left the
    // FIFO in its place, and not have put a regular file over it.
    ASSERT_EQ(lstat(Path("pipe.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::remove(Path("pipe.cfg").c_str());
    std::remove(Path("ok.json").c_str());
}

TEST_F(CfgTool, BuildAcceptsTheLimitsThemselves) {
    Json item = Json::object();
    item["kind"] = "program";
    item["name"] = std::string(128, 'n');
    // The thirty items share one key. The build takes this, whereas check reports a repeated key
    // as a problem, so this menu goes through the round trip but not through check.
    item["key"] = "1";
    item["program"] = std::string(80, 'P');
    item["files"] = "*.ABCDEFGHIJ";
    item["password"] = "fourteen-chars";
    // 30 items whose packed strings come to exactly 65535 bytes.
    Json items = Items(30, item);
    // Name, program and files cost their length and a zero byte each, 129, 81 and 13, and the
    // password takes 16 although it has 14 letters. That makes 239 for an item, 7170 for thirty,
    // and 7188 with the 2 and the 16.
    std::size_t used = 2 + 30 * (129 + 81 + 13 + 16) + 16;  // title "", then each item's texts
    // The help text gets what is left but for its own zero byte: 65535 - 7188 - 1 = 58346 letters
    // fill the string space to its last byte.
    items[0]["help"] = std::string(65535 - used - 1, 'h');
    Json menu = Top(items);
    // Top sets the title "T", which would take one byte more than the sum above allows for.
    menu["menu"]["title"] = "";
    RunResult r = Build(menu, "limits.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectRoundTrip("limits.cfg");
    // One letter more, 58347 and the zero byte, gives 65536, the first size that a 16-bit count
    // cannot hold.
    items[0]["help"] = std::string(65535 - used, 'h');
    menu["menu"]["items"] = items;
    r = Build(menu, "over.cfg");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("65536 bytes"), std::string::npos) << r.err;
}

TEST_F(CfgTool, BuildReportsUnreadableInputAndUnwritableOutput) {
    WriteFile(Path("broken.json"), "{ \"menu\": ");
    RunResult r = Run({"build", Path("broken.json"), "-o", Path("x.cfg")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not valid JSON"), std::string::npos) << r.err;
    WriteFile(Path("ok.json"), "{}");
    r = Run({"build", Path("ok.json"), "-o", Path("no-such-dir/x.cfg")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("x.cfg"), std::string::npos) << r.err;
    // A file that dump cannot read ends it with 2, where a failed build ends with 1. Both an
    // absent file and one with foreign contents count as unreadable.
    r = Run({"dump", Path("no-such.cfg")});
    EXPECT_EQ(r.status, 2);
    WriteFile(Path("text.cfg"), "hello, this is not a menu");
    r = Run({"dump", Path("text.cfg")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a configuration file"), std::string::npos) << r.err;
}

// ---- Saving over a file ----------------------------------------------------------------

// A menu of some hundred kilobytes: 30 folders of 30 items with help texts.
Json BigMenu(char fill) {
    Json item = Json::object();
    item["kind"] = "program";
    item["name"] = "Program";
    item["program"] = "C:\\BIN\\PROG";
    // The help texts alone come to 30 * 30 * 301 = 270,900 bytes. Menus made with different fill
    // letters have the same size and differ all through these texts, so a file with parts of both
    // would equal neither.
    item["help"] = std::string(300, fill);
    Json folder = Json::object();
    folder["kind"] = "folder";
    folder["name"] = "Folder";
    folder["folder"] = Top(Items(30, item))["menu"];
    return Top(Items(30, folder));
}

// The tool started with args, and killed with SIGKILL `delay` after it
// first created or changed a file of the test's directory whose name starts
// with one of `names` (that is, once its save has begun). A negative delay
// lets it run to its end. Answers the time from that first change to the
// end of the tool.
std::chrono::microseconds RunKilledIntoTheSave(const std::string& dir, const std::vector<std::string>& args,
                                               const std::vector<std::string>& names,
                                               std::chrono::microseconds delay) {
    using Clock = std::chrono::steady_clock;
    int in = inotify_init1(IN_CLOEXEC);
    EXPECT_GE(in, 0);
    // The watch must stand before the tool is started, or a first change made at once would be
    // missed and the loop below would wait in vain.
    EXPECT_GE(inotify_add_watch(in, dir.c_str(), IN_CREATE | IN_MODIFY), 0);
    std::vector<std::string> all = {CORVANE_CFG};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn takes pointers to characters that are not const, so argv points into the strings
    // of all. That vector must neither change nor go away before the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The errors are thrown away, so that runs which are killed in the middle do not fill the
    // test's own output.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The tool is started directly and not through a shell as in Run, so that pid is the tool
    // itself. A SIGKILL sent to a shell would leave the tool saving in peace.
    EXPECT_EQ(posix_spawn(&pid, CORVANE_CFG, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Events until the save's first file change (or the tool's end).
    Clock::time_point began{};
    bool begun = false;
    // The buffer is read through inotify_event pointers, so it has to be aligned for that type,
    // which an array of characters is not by itself.
    alignas(inotify_event) char buf[4096];
    while (!begun) {
        pollfd p{in, POLLIN, 0};
        // After twenty seconds without an event, or on an error, the wait ends with begun still
        // false. The check below then reports it, and the test does not hang at this point.
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(in, buf, sizeof buf);
        // One read can bring several events of different lengths. Each is a fixed head followed by
        // len bytes of name, so the step to the next must add both.
        for (ssize_t at = 0; n > 0 && at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(buf + at);
            std::string name = e->len ? e->name : "";
            // rfind with position 0 can match at the start alone, which makes it a test for a
            // prefix. A temporary file such as CRV with more letters after it counts as the start
            // of the save.
            for (const auto& want : names) begun = begun || name.rfind(want, 0) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    began = Clock::now();
    EXPECT_TRUE(begun) << "the tool never began its save";
    if (delay.count() >= 0) {
        // The nanoseconds field must stay below one thousand million, so whole seconds are split
        // off: 1,234,567 microseconds become 1 second and 234,567,000 nanoseconds.
        struct timespec ts{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
        nanosleep(&ts, nullptr);
        // The tool may have ended by itself already. It has not been waited for yet, so its number
        // cannot have passed to another process, and the signal then does nothing.
        kill(pid, SIGKILL);
    }
    int status = 0;
    // The status is not looked at, since a killed tool and one that finished first are both
    // expected. The wait must still come before the time is taken, and before the caller reads the
    // target file.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    close(in);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
}

TEST_F(CfgTool, KilledAtAnyPointOfASaveTheTargetIsTheOldFileOrTheNew) {
    // The old menu in dest.cfg, the new one built once whole elsewhere.
    ASSERT_EQ(Build(BigMenu('o'), "dest.cfg").status, 0);
    ASSERT_EQ(Build(BigMenu('n'), "new.cfg").status, 0);
    const std::string oldBytes = ReadFile(Path("dest.cfg"));
    const std::string newBytes = ReadFile(Path("new.cfg"));
    // Guards the size of the test menu: a small one could be saved so fast that hardly a kill
    // would land inside the save.
    ASSERT_GT(newBytes.size(), 250000u);
    WriteFile(Path("new.json"), BigMenu('n').dump());
    const std::vector<std::string> args = {"build", Path("new.json"), "-o", Path("dest.cfg")};
    // The save's own length: from its first file change to the tool's end.
    const std::vector<std::string> names = {"dest.cfg", "CRV"};
    // A run that is not killed, used to measure the save. Its result is checked against new.cfg,
    // so that the later comparisons rest on a save known to give those bytes.
    auto whole = RunKilledIntoTheSave(dir_, args, names, std::chrono::microseconds(-1));
    ASSERT_EQ(ReadFile(Path("dest.cfg")), newBytes);
    WriteFile(Path("dest.cfg"), oldBytes);
    // Kill points spread over the save and a little past it, from a fixed
    // sequence so that each run of the test tries the same ones.
    std::uint32_t seed = 12345;
    for (int run = 0; run < 50; ++run) {
        seed = seed * 1103515245u + 12345u;
        // The middle term is a number from 0 to 999, so the delay runs from 0 to just under 1.2
        // times the measured save. With 10,000 microseconds measured and 500 drawn, it is 6,000.
        // Draws above 833 fall past the measured end, where the new file is the likely outcome.
        auto delay = std::chrono::microseconds(static_cast<std::int64_t>(whole.count() * 1.2 * ((seed >> 8) % 1000) / 1000));
        RunKilledIntoTheSave(dir_, args, names, delay);
        std::string now = ReadFile(Path("dest.cfg"));
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "run " << run << ", killed " << delay.count()
                                                        << " us into the save: " << now.size() << " bytes";
        // The next run must start from the old file again, or a target with the new bytes would
        // say nothing about whether that run replaced it. If the old bytes are still there,
        // nothing has to be written.
        if (now == newBytes) WriteFile(Path("dest.cfg"), oldBytes);
    }
    // What the kills left behind are temporary files beside the target.
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.rfind("CRV", 0) == 0) std::remove(Path(n).c_str());
        }
        closedir(d);
    }
    std::remove(Path("new.json").c_str());
}

// ---- check ------------------------------------------------------------------------------------

TEST_F(CfgTool, CheckFindsEachKindOfDamage) {
    // Top: Alpha (key A, program), Beta (key B, folder holding Gamma).
    Json menu = Json::parse(R"({"menu": {"title": "Top", "items": [
        {"kind": "program", "name": "Alpha", "key": "A", "program": "A.EXE", "description": "first"},
        {"kind": "folder", "name": "Beta", "key": "B",
         "folder": {"title": "Inner", "items": [{"kind": "program", "name": "Gamma", "program": "G.EXE"}]}}]}})");
    ASSERT_EQ(Build(menu, "good.cfg").status, 0);
    const std::string good = ReadFile(Path("good.cfg"));
    RunResult clean = Run({"check", Path("good.cfg")});
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_NE(clean.out.find("no problems found"), std::string::npos);

    CFGGLOBALS g;
    std::memcpy(&g, good.data(), sizeof g);
    const std::size_t top = g.dwTopDir;
    // The file position of one field: from the folder's block over its header and the i items
    // before, then the field's offset in the item. The patches below use it to damage a single
    // field.
    auto item = [&](std::size_t menuPos, int i, std::size_t field) {
        return menuPos + MENUDATA_HEADER + MENUITEM_SIZE * i + field;
    };
    DWORD innerPos;
    // The first four bytes of a folder item hold the file position of its folder's block. The
    // cycle case writes the top folder's own position there, so that Beta opens the folder it lies
    // in.
    std::memcpy(&innerPos, &good[item(top, 1, 0)], 4);
    WORD alphaName;
    std::memcpy(&alphaName, &good[item(top, 0, offsetof(MenuItem, wName))], 2);

    auto put16 = [](std::string& b, std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [](std::string& b, std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
    // Most numbers in the messages follow from the patches: 0x7000 is offset 28672, and 1u << 20
    // is position 1048576. For the unterminated string the space is cut to alphaName + 3 bytes,
    // which leaves "Alp" without its zero byte. For the doubled key, Beta gets 'a' while Alpha has
    // 'A', so keys must be compared without regard to capitals.
    struct Case {
        const char* what;
        std::function<void(std::string&)> patch;
        const char* message;
    } cases[] = {
        {"signature", [](std::string& b) { b[0] = 0; }, "wrong signature or version"},
        {"version", [&](std::string& b) { put16(b, 2, 3); }, "wrong signature or version"},
        {"top folder past the end", [&](std::string& b) { put32(b, 4, static_cast<DWORD>(b.size() + 100)); },
         "top folder: folder block at"},
        {"truncated", [](std::string& b) { b.resize(b.size() - 20); }, "items at"},
        {"icon past the end", [&](std::string& b) { put32(b, item(top, 0, offsetof(MenuItem, dwIconPos)), 1u << 20); },
         "item 1 \"Alpha\": icon at 1048576 (68 bytes) lies beyond the end of the file"},
        {"unterminated string",
         [&](std::string& b) { put16(b, top + offsetof(MenuData, wSSSize), static_cast<WORD>(alphaName + 3)); },
         "the name at offset"},
        {"offset outside", [&](std::string& b) { put16(b, item(top, 0, offsetof(MenuItem, wDescription)), 0x7000); },
         "the description at offset 28672 lies outside its string space"},
        {"program outside", [&](std::string& b) { put16(b, item(top, 0, offsetof(MenuItem, wProgram)), 0x7000); },
         "item 1 \"Alpha\": the program at offset 28672"},
        {"folder's help outside", [&](std::string& b) { put16(b, item(top, 1, offsetof(MenuItem, wHelp)), 0x7000); },
         "item 2 \"Beta\": the help text at offset 28672"},
        {"neither flag", [&](std::string& b) { put32(b, item(top, 0, offsetof(MenuItem, dwFlags)), 0); },
         "neither the folder nor the program flag is set"},
        {"both flags", [&](std::string& b) { put32(b, item(innerPos, 0, offsetof(MenuItem, dwFlags)), 3); },
         "both the folder and the program flag are set"},
        {"cycle", [&](std::string& b) { put32(b, item(top, 1, 0), static_cast<DWORD>(top)); }, "folder cycle"},
        {"31 items", [&](std::string& b) { put16(b, top + offsetof(MenuData, wItemCount), 31); },
         "31 items, more than 30"},
        {"key twice", [&](std::string& b) { b[item(top, 1, offsetof(MenuItem, chKey))] = 'a'; },
         "item 2 \"Beta\": selection key 'a' is used by an earlier item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so one patch cannot hide or cause the message of the
        // next.
        std::string bytes = good;
        c.patch(bytes);
        WriteFile(Path("bad.cfg"), bytes);
        RunResult r = Run({"check", Path("bad.cfg")});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(ReadFile(Path("bad.cfg")), bytes) << "check changed the file";
    }
    // A file that cannot be examined at all ends check with 2, apart from the 1 for damage that
    // was found. An absent file and a directory both belong here.
    RunResult missing = Run({"check", Path("absent.cfg")});
    EXPECT_EQ(missing.status, 2);
    ASSERT_EQ(mkdir(Path("dir.cfg").c_str(), 0755), 0);
    RunResult directory = Run({"check", Path("dir.cfg")});
    EXPECT_EQ(directory.status, 2) << directory.out;
    rmdir(Path("dir.cfg").c_str());
}

TEST_F(CfgTool, CheckEndsOnFoldersSharedAtEveryLevel) {
    // 48 folders, each with two folder items that both open the next one:
    // walked as a tree that is 2^48 folders.
    std::string b(157, '\0');
    CFGGLOBALS g{};
    g.wMagic = CFG_MAGIC;
    g.wVersion = CFG_VERSION;
    const DWORD ss = static_cast<DWORD>(b.size());
    // A string space of three bytes, which all the folders share. The length is given because the
    // text holds zero bytes. Offset 1 is "F", and both the titles and the item names point to it.
    b.append("\0F\0", 3);
    constexpr int kLevels = 48;
    const DWORD first = static_cast<DWORD>(b.size());
    // The blocks are of one size, so the folder of a level lies at first + folderSize * level and
    // can be pointed to before it has been written.
    const DWORD folderSize = MenuDataSize(2);
    for (int level = 0; level < kLevels; ++level) {
        MenuData m{};
        m.dwSSPos = ss;
        m.wSSSize = 3;
        // The last folder has no items and ends the chain. Without that, its items would point
        // past the end of the file.
        m.wItemCount = level + 1 < kLevels ? 2 : 0;
        m.wTitle = 1;
        std::string block(reinterpret_cast<const char*>(&m), MENUDATA_HEADER);
        for (int i = 0; i < m.wItemCount; ++i) {
            MenuItem it{};
            it.dwFlags = ITEM_FOLDER;
            it.wName = 1;
            it.chKey = static_cast<char>('A' + i);
            // Both items of a folder get the same position, that of the next level. The number of
            // paths doubles at each step while the number of blocks grows by one.
            it.dwSubDirPos = first + folderSize * static_cast<DWORD>(level + 1);
            block.append(reinterpret_cast<const char*>(&it), MENUITEM_SIZE);
        }
        // The last folder has no items, so its block is padded to the common size that the
        // computed positions rely on.
        block.resize(folderSize, '\0');
        b += block;
    }
    g.dwTopDir = first;
    std::memcpy(b.data(), &g, sizeof g);
    WriteFile(Path("shared.cfg"), b);
    // That the run comes back at all is half of the test: a check that followed each path anew
    // would not finish. The exit status is left open, and the report must name the sharing.
    RunResult r = Run({"check", Path("shared.cfg")});
    EXPECT_NE(r.out.find("is reached from more than one item"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cycle"), std::string::npos) << "sharing is no cycle";
}

TEST_F(CfgTool, ADumpThatCannotBeWrittenFailsAndSaysSo) {
    WriteFile(Path("m.json"), R"({"menu": {"title": "T", "items": [{"kind": "program", "name": "A", "key": "A"}]}})");
    ASSERT_EQ(Run({"build", Path("m.json"), "-o", Path("m.cfg")}).status, 0);
    for (const char* form : {"--json", ""}) {
        SCOPED_TRACE(*form ? form : "readable");
        // Writes to /dev/full fail as on a full disk. The command is put together here because Run
        // sends the output to a file of its own, and because it would quote the empty form and
        // pass it as an empty argument.
        std::string cmd = Quote(CORVANE_CFG) + " dump " + form + " " + Quote(Path("m.cfg")) + " >/dev/full 2>" +
                          Quote(Path(".err"));
        int rc = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
        EXPECT_NE(ReadFile(Path(".err")).find("the dump could not be written"), std::string::npos)
            << ReadFile(Path(".err"));
    }
    std::remove(Path(".err").c_str());
    std::remove(Path("m.json").c_str());
    std::remove(Path("m.cfg").c_str());
}

TEST_F(CfgTool, TheLargestMenuWithAnIconOnEveryItemLoads) {
    // Every folder full, three levels deep: 931 folders and 27,930 items,
    // each item with an icon of its own, a block each, with the folders'
    // own blocks beside them.
    std::vector<FolderDef> leaves(900), middles(30);
    FolderDef top{"Top", {}};
    auto item = [](DWORD flags, int n, const FolderDef* sub) {
        ItemDef it;
        it.flags = flags;
        it.name = "Item " + std::to_string(n);
        // Thirty different characters, one for each item of a full folder. A repeated key would be
        // a problem to check, which is expected to find none.
        it.key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"[n % 30];
        it.program = sub ? "" : "C:\\P.EXE";
        it.ownIcon = true;
        // The product wraps around at 32 bits and the mask keeps the low 24. As the multiplier is
        // odd, the numbers 0 to 29 of a folder give thirty different colours.
        it.iconColour = static_cast<COLORREF>(n * 2654435761u) & 0xFFFFFF;
        it.sub = sub;
        return it;
    };
    for (int m = 0; m < 30; ++m) {
        middles[static_cast<std::size_t>(m)].title = "Middle " + std::to_string(m);
        for (int l = 0; l < 30; ++l) {
            FolderDef& leaf = leaves[static_cast<std::size_t>(m * 30 + l)];
            leaf.title = "Leaf " + std::to_string(m * 30 + l);
            for (int p = 0; p < 30; ++p) leaf.items.push_back(item(ITEM_PROGRAM, p, nullptr));
            middles[static_cast<std::size_t>(m)].items.push_back(item(ITEM_FOLDER, l, &leaf));
        }
        top.items.push_back(item(ITEM_FOLDER, m, &middles[static_cast<std::size_t>(m)]));
    }
    CfgDef def;
    def.top = &top;
    ASSERT_TRUE(WriteCfg(Path("largest.cfg"), def));
    RunResult r = Run({"check", Path("largest.cfg")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no problems found"), std::string::npos) << r.out;
    std::remove(Path("largest.cfg").c_str());
}

// ---- import-desktop ----------------------------------------------------------------------------

class ImportDesktop : public CfgTool {
protected:
    void SetUp() override {
        CfgTool::SetUp();
        // The import finds programs by looking along PATH, and Env sets PATH to this directory
        // alone. An entry's program thus counts as installed when it is one of the three scripts
        // made here, which need their execute bits for that.
        bin_ = Path("bin");
        ASSERT_EQ(mkdir(bin_.c_str(), 0755), 0);
        for (const char* p : {"viewer", "editor-x", "x-terminal-emulator"}) {
            std::string f = bin_ + "/" + p;
            WriteFile(f, "#!/bin/sh\n");
            chmod(f.c_str(), 0755);
        }
    }
    // The files go before their directories, since rmdir refuses one that is not empty, and the
    // base class clears up last. The games are removed here because a failed ASSERT_ ends a test
    // early; where they do not exist, the removals do nothing.
    void TearDown() override {
        for (const char* p : {"viewer", "editor-x", "x-terminal-emulator"}) std::remove((bin_ + "/" + p).c_str());
        rmdir(bin_.c_str());
        std::string games = Path("games");
        for (int i = 1; i <= 31; ++i) std::remove((games + "/game" + std::to_string(i) + ".desktop").c_str());
        rmdir(games.c_str());
        CfgTool::TearDown();
    }
    // The tool sees the fixtures' icon themes and the fixture desktop's
    // GTK settings, nothing of this machine's.
    std::string Env() const {
        const std::string f = SourceDir() + "/tests/tools/fixtures";
        return "PATH=" + Quote(bin_) + " HOME=" + Quote(Path("home")) + " XDG_DATA_HOME=" + Quote(Path("data")) +
               " XDG_DATA_DIRS=" + Quote(f + "/icon-share") + " XDG_CONFIG_HOME=" + Quote(f + "/gtk-config");
    }
    RunResult Import(const std::vector<std::string>& dirs, const std::string& out) {
        std::vector<std::string> args = {"import-desktop"};
        args.insert(args.end(), dirs.begin(), dirs.end());
        args.push_back("-o");
        args.push_back(Path(out));
        return Run(args, Env());
    }
    // The menu named after --update is both what the tool reads and what it writes, whereas
    // Import's -o names an output alone.
    RunResult Update(const std::vector<std::string>& dirs, const std::string& menu) {
        std::vector<std::string> args = {"import-desktop"};
        args.insert(args.end(), dirs.begin(), dirs.end());
        args.push_back("--update");
        args.push_back(Path(menu));
        return Run(args, Env());
    }
    // The pointer leads into folder and is good as long as that value lives, so the tests keep the
    // parsed dump in a variable. No match gives null, which lets a test check that an entry is
    // absent.
    static const Json* Find(const Json& folder, const std::string& name) {
        for (const auto& it : folder["items"])
            if (it["name"] == name) return &it;
        return nullptr;
    }
    std::string bin_;
};

TEST_F(ImportDesktop, EntriesBecomeItemsInTheirCategoryFolders) {
    std::string fixtures = SourceDir() + "/tests/tools/fixtures";
    RunResult r = Import({fixtures + "/applications", fixtures + "/other"}, "desk.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = DumpJson("desk.cfg");
    const Json& top = j["menu"];
    std::vector<std::string> folders;
    for (const auto& it : top["items"]) folders.push_back(it["name"]);
    // The list is compared as a whole, so the order by name is part of the test, and so is the
    // absence of a folder for a category without entries.
    EXPECT_EQ(folders, (std::vector<std::string>{"Accessories", "Graphics", "Multimedia", "Office", "Other", "System"}));

    const Json* graphics = Find(top, "Graphics");
    ASSERT_TRUE(graphics);
    const Json& g = (*graphics)["folder"];
    const Json* viewer = Find(g, "Picture Viewer");
    ASSERT_TRUE(viewer) << g.dump(1);
    EXPECT_EQ((*viewer)["description"], " - Look at photos and drawings");
    EXPECT_TRUE(std::string((*viewer)["program"]).ends_with("\\BIN\\VIEWER")) << (*viewer)["program"];
    EXPECT_EQ((*viewer)["parameters"], "--open %f");  // %U kept as %f, %i dropped
    EXPECT_EQ((*viewer)["askForFilename"], true);
    EXPECT_EQ((*viewer)["directory"], "Z:\\TMP");
    EXPECT_EQ((*viewer)["key"], "P");
    EXPECT_TRUE(Find(g, "Installed Too"));      // its TryExec exists
    EXPECT_FALSE(Find(g, "Not Installed"));     // its TryExec does not
    EXPECT_FALSE(Find(g, "Quote Inside"));      // a quote cannot reach the program
    EXPECT_FALSE(Find(g, "Shadowed Viewer"));   // the first directory's viewer.desktop wins
    EXPECT_EQ((*Find(g, "Installed Too"))["key"], "I");

    const Json& office = (*Find(top, "Office"))["folder"];
    const Json* notes = Find(office, "notes");
    ASSERT_TRUE(notes) << office.dump(1);
    EXPECT_EQ((*notes)["description"], " - Note pad");  // GenericName stands in for Comment
    // A percent sign before a space stays as it is. Percent Label below is another matter: its
    // text 100%full would contain %f, so that entry is left out.
    EXPECT_EQ((*notes)["parameters"], "\"two words\" back\\slash 100% --files %f");
    EXPECT_EQ((*notes)["askForFilename"], true);
    EXPECT_TRUE(Find(office, "Extra Program"));  // from the second directory

    const Json& system = (*Find(top, "System"))["folder"];
    const Json* console = Find(system, "Console Tool");
    ASSERT_TRUE(console);
    EXPECT_TRUE(std::string((*console)["program"]).ends_with("\\BIN\\X-TERMINAL-EMULATOR"));
    // A program for the terminal becomes an item that starts the terminal emulator, with the
    // program itself and its arguments behind -e.
    EXPECT_EQ((*console)["parameters"], "-e editor-x -q");
    EXPECT_FALSE(console->contains("askForFilename"));

    EXPECT_TRUE(Find((*Find(top, "Multimedia"))["folder"], "Music Player"));
    EXPECT_TRUE(Find((*Find(top, "Accessories"))["folder"], "Sub Tool"));  // from a subdirectory
    EXPECT_TRUE(Find((*Find(top, "Other"))["folder"], "Odd One"));
    // "100%%full" is the text 100%full: the shell would put the chosen file there.
    for (const char* gone : {"Hidden Helper", "Deleted Entry", "A Web Link", "Percent Label"})
        for (const auto& f : top["items"]) EXPECT_FALSE(Find(f["folder"], gone)) << gone;
    EXPECT_NE(r.err.find("tryexec-missing.desktop: skipped (TryExec no-such-program-here is not installed)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Run({"check", Path("desk.cfg")}).status, 0);
}

TEST_F(ImportDesktop, AFolderOfMoreThanThirtyIsSplitAndKeysStayUnique) {
    std::string games = Path("games");
    ASSERT_EQ(mkdir(games.c_str(), 0755), 0);
    for (int i = 1; i <= 31; ++i) {
        char name[16];
        // The number is padded to two digits so that the order by name is the order by number.
        // Without it Game 10 would come before Game 2, and the second folder would not begin with
        // Game 31.
        std::snprintf(name, sizeof name, "Game %02d", i);
        WriteFile(games + "/game" + std::to_string(i) + ".desktop",
                  std::string("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=viewer\nCategories=Game;\n");
    }
    RunResult r = Import({games}, "games.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = DumpJson("games.cfg");
    const Json& top = j["menu"];
    ASSERT_EQ(top["items"].size(), 2u);
    EXPECT_EQ(top["items"][0]["name"], "Games 1");
    EXPECT_EQ(top["items"][1]["name"], "Games 2");
    EXPECT_EQ(top["items"][0]["key"], "G");
    // G, the first letter of Games 2, already belongs to Games 1 in the same folder, so the next
    // letter of the name is taken.
    EXPECT_EQ(top["items"][1]["key"], "A");
    const Json& first = top["items"][0]["folder"]["items"];
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(top["items"][1]["folder"]["items"][0]["name"], "Game 31");
    // Each takes the first letter or digit of its name still free.
    std::vector<std::string> keys;
    for (int i = 0; i < 7; ++i) keys.push_back(first[i].value("key", ""));
    // Games 01 to 04 use up G, A, M and E. Game 05 finds its letters taken and gets the 0; Game 06
    // finds the 0 gone too and gets the 6; Game 07 likewise gets the 7.
    EXPECT_EQ(keys, (std::vector<std::string>{"G", "A", "M", "E", "0", "6", "7"}));
    EXPECT_EQ(Run({"check", Path("games.cfg")}).status, 0);
}

TEST_F(ImportDesktop, LinksAndHostileEntriesSpoilNothing) {
    // Links back up the tree, a FIFO and a device posing as entries, a zero
    // byte in a name: each real directory is read once, the bad entries are
    // left out with a note, the good ones come in once each.
    std::string apps = Path("apps");
    ASSERT_EQ(mkdir(apps.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((apps + "/sub").c_str(), 0755), 0);
    auto entry = [](const std::string& name) {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=viewer\nCategories=Graphics;\n";
    };
    WriteFile(apps + "/one.desktop", entry("One"));
    WriteFile(apps + "/sub/two.desktop", entry("Two"));
    // The length of 5 is given because a string made from the literal alone would end at the zero
    // byte, and the entry would be an ordinary one named Ze.
    WriteFile(apps + "/zero.desktop", entry(std::string("Ze\0ro", 5)));
    // The three links lead back to apps in different ways: to itself, from sub to its parent, and
    // by its full path. Followed without a record of the directories already read, they would go
    // round for ever or bring One and Two in again.
    ASSERT_EQ(symlink(".", (apps + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("..", (apps + "/sub/up").c_str()), 0);
    ASSERT_EQ(symlink(apps.c_str(), (apps + "/sub/again").c_str()), 0);
    ASSERT_EQ(mkfifo((apps + "/pipe.desktop").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (apps + "/zeros.desktop").c_str()), 0);
    RunResult r = Import({apps}, "hostile.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json top = DumpJson("hostile.cfg")["menu"];
    ASSERT_EQ(top["items"].size(), 1u) << top.dump(1);
    std::vector<std::string> names;
    for (const auto& it : top["items"][0]["folder"]["items"]) names.push_back(it["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
    for (const char* note : {"zero.desktop: skipped (Name holds a zero byte)", "pipe.desktop: skipped (not a regular file)",
                             "zeros.desktop: skipped (not a regular file)"})
        EXPECT_NE(r.err.find(note), std::string::npos) << note << "\n" << r.err;
    // Removing a link takes away the link and not what it points to. Once the links and entries
    // are gone, sub is empty and can go, and after it apps.
    for (const char* f : {"/one.desktop", "/sub/two.desktop", "/zero.desktop", "/loop", "/sub/up", "/sub/again",
                          "/pipe.desktop", "/zeros.desktop"})
        std::remove((apps + f).c_str());
    rmdir((apps + "/sub").c_str());
    rmdir(apps.c_str());
}

// The icons of the entries: found through the icon theme (the desktop's
// theme before hicolor, the size nearest 32), PNG and SVG made two-colour in
// 32 x 16; the generic icon where none is found. The imported menu has its
// caption and the shell's " - " before each description.
TEST_F(ImportDesktop, IconsComeFromTheThemeInTwoColours) {
    std::string fixtures = SourceDir() + "/tests/tools/fixtures";
    RunResult r = Import({fixtures + "/applications"}, "icons.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = DumpJson("icons.cfg");
    EXPECT_EQ(j["settings"]["caption"], "Applications");
    const Json& top = j["menu"];
    EXPECT_EQ((*Find(top, "Graphics"))["description"], " - 2 programs");

    // The PNG: a blue square with a white hole, 32 x 32, as 16 x 16 in the
    // middle of the 32 x 16 field.
    const Json& viewer = *Find((*Find(top, "Graphics"))["folder"], "Picture Viewer");
    ASSERT_TRUE(viewer.contains("icon")) << r.err;
    EXPECT_EQ(viewer["icon"]["colour"], "#0000ff");
    const std::vector<std::string> rows = viewer["icon"]["rows"];
    // The 16 columns of the picture start at column 8 of the 32. The square fills 2 to 13 of the
    // 16 both ways, hence columns 10 to 21 and rows 2 to 13, and the hole fills 6 to 9, hence
    // columns 14 to 17 and rows 6 to 9.
    const std::string edge = std::string(10, '.') + std::string(12, '#') + std::string(10, '.');
    const std::string hole = std::string(10, '.') + "####....####" + std::string(10, '.');
    EXPECT_EQ(rows[0], std::string(32, '.'));
    EXPECT_EQ(rows[2], edge);
    EXPECT_EQ(rows[5], edge);
    EXPECT_EQ(rows[6], hole);
    EXPECT_EQ(rows[9], hole);
    EXPECT_EQ(rows[10], edge);
    EXPECT_EQ(rows[13], edge);
    EXPECT_EQ(rows[15], std::string(32, '.'));

    // The SVG: a green disc.
    const Json& notes = *Find((*Find(top, "Office"))["folder"], "notes");
    ASSERT_TRUE(notes.contains("icon")) << r.err;
    EXPECT_EQ(notes["icon"]["colour"], "#008000");
    const std::vector<std::string> disc = notes["icon"]["rows"];
    // Row 8, column 16 is the middle of the disc. Column 8 of row 0 is a corner of the 16 x 16
    // picture, which a disc leaves empty, and column 4 lies in the margin to its left.
    EXPECT_EQ(disc[8][16], '#');
    EXPECT_EQ(disc[0][8], '.');
    EXPECT_EQ(disc[8][4], '.') << "square: 16 wide in the middle";

    // In the desktop's theme red, in hicolor blue: the desktop's wins.
    const Json& music = *Find((*Find(top, "Multimedia"))["folder"], "Music Player");
    ASSERT_TRUE(music.contains("icon"));
    EXPECT_EQ(music["icon"]["colour"], "#ff0000");

    // No such icon: the generic one, and a note that says so.
    const Json& console = *Find((*Find(top, "System"))["folder"], "Console Tool");
    EXPECT_FALSE(console.contains("icon"));
    EXPECT_NE(r.err.find("terminal.desktop: the generic icon (icon no-such-icon not found)"), std::string::npos)
        << r.err;
    // Each item remembers its desktop file id, each its own.
    ASSERT_TRUE(viewer.contains("reserved"));
    // Eight hex digits are the first four bytes of the field, which must have this fixed value.
    // The comparison of the whole fields then shows that two items do not get the same id.
    EXPECT_EQ(std::string(viewer["reserved"]).substr(0, 8), "43564401");
    EXPECT_NE(viewer["reserved"], notes["reserved"]);
}

// An icon file that is no picture, too large or no regular file leaves the
// generic icon, with a note; it never stops the import.
TEST_F(ImportDesktop, BadIconFilesLeaveTheGenericIcon) {
    std::string apps = Path("bad-apps");
    ASSERT_EQ(mkdir(apps.c_str(), 0755), 0);
    // The file starts with the true PNG signature, so a look at the first bytes does not give it
    // away; the fault appears when the picture is decoded.
    WriteFile(Path("garbage.png"), "\x89PNG\r\n\x1a\n this is no picture");
    WriteFile(Path("garbage.svg"), "<svg><unclosed");
    std::string big(5 << 20, 'x');
    WriteFile(Path("big.png"), big);
    // Nothing writes to this FIFO, so opening it as an icon would block the import. It is passed
    // over like a file that does not exist, and its note says not found.
    mkfifo(Path("fifo.png").c_str(), 0644);
    const char* icons[] = {"garbage.png", "garbage.svg", "big.png", "fifo.png"};
    for (int i = 0; i < 4; ++i)
        WriteFile(apps + "/bad" + std::to_string(i) + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Bad " + std::to_string(i) +
                      "\nExec=viewer\nCategories=Game;\nIcon=" + Path(icons[i]) + "\n");
    RunResult r = Import({apps}, "bad.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = DumpJson("bad.cfg");
    const Json& games = j["menu"]["items"][0]["folder"]["items"];
    ASSERT_EQ(games.size(), 4u);
    for (const Json& g : games) EXPECT_FALSE(g.contains("icon")) << g.dump();
    for (const char* why : {"garbage.png: not a readable PNG file)", "garbage.svg: not a readable SVG file",
                            "big.png: larger than an icon can be", "fifo.png not found"})
        EXPECT_NE(r.err.find(why), std::string::npos) << why << "\n" << r.err;
    EXPECT_EQ(r.err.find("libpng"), std::string::npos) << "the library's own words stay out\n" << r.err;
    for (int i = 0; i < 4; ++i) std::remove((apps + "/bad" + std::to_string(i) + ".desktop").c_str());
    for (const char* f : icons) std::remove(Path(f).c_str());
    rmdir(apps.c_str());
}

// --update: what came is added to its category's folder, what went is
// removed wherever it was, and the user's own edits stay.
TEST_F(ImportDesktop, UpdateAddsAndRemovesAndKeepsTheUsersEdits) {
    std::string apps = Path("apps");
    ASSERT_EQ(mkdir(apps.c_str(), 0755), 0);
    auto entry = [&](const std::string& file, const std::string& name, const std::string& category) {
        WriteFile(apps + "/" + file, "[Desktop Entry]\nType=Application\nName=" + name +
                                          "\nExec=viewer\nCategories=" + category + ";\n");
    };
    entry("alpha.desktop", "Alpha", "Graphics");
    entry("beta.desktop", "Beta", "Office");
    // Omega stays untouched and keeps Graphics from being empty when Alpha is moved out, so Gamma
    // later joins a folder that already has an item.
    entry("omega.desktop", "Omega", "Graphics");
    ASSERT_EQ(Import({apps}, "upd.cfg").status, 0);

    // The user's edits: Alpha renamed, given another key and a help text and
    // moved into Office; a program of their own; a password on Office; the
    // caption.
    Json j = DumpJson("upd.cfg");
    Json& top = j["menu"];
    Json& graphics = top["items"][0]["folder"]["items"];
    Json& office = top["items"][1]["folder"];
    ASSERT_EQ(top["items"][0]["name"], "Graphics");
    ASSERT_EQ(top["items"][1]["name"], "Office");
    // A copy, because the original is erased below. It takes the "reserved" bytes along, by which
    // the update can still tell that this item came from alpha.desktop under its new name and in
    // its new place. Without them Alpha would come back as a second item in Graphics.
    Json alpha = graphics[0];
    ASSERT_EQ(alpha["name"], "Alpha");
    alpha["name"] = "My Alpha";
    alpha["key"] = "Q";
    alpha["help"] = "Mine now.";
    graphics.erase(0);
    office["items"].push_back(alpha);
    top["items"][1]["password"] = "secret";
    // Adding to the top list can move its elements, after which the references graphics and office
    // are no longer valid. So this comes after the last use of both.
    top["items"].push_back(Json{{"kind", "program"}, {"name", "Own Tool"}, {"key", "T"}, {"program", "C:\\OWN"}});
    j["settings"]["caption"] = "My Programs";
    WriteFile(Path("edited.json"), j.dump(1));
    ASSERT_EQ(Run({"build", Path("edited.json"), "-o", Path("upd.cfg")}).status, 0);
    // The state to compare with is a dump of the built file and not the edited JSON. Office's
    // password, for one, was given in clear and appears here in its scrambled form, as it will
    // after the update.
    const Json before = DumpJson("upd.cfg");

    // Beta goes, Gamma (Graphics) and Delta (Network: no folder yet) come.
    std::remove((apps + "/beta.desktop").c_str());
    entry("gamma.desktop", "Gamma", "Graphics");
    entry("delta.desktop", "Delta", "Network");
    RunResult r = Update({apps}, "upd.cfg");
    ASSERT_EQ(r.status, 0) << r.err;
    Json after = DumpJson("upd.cfg");
    EXPECT_EQ(after["settings"], before["settings"]);
    const Json& t = after["menu"];
    std::vector<std::string> names;
    for (const auto& it : t["items"]) names.push_back(it["name"]);
    // The new folder is put at the end, behind the user's own item. An update does not sort the
    // list again, as that would undo an order the user has chosen.
    EXPECT_EQ(names, (std::vector<std::string>{"Graphics", "Office", "Own Tool", "Internet"}));
    EXPECT_EQ(t["items"][1]["passwordScrambled"], before["menu"]["items"][1]["passwordScrambled"]);
    EXPECT_EQ(t["items"][2], before["menu"]["items"][2]) << "the user's own item, as it was";

    const Json& officeNow = t["items"][1]["folder"]["items"];
    ASSERT_EQ(officeNow.size(), 1u) << "Beta gone, Alpha kept where the user put it";
    // In the old Office folder Beta came first and Alpha was appended, so Alpha was at index 1.
    // With Beta removed it moves up to 0, otherwise unchanged, key and help text included.
    EXPECT_EQ(officeNow[0], before["menu"]["items"][1]["folder"]["items"][1]);
    const Json& graphicsNow = t["items"][0]["folder"]["items"];
    ASSERT_EQ(graphicsNow.size(), 2u);
    EXPECT_EQ(graphicsNow[0]["name"], "Omega");
    // Gamma comes after Omega although it sorts before it: within a folder, too, new items go to
    // the end.
    EXPECT_EQ(graphicsNow[1]["name"], "Gamma");
    EXPECT_EQ(graphicsNow[1]["key"], "G");
    EXPECT_EQ(t["items"][3]["description"], " - 1 program");
    EXPECT_EQ(t["items"][3]["folder"]["items"][0]["name"], "Delta");
    EXPECT_NE(r.err.find("Office/Beta: removed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Graphics/Gamma: added"), std::string::npos) << r.err;

    // Nothing new: the file comes out the same.
    ASSERT_EQ(Update({apps}, "upd.cfg").status, 0);
    // The second update finds each entry by its id and neither adds nor removes one. Had the first
    // failed to record the ids of Gamma or Delta, they would come in twice here.
    EXPECT_EQ(DumpJson("upd.cfg"), after);
    EXPECT_EQ(Run({"check", Path("upd.cfg")}).status, 0);
    for (const char* f : {"alpha", "gamma", "delta", "omega"}) std::remove((apps + "/" + f + ".desktop").c_str());
    rmdir(apps.c_str());
}

TEST(CfgToolHelp, EveryCommandExplainsItself) {
    for (const char* cmd : {"dump", "build", "check", "import-desktop"}) {
        std::string c = std::string("'") + CORVANE_CFG + "' " + cmd + " --help >/dev/null 2>&1";
        EXPECT_EQ(std::system(c.c_str()), 0) << cmd;
    }
    // An unknown command must fail, which also shows that the zeros above are not what the tool
    // answers to just anything.
    std::string c = std::string("'") + CORVANE_CFG + "' frobnicate >/dev/null 2>&1";
    EXPECT_NE(std::system(c.c_str()), 0);
}

}  // namespace
