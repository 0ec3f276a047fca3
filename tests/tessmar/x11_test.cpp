// On an X server with a window manager: the end of the desktop session
// (SIGTERM) asks about unsaved changes, and a refusal keeps the editor.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/corvane/cfg_fixture.h"
#include "tests/platform/backends/x11/x11_test_env.h"

namespace {

using qel::x11test::Server;

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The first window whose name matches, waiting up to ten seconds.
std::string WindowNamed(const Server& s, const std::string& pattern) {
    std::string out;
    qel::x11test::Run(s, {"timeout", "10", "xdotool", "search", "--sync", "--name", pattern}, &out);
    std::istringstream in(out);
    std::string first;
    std::getline(in, first);
    return Trim(first);
}

// Waits (up to ten seconds) until window w is gone.
void WaitGone(const Server& s, const std::string& pattern, const std::string& w) {
    for (int i = 0; i < 1000; ++i) {
        std::string out;
        qel::x11test::Run(s, {"xdotool", "search", "--name", pattern}, &out);
        if (out.find(w) == std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Keys(const Server& s, const std::string& w, const std::vector<std::string>& keys) {
    qel::x11test::Run(s, {"xdotool", "windowactivate", "--sync", w});
    std::vector<std::string> args = {"xdotool", "key", "--clearmodifiers"};
    args.insert(args.end(), keys.begin(), keys.end());
    qel::x11test::Run(s, args);
}

// The editor's exit status once it has ended, waiting up to ten seconds; -1
// while it runs.
int EndsWith(int pid) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TessmarOnX11, TheSessionsEndAsksAboutUnsavedChangesAndARefusalKeepsTheEditor) {
    QEL_NEED_SERVER(server, qel::x11test::ServerWithWm);
    char tmpl[] = "/tmp/tessmar_x11_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    static const FolderDef top = [] {
        FolderDef f{"Main Menu", {ItemDef{}, ItemDef{}}};
        f.items[0].name = "First";
        f.items[1].name = "Second";
        return f;
    }();
    CfgDef def;
    def.top = &top;
    def.caption = "Session";
    ASSERT_TRUE(WriteCfg(dir + "/MENU.CFG", def));
    const std::string before = Contents(dir + "/MENU.CFG");
    std::ofstream(dir + "/win.ini") << "[intl]\n";
    setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("QEL_DRIVE_C", dir.c_str(), 1);
    setenv("QEL_BACKEND", "x11", 1);
    const int pid = qel::x11test::Spawn(*server, {TESSMAR_BIN, "C:\\MENU.CFG"});
    const std::string editor = WindowNamed(*server, "^Tessmar  -  Session$");
    ASSERT_FALSE(editor.empty());

    // An unsaved change: the first item cut.
    Keys(*server, editor, {"shift+Down", "Delete"});

    // The session ends; the question comes, and Cancel refuses.
    kill(pid, SIGTERM);
    std::string box = WindowNamed(*server, "^Tessmar$");
    ASSERT_FALSE(box.empty()) << "no question about the unsaved changes";
    Keys(*server, box, {"Escape"});
    WaitGone(*server, "^Tessmar$", box);
    // Still there: a second end of the session asks again. No ends it
    // without saving.
    kill(pid, SIGTERM);
    box = WindowNamed(*server, "^Tessmar$");
    ASSERT_FALSE(box.empty()) << "the editor did not stay after a refusal";
    Keys(*server, box, {"n"});
    EXPECT_EQ(EndsWith(pid), 0);
    EXPECT_EQ(Contents(dir + "/MENU.CFG"), before);

    qel::x11test::Stop(pid);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
