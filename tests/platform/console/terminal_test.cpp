// The DOS faces on a real terminal: the built disk's programs in a tmux
// pane of the test's own (a private server), started as at the DOS prompt
// (no display, no backend named). The pane runs a small script that notes
// the terminal's settings before and after the program and the program's
// exit status; the test reads the pane's text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the harness waits for a screen before it gives up.
constexpr auto kDeadline = std::chrono::seconds(30);

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A program's standard output; its status in *status.
std::string Output(const std::vector<std::string>& argv, int* status = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

bool HaveTmux() {
    int status = -1;
    Output({"tmux", "-V"}, &status);
    return status == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first `n` characters of a UTF-8 row, blanks at its end dropped.
std::string Cut(const std::string& row, std::size_t n) {
    std::size_t i = 0, chars = 0;
    while (i < row.size() && chars < n) {
        ++i;
        while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    std::string out = row.substr(0, i);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

class Pane : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (tools/ensure-packages.sh installs it)";
        char tmpl[] = "/tmp/console_tty_XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        dir_ = tmpl;
        fs::create_directories(dir_ + "/home/WINDOWS");
        // No X server for WIN.COM to start: the DOS programs go on alone.
        std::ofstream(dir_ + "/win.ini") << "[Qel]\nXServer=\n";
        // The pane is the whole window.
        std::ofstream(dir_ + "/tmux.conf") << "set -g status off\n";
    }
    void TearDown() override {
        if (started_) Tmux({"kill-server"});
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::string Tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-u", "-S", socket_, "-f", dir_ + "/tmux.conf"});
        return Output(args);
    }

    // `command` run from the disk's directory in a cols × rows pane, as a
    // job of a shell with job control, its process id in the file "pid".
    // The script's end shows as "end:STATUS". Stopped, the job leaves the
    // line "stopped" and the terminal's settings in "stopped", and goes on
    // in the foreground after a line of input.
    void Start(const std::string& command, int cols = 80, int rows = 25, const std::string& locale = "C.UTF-8") {
        std::ofstream(dir_ + "/run.sh") << "set -m\n"
                                        // The shell outlives a job ended by SIGINT.
                                        << "trap : INT\n"
                                        << "stty -g > before\n"
                                        << "cd " << Quote(DISK_DIR) << "\n"
                                        << "sh -c 'echo $$ > " << dir_ << "/pid; exec " << command << "'\n"
                                        << "status=$?\n"
                                        << "if [ $status = " << 128 + SIGTSTP << " ]; then\n"
                                        << "  stty -g > " << Quote(dir_ + "/stopped") << "\n"
                                        << "  echo stopped; read -r _; fg > /dev/null; status=$?\n"
                                        << "fi\n"
                                        << "stty -g > " << Quote(dir_ + "/after") << "\n"
                                        << "echo \"end:$status\"\n"
                                        // The pane stays, untouched, until the server goes.
                                        << "read -r _\n";
        // As a user's login would have it: no display, nothing asked for, a
        // UTF-8 locale and the terminal's own name.
        std::string env = "env -i PATH=" + Quote(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") +
                          " HOME=" + Quote(dir_ + "/home") + " QEL_WININI=" + Quote(dir_ + "/win.ini") +
                          " XDG_RUNTIME_DIR=" + Quote(dir_) + " LANG=" + locale + " TERM=tmux-256color";
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env += std::string(" ") + keep + "=" + Quote(v);
        // A server of its own each time: one just told to go may still
        // hold its socket.
        socket_ = dir_ + "/socket" + std::to_string(++servers_);
        Tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows), "-c", dir_,
              env + " sh run.sh"});
        started_ = true;
    }

    std::string Screen() { return Tmux({"capture-pane", "-p"}); }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args{"send-keys"};
        args.insert(args.end(), keys.begin(), keys.end());
        Tmux(args);
    }
    std::string Flag(const std::string& name) {
        std::string v = Tmux({"display-message", "-p", "#{" + name + "}"});
        while (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    }

    // Polls the pane until its text holds `text` (on row `row` alone when
    // one is given); false at the deadline.
    bool WaitFor(const std::string& text, int row = -1) {
        const auto end = Clock::now() + kDeadline;
        for (;;) {
            last_ = Screen();
            if (row < 0 && last_.find(text) != std::string::npos) return true;
            const std::vector<std::string> rows = Lines(last_);
            if (row >= 0 && static_cast<std::size_t>(row) < rows.size() && rows[static_cast<std::size_t>(row)] == text)
                return true;
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t ProgramPid() {
        const auto end = Clock::now() + kDeadline;
        while (Clock::now() < end) {
            const std::string s = ReadFile(dir_ + "/pid");
            if (!s.empty() && s.back() == '\n') return static_cast<pid_t>(std::stol(s));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Sampled a few times, the program sleeps in poll (where the host
    // says what a process waits in).
    void ExpectSleepingInPoll(pid_t pid) {
        for (int i = 0; i < 5; ++i) {
            std::string wchan = ReadFile("/proc/" + std::to_string(pid) + "/wchan");
            if (wchan.empty() || wchan == "0") {
                std::string state;
                std::istringstream(ReadFile("/proc/" + std::to_string(pid) + "/stat")) >> state >> state >> state;
                EXPECT_EQ(state, "S");
            } else {
                EXPECT_NE(wchan.find("poll"), std::string::npos) << wchan;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The terminal as the script noted it before the program and after.
    void ExpectTerminalGivenBack() {
        const std::string before = ReadFile(dir_ + "/before"), after = ReadFile(dir_ + "/after");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before) << "stty -g before and after";
        EXPECT_EQ(Flag("cursor_flag"), "1") << "the cursor shown again";
        EXPECT_EQ(Flag("keypad_cursor_flag"), "0") << "the keypad back in its normal mode";
    }

    std::string dir_, socket_, last_;
    int servers_ = 0;
    bool started_ = false;
};

TEST_F(Pane, TheInstallerDrawsItsFramesInUnicodeTakesKeysAndGivesTheTerminalBack) {
    Start("./SETUP.EXE");
    ASSERT_TRUE(WaitFor("║ Continue")) << last_;
    const std::vector<std::string> intro = Lines(last_);
    ASSERT_GE(intro.size(), 17u) << last_;
    EXPECT_EQ(intro[2], "     SETUP prepares Qel Corvane to run on your computer.");
    EXPECT_EQ(intro[11], "                         ╔══════════════════════════════╦═══════╗");
    EXPECT_EQ(intro[12], "          When you're    ║ TO                           ║ PRESS ║");
    EXPECT_EQ(intro[16], "                         ╚══════════════════════════════╩═══════╝");
    EXPECT_EQ(Flag("cursor_y") + "," + Flag("cursor_x"), "14,60") << "the cursor at the default's key";
    ExpectSleepingInPoll(ProgramPid());

    // A key not in the table changes nothing; Enter takes the default.
    Keys({"x", "Enter"});
    ASSERT_TRUE(WaitFor("Setup on a hard disk")) << last_;
    EXPECT_EQ(last_.find("SETUP prepares"), std::string::npos) << last_;
    // A lower-case letter counts; Ctrl+C in the directory field leaves.
    Keys({"h"});
    ASSERT_TRUE(WaitFor("[C:\\WINDOWS\\CORVANE")) << last_;
    EXPECT_NE(last_.find("- press the ◄─┘ key."), std::string::npos) << last_;
    Keys({"C-c"});
    ASSERT_TRUE(WaitFor("end:1\n")) << last_;
    EXPECT_NE(last_.find("     Qel Corvane is not set up yet.\n"), std::string::npos) << last_;
    ExpectTerminalGivenBack();
}

TEST_F(Pane, OutsideAUtf8LocaleTheFramesAreAscii) {
    Start("./SETUP.EXE", 80, 25, "C");
    ASSERT_TRUE(WaitFor("| Continue")) << last_;
    const std::vector<std::string> intro = Lines(last_);
    ASSERT_GE(intro.size(), 17u) << last_;
    EXPECT_EQ(intro[11], "                         +==============================+=======+");
    EXPECT_EQ(intro[12], "          When you're    | TO                           | PRESS |");
    Keys({"Enter", "Enter"});
    ASSERT_TRUE(WaitFor("- press the <-+ key.")) << last_;
    for (unsigned char c : last_) EXPECT_LT(c, 0x80) << last_;
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor("end:1\n")) << last_;
    ExpectTerminalGivenBack();
}

TEST_F(Pane, ASignalEndsTheInstallerWithTheTerminalGivenBack) {
    const struct {
        int sig;
        const char* end;
    } cases[] = {{SIGINT, "end:130"}, {SIGTERM, "end:143"}, {SIGHUP, "end:129"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.sig));
        Start("./SETUP.EXE");
        ASSERT_TRUE(WaitFor("║ Continue")) << last_;
        const pid_t pid = ProgramPid();
        ASSERT_GT(pid, 0);
        ::kill(pid, c.sig);
        ASSERT_TRUE(WaitFor(c.end)) << last_;
        ExpectTerminalGivenBack();
        // Below the screen's text, the script's line on a row of its own.
        bool alone = false;
        for (const std::string& row : Lines(last_)) alone |= row == c.end;
        EXPECT_TRUE(alone) << last_;
        EXPECT_NE(last_.find("║ Quit"), std::string::npos) << "the screen's text stays\n" << last_;
        Tmux({"kill-server"});
        started_ = false;
        fs::remove(dir_ + "/pid");
        fs::remove(dir_ + "/after");
    }
}

TEST_F(Pane, ASignalIgnoredAtTheStartStaysIgnored) {
    Start("sh -c \"trap \\\"\\\" INT; exec ./SETUP.EXE\"");
    ASSERT_TRUE(WaitFor("║ Continue")) << last_;
    const pid_t pid = ProgramPid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGINT);
    // Still there, and still taking keys.
    Keys({"q"});
    ASSERT_TRUE(WaitFor("end:")) << last_;
    EXPECT_NE(last_.find("end:1\n"), std::string::npos) << last_;
    ExpectTerminalGivenBack();
}

TEST_F(Pane, StoppedTheInstallerGivesTheTerminalBackAndContinuedTakesItAgain) {
    Start("./SETUP.EXE");
    ASSERT_TRUE(WaitFor("║ Continue")) << last_;
    const pid_t pid = ProgramPid();
    ASSERT_GT(pid, 0);
    const std::string tty = Flag("pane_tty");
    const std::string raw = Output({"stty", "-g", "-F", tty});
    EXPECT_NE(raw, ReadFile(dir_ + "/before")) << "running: raw";

    ::kill(pid, SIGTSTP);
    ASSERT_TRUE(WaitFor("stopped")) << last_;
    EXPECT_EQ(ReadFile(dir_ + "/stopped"), ReadFile(dir_ + "/before")) << "stopped: the settings as they were";
    EXPECT_EQ(Flag("cursor_flag"), "1");
    EXPECT_EQ(Flag("keypad_cursor_flag"), "0");
    // The way back left the screen's text moved up, the shell below it.
    const std::string tableHead = "          When you're    ║ TO                           ║ PRESS ║";
    const std::vector<std::string> stopped = Lines(last_);
    ASSERT_GT(stopped.size(), 12u);
    EXPECT_NE(stopped[12], tableHead) << last_;

    // Continued in the foreground: the screen drawn again where it was,
    // keys one by one again.
    Keys({"Enter"});
    ASSERT_TRUE(WaitFor(tableHead, 12)) << last_;
    EXPECT_EQ(Output({"stty", "-g", "-F", tty}), raw);
    Keys({"q"});
    ASSERT_TRUE(WaitFor("end:1\n")) << last_;
    ExpectTerminalGivenBack();
}

TEST_F(Pane, ASmallerTerminalShowsTheScreensTopLeftClipped) {
    std::vector<std::string> full[2], small[2];
    for (auto [cols, rows, shots] : {std::tuple{80, 25, full}, std::tuple{60, 20, small}}) {
        SCOPED_TRACE(cols);
        Start("./SETUP.EXE", cols, rows);
        ASSERT_TRUE(WaitFor("║ Continue")) << last_;
        shots[0] = Lines(last_);
        // After a key the next screen is drawn over the first.
        Keys({"Enter"});
        ASSERT_TRUE(WaitFor("Setup on a hard disk")) << last_;
        shots[1] = Lines(last_);
        Keys({"q"});
        ASSERT_TRUE(WaitFor("end:1\n")) << last_;
        ExpectTerminalGivenBack();
        Tmux({"kill-server"});
        started_ = false;
        fs::remove(dir_ + "/pid");
        fs::remove(dir_ + "/after");
    }
    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_EQ(small[shot].size(), 20u);
        ASSERT_GE(full[shot].size(), 20u);
        for (std::size_t r = 0; r < 20; ++r) EXPECT_EQ(small[shot][r], Cut(full[shot][r], 60)) << "row " << r;
    }
}

TEST_F(Pane, WithoutADisplayTheShellSaysItNeedsWindows) {
    // Standard error aside: the terminal shows what the program writes.
    Start("./CORVANE.EXE 2> " + dir_ + "/stderr");
    ASSERT_TRUE(WaitFor("end:")) << last_;
    const std::vector<std::string> want = {
        "",
        "Sorry, Corvane requires Microsoft Windows in order to run.",
        "If you haven't installed Windows yet, please do so first.  If",
        "Windows has been installed, and you are having trouble running",
        "it, be sure that Windows and Corvane are in a directory which",
        "is in your search path.  For more information, check your DOS",
        "User's Guide and your Windows User's Guide.",
        "end:1",
    };
    const std::vector<std::string> rows = Lines(last_);
    ASSERT_GE(rows.size(), want.size()) << last_;
    for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(rows[r], want[r]) << "row " << r << "\n" << last_;
    EXPECT_NE(ReadFile(dir_ + "/stderr").find("WIN.COM: "), std::string::npos) << "WIN.COM says why";
    ExpectTerminalGivenBack();
}

}  // namespace
