// The console on the host's terminal, through terminfo. The only file that
// includes the terminfo headers.
#include "platform/console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console/bios.h"
#include "platform/console/cp437.h"
#include "platform/console/keydecode.h"

#include <term.h>  // last: it defines macros of the capabilities' names

namespace qel::console {
namespace {

// How long bytes that may begin a key's sequence wait for the rest.
constexpr int kSequenceWaitMs = 50;
// SignalState::previous has one entry for each of these, at the same index. The list also gives
// the mask of the handler and of SignalsHeld.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

// Takes a character set or a whole locale name; without hyphens and case, "en_US.UTF-8" becomes
// "en_us.utf8" and matches.
bool Utf8Name(const char* name) {
    if (!name) return false;
    std::string n;
    for (const char* p = name; *p; ++p)
        if (*p != '-') n += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return n.find("utf8") != std::string::npos;
}

// The locale's character set, from LC_ALL, LC_CTYPE or LANG. A locale the
// host lacks (named, but not generated) still tells by its name what the
// user's terminal takes.
bool Utf8Locale() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) {
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) return Utf8Name(v);
        }
        return false;
    }
    const bool utf8 = Utf8Name(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return utf8;
}

// Goes on after a partial write or an interruption by a signal; any other error drops the rest
// silently. The signal handler calls this too, so it must keep to calls allowed there.
void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// What a signal handler needs, kept where it can read it safely.
struct SignalState {
    int inFd = -1, outFd = -1;
    int wakeWrite = -1;
    bool active = false;          // raw mode in force
    struct termios saved {};      // the terminal as it was
    struct termios raw {};
    char restore[256] = {};       // bytes that give the terminal its state back
    std::size_t restoreLen = 0;
    char reenter[64] = {};        // and that take raw mode up again
    std::size_t reenterLen = 0;
    // Set by the handler and cleared by ReadKey, hence a type that is read and written in one
    // piece.
    volatile sig_atomic_t resized = 0, continued = 0;
    struct sigaction previous[sizeof kHandled / sizeof kHandled[0]] {};
    bool installed = false;
};
// One for the process, because a signal handler gets no object. It can serve only one
// TerminalConsole at a time.
SignalState gSig;

void OnSignal(int sig);

// All handled signals are blocked while one is being handled, so giving the terminal back and
// taking it up again cannot interleave.
struct sigaction HandlerAction() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kHandled) sigaddset(&sa.sa_mask, sig);
    return sa;
}

// Changes of what the handler reads, with the handled signals held back.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kHandled) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    // Puts the old mask back instead of unblocking the signals, so a block already in force before
    // the object outlives it.
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// The byte in the pipe makes the poll in ReadKey return even when the signal came just before poll
// was entered, where no EINTR would tell of it.
void Wake() {
    if (gSig.wakeWrite >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(gSig.wakeWrite, &b, 1);
    }
}

// A background process that sets the terminal's modes gets SIGTTOU, which by default stops it, so
// SIGCONT asks this first.
bool InForeground() { return ::tcgetpgrp(gSig.inFd) == ::getpgrp(); }

void OnSignal(int sig) {
    // The handler may run between a failed call and the test of its errno, as in WriteAll or
    // ReadKey.
    const int saved = errno;
    if (sig == SIGWINCH) {
        gSig.resized = 1;
        Wake();
    } else if (sig == SIGCONT) {
        if (gSig.active && InForeground()) {
            ::tcsetattr(gSig.inFd, TCSANOW, &gSig.raw);
            WriteAll(gSig.outFd, gSig.reenter, gSig.reenterLen);
        }
        gSig.continued = 1;
        Wake();
    } else {
        if (gSig.active) {
            WriteAll(gSig.outFd, gSig.restore, gSig.restoreLen);
            ::tcsetattr(gSig.inFd, TCSANOW, &gSig.saved);
        }
        if (sig == SIGTSTP) {
            // Stopped with the terminal given back; SIGCONT takes raw mode up.
            signal(SIGTSTP, SIG_DFL);
            // The signal is blocked while its handler runs, so raise alone would leave it pending.
            // Unblocked, it stops the program inside raise. When the program is continued it goes
            // on from there and sets the handler again; the SIGCONT held back by the mask is
            // handled once this handler returns.
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTSTP);
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
            raise(SIGTSTP);
            const struct sigaction sa = HandlerAction();
            sigaction(SIGTSTP, &sa, nullptr);
        } else {
            // Ends the program as the signal would have.
            signal(sig, SIG_DFL);
            // Unblocked for the same reason, so that raise ends the program here and its parent
            // sees the signal as the cause.
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, sig);
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
            raise(sig);
        }
    }
    errno = saved;
}

// Output gathered for one write; tputs hands its bytes here.
std::string* gOut = nullptr;
// tputs passes a bare character and no context, so the string to fill is reached through gOut,
// which Put sets just around the call.
int PutByte(int c) {
    if (gOut) *gOut += static_cast<char>(c);
    return c;
}

class TerminalConsole : public ConsoleDevice {
public:
    // Finds out what the terminal can do, but leaves its modes alone until EnterRaw. The decoder
    // starts empty because its key sequences and the character set are known only further down.
    TerminalConsole(int in, int out) : in_(in), out_(out), decoder_({}, false) {
        tty_ = ::isatty(in) && ::isatty(out);
        utf8_ = Utf8Locale();
        int err = 0;
        terminfo_ = tty_ && setupterm(nullptr, out, &err) == 0;
        if (terminfo_) terminal_ = cur_term;
        if (terminfo_) {
            cup_ = Cap("cup");
            clear_ = Cap("clear");
            // Render cannot work without moving the cursor and clearing, so such a terminal gets
            // PrintPlain instead. terminal_ stays set for the destructor to free.
            if (!cup_ || !clear_) terminfo_ = false;
        }
        std::vector<KeyDecoder::Sequence> keys;
        if (terminfo_) {
            civis_ = Cap("civis");
            cnorm_ = Cap("cnorm");
            sgr0_ = Cap("sgr0");
            bold_ = Cap("bold");
            rev_ = Cap("rev");
            smkx_ = Cap("smkx");
            rmkx_ = Cap("rmkx");
            bel_ = Cap("bel");
            // Writing the last cell scrolls a terminal that wraps at once.
            cornerScrolls_ = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
            const std::pair<const char*, WORD> named[] = {
                {"kcuu1", KEY_UP},     {"kcud1", KEY_DOWN},   {"kcub1", KEY_LEFT},  {"kcuf1", KEY_RIGHT},
                {"khome", KEY_HOME},   {"kend", KEY_END},     {"kpp", KEY_PGUP},    {"knp", KEY_PGDN},
                {"kich1", KEY_INSERT}, {"kdch1", KEY_DELETE}, {"kcbt", KEY_SHIFTTAB}, {"kbs", KEY_BACKSPACE},
                {"kf11", KEY_F11},     {"kf12", KEY_F12},
            };
            for (const auto& [cap, key] : named)
                if (const char* s = Cap(cap)) keys.push_back({s, key});
            for (int n = 1; n <= 10; ++n)
                if (const char* s = Cap(("kf" + std::to_string(n)).c_str()))
                    keys.push_back({s, static_cast<WORD>(KEY_F1 + ((n - 1) << 8))});
        }
        decoder_ = KeyDecoder(std::move(keys), utf8_);
        int pipefd[2];
        // Neither end blocks: the handler cannot hang on a full pipe, and the loop that drains it
        // in ReadKey ends when it is empty.
        if (::pipe2(pipefd, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_ = pipefd[0];
            gSig.wakeWrite = pipefd[1];
        }
        gSig.inFd = in;
        gSig.outFd = out;
        QuerySize();
    }

    // The handlers go before the pipe is closed, so that no signal writes to a closed descriptor.
    // After Close the first two calls do nothing.
    ~TerminalConsole() override {
        LeaveRaw();
        UninstallSignals();
        if (wakeRead_ >= 0) ::close(wakeRead_);
        if (gSig.wakeWrite >= 0) ::close(gSig.wakeWrite);
        gSig.wakeWrite = -1;
        if (terminal_) del_curterm(terminal_);
    }

    void Written(const TextScreen& screen, std::string_view text) override {
        // With full_ set, the text is already in the screen and Render sends the cells that
        // differ. Until the first change through the video BIOS, text simply flows out as a
        // stream.
        if (full_) {
            Render(screen);
            return;
        }
        std::string out;
        for (char ch : text) {
            const auto c = static_cast<std::uint8_t>(ch);
            if (c == '\n' || c == '\r' || c == '\b') out += ch;
            else if (c == 0x07) continue;  // the beep is the device's Beep
            else out += Cp437Glyph(c, utf8_);
        }
        WriteAll(out_, out.data(), out.size());
    }

    void VideoChanged(const TextScreen& screen) override {
        // The first such change switches from the stream to the full screen for good. full_ is set
        // before EnterRaw so that the bytes QuerySize prepares for the handler include the move to
        // the bottom row.
        if (!full_) {
            full_ = true;
            shownValid_ = false;
            EnterRaw();
        }
        Render(screen);
    }

    std::optional<WORD> ReadKey(const TextScreen& screen) override {
        EnterRaw();
        Render(screen);
        if (!terminfo_ && full_) PrintPlain(screen);
        for (;;) {
            if (auto k = decoder_.Next(false)) return k;
            struct pollfd fds[2] = {{in_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
            // Waits without limit unless bytes are held back. A lone Escape is kept by
            // Next(false), poll runs out after 50 ms, and Next(true) then gives it as the key 1Bh.
            const int n = ::poll(fds, wakeRead_ >= 0 ? 2 : 1, decoder_.Waiting() ? kSequenceWaitMs : -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (n == 0) {
                if (auto k = decoder_.Next(true)) return k;
                continue;
            }
            if (wakeRead_ >= 0 && (fds[1].revents & POLLIN)) {
                char drain[64];
                while (::read(wakeRead_, drain, sizeof drain) > 0) {
                }
                if (gSig.resized || gSig.continued) {
                    gSig.resized = 0;
                    gSig.continued = 0;
                    QuerySize();
                    // After a resize or a stop the terminal's contents are unknown, so Render must
                    // clear and draw everything again.
                    shownValid_ = false;
                    Render(screen);
                }
            }
            // A hang-up or an error goes to read as well, because its answer is what ends the
            // loop; passed over, poll would return at once again and again.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
                char buf[64];
                const ssize_t got = ::read(in_, buf, sizeof buf);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (got <= 0) return decoder_.Next(true);  // the last bytes, then no more
                decoder_.Feed(buf, static_cast<std::size_t>(got));
            }
        }
    }

    int EndOfKeysStatus() const override { return 1; }

    void Beep() override {
        if (!tty_) return;
        std::string out = bel_ ? std::string(bel_) : std::string("\a");
        WriteAll(out_, out.data(), out.size());
    }

    void ChildRuns(bool runs, const TextScreen& screen) override {
        if (runs) {
            if (!raw_) return;
            // Drawn before LeaveRaw, since Render does nothing outside raw mode. The handlers stay
            // installed meanwhile but, with gSig.active false, leave the terminal alone.
            Render(screen);
            LeaveRaw();
            resumeRaw_ = true;
        } else if (resumeRaw_) {
            resumeRaw_ = false;
            EnterRaw();
            // What the program wrote is on the terminal: all of it again.
            shownValid_ = false;
        }
    }

    void Close(const TextScreen& screen) override {
        if (full_) {
            if (terminfo_) {
                Render(screen);
                // Below the text, for the prompt of the host's shell.
                int row = screen.CursorShown() ? screen.CursorRow() : LastUsedRow(screen);
                // With 25 visible rows and the cursor in row 10, the prompt goes to row 11. With
                // the cursor in row 24, the result is 25, which is no row, so the cursor goes to
                // row 24 and a newline moves on from there.
                row = std::min(row + 1, VisibleRows());
                std::string out;
                if (row < VisibleRows()) {
                    Put(out, tiparm(cup_, row, 0));
                } else {
                    Put(out, tiparm(cup_, VisibleRows() - 1, 0));
                    out += "\n";
                }
                Emit(out);
            } else {
                PrintPlain(screen);
            }
        }
        LeaveRaw();
        UninstallSignals();
    }

private:
    // tigetstr answers null for a capability the terminal lacks and -1 for a name that is no
    // string capability. Both become null here, which Put takes as nothing to send.
    static const char* Cap(const char* name) {
        char* s = tigetstr(const_cast<char*>(name));
        return s && s != reinterpret_cast<char*>(-1) ? s : nullptr;
    }
    static void Put(std::string& out, const char* s) {
        if (!s) return;
        gOut = &out;
        tputs(s, 1, PutByte);
        gOut = nullptr;
    }
    void Emit(const std::string& s) { WriteAll(out_, s.data(), s.size()); }

    // At most the 25 rows and 80 columns of a default TextScreen; on a smaller terminal the cells
    // beyond its edge are not drawn.
    int VisibleRows() const { return std::min(termRows_, 25); }
    int VisibleCols() const { return std::min(termCols_, 80); }

    // Gives -1 for a blank screen: PrintPlain then prints no rows, and Close puts the prompt in
    // row 0.
    static int LastUsedRow(const TextScreen& screen) {
        for (int r = screen.Rows() - 1; r >= 0; --r)
            if (!screen.RowText(r).empty()) return r;
        return -1;
    }

    // Asks the terminal for its size, then terminfo, and otherwise keeps the last one known. It
    // also makes up the handler's bytes in advance, because tputs and strings that allocate may
    // not be used inside a signal handler.
    void QuerySize() {
        struct winsize ws {};
        if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            termRows_ = ws.ws_row;
            termCols_ = ws.ws_col;
        } else if (terminfo_) {
            const int l = tigetnum(const_cast<char*>("lines")), c = tigetnum(const_cast<char*>("cols"));
            if (l > 0) termRows_ = l;
            if (c > 0) termCols_ = c;
        }
        if (terminfo_) {
            // The way back, for a signal that ends the program meanwhile.
            std::string r;
            Put(r, sgr0_);
            Put(r, cnorm_);
            Put(r, rmkx_);
            if (full_) {
                Put(r, tiparm(cup_, VisibleRows() - 1, 0));
                r += "\r\n";
            }
            std::string e;
            Put(e, smkx_);
            const SignalsHeld held;
            // Both buffers are replaced or neither is; when one text is too long, the former bytes
            // stay in use.
            if (r.size() < sizeof gSig.restore && e.size() < sizeof gSig.reenter) {
                std::memcpy(gSig.restore, r.data(), r.size());
                gSig.restoreLen = r.size();
                std::memcpy(gSig.reenter, e.data(), e.size());
                gSig.reenterLen = e.size();
            }
        }
    }

    void InstallSignals() {
        if (gSig.installed) return;
        const struct sigaction sa = HandlerAction();
        for (std::size_t i = 0; i < std::size(kHandled); ++i) {
            // Recorded for the signals passed over as well, since UninstallSignals puts back every
            // entry.
            sigaction(kHandled[i], nullptr, &gSig.previous[i]);
            // A signal the program was started to ignore (nohup, a job
            // without job control) stays ignored.
            if (gSig.previous[i].sa_handler == SIG_IGN && kHandled[i] != SIGCONT && kHandled[i] != SIGWINCH)
                continue;
            sigaction(kHandled[i], &sa, nullptr);
        }
        gSig.installed = true;
    }
    void UninstallSignals() {
        if (!gSig.installed) return;
        for (std::size_t i = 0; i < std::size(kHandled); ++i) sigaction(kHandled[i], &gSig.previous[i], nullptr);
        gSig.installed = false;
    }

    void EnterRaw() {
        if (raw_ || !tty_) return;
        struct termios t {};
        if (::tcgetattr(in_, &t) != 0) return;
        gSig.saved = t;
        // Without ICANON and ECHO keys come one by one and unseen; without ISIG Ctrl+C arrives as
        // byte 3 and not as SIGINT. With ICRNL off, Enter stays 0Dh. The output flags are left
        // alone, so a newline is still treated as before.
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        gSig.raw = t;
        QuerySize();
        InstallSignals();
        // Set after the saved modes, the raw modes and the bytes are ready, and before the modes
        // change, so a signal in between finds all it needs to give the terminal back.
        gSig.active = true;
        ::tcsetattr(in_, TCSADRAIN, &t);
        raw_ = true;
        if (terminfo_) {
            std::string out;
            Put(out, smkx_);
            Emit(out);
        }
    }

    void LeaveRaw() {
        if (!raw_) return;
        if (terminfo_) {
            std::string out;
            Put(out, sgr0_);
            Put(out, cnorm_);
            Put(out, rmkx_);
            Emit(out);
        }
        gSig.active = false;
        ::tcsetattr(in_, TCSADRAIN, &gSig.saved);
        raw_ = false;
    }

    void SetAttr(std::string& out, std::uint8_t attr) {
        if (attr == attr_) return;
        // Bold and reverse only add to what is in force, so the reset comes first. 0Fh gives bold,
        // 70h reverse and 1Fh both; colours are not shown.
        Put(out, sgr0_);
        if (attr & 0x08) Put(out, bold_);
        if (attr & 0x70) Put(out, rev_);
        attr_ = attr;
    }

    void Render(const TextScreen& screen) {
        if (!full_ || !terminfo_ || !raw_) return;
        const int rows = VisibleRows(), cols = VisibleCols();
        std::string out;
        if (!shownValid_) {
            Put(out, sgr0_);
            attr_ = 7;
            Put(out, clear_);
            // A default cell is what a cleared terminal shows, so blank cells of attribute 7 need
            // no output.
            shown_.assign(static_cast<std::size_t>(screen.Rows() * screen.Cols()), Cell{});
            shownValid_ = true;
            cursorHidden_ = false;
            // Raw mode may have begun before full_ was set; this renews the handler's bytes with
            // the move to the bottom row.
            QuerySize();
        }
        int atRow = -1, atCol = -1;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                Cell& was = shown_[static_cast<std::size_t>(r * screen.Cols() + c)];
                const Cell& is = screen.At(r, c);
                if (was == is) continue;
                if (cornerScrolls_ && r == termRows_ - 1 && c == termCols_ - 1) continue;
                // The cursor is moved only when it is not already there: changes at (3,5) and
                // (3,6) share one move, another at (3,9) needs a second.
                if (r != atRow || c != atCol) Put(out, tiparm(cup_, r, c));
                SetAttr(out, is.attr);
                out += Cp437Glyph(is.ch, utf8_);
                was = is;
                atRow = r;
                atCol = c + 1 < termCols_ ? c + 1 : -1;  // the column after the last: the terminal's own
            }
        }
        SetAttr(out, 7);
        // Comes last because drawing has moved the cursor. One that stands outside the visible
        // part is hidden.
        if (screen.CursorShown() && screen.CursorRow() < rows && screen.CursorCol() < cols) {
            Put(out, tiparm(cup_, screen.CursorRow(), screen.CursorCol()));
            if (cursorHidden_) Put(out, cnorm_);
            cursorHidden_ = false;
        } else if (!cursorHidden_) {
            Put(out, civis_);
            cursorHidden_ = true;
        }
        Emit(out);
    }

    // Without terminfo: the screen's rows, when they changed.
    void PrintPlain(const TextScreen& screen) {
        std::string text;
        for (int r = 0; r <= LastUsedRow(screen); ++r) {
            std::string row;
            if (utf8_) {
                row = screen.RowText(r);
            } else {
                for (int c = 0; c < screen.Cols(); ++c) row += Cp437ToAscii(screen.At(r, c).ch);
                // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole
                // row is erased.
                row.erase(row.find_last_not_of(' ') + 1);
            }
            text += row + "\n";
        }
        if (text == printed_) return;
        printed_ = text;
        Emit(text);
    }

    int in_, out_;
    bool tty_ = false, utf8_ = false, terminfo_ = false;
    const char *cup_ = nullptr, *clear_ = nullptr, *civis_ = nullptr, *cnorm_ = nullptr, *sgr0_ = nullptr,
               *bold_ = nullptr, *rev_ = nullptr, *smkx_ = nullptr, *rmkx_ = nullptr, *bel_ = nullptr;
    bool cornerScrolls_ = false;
    TERMINAL* terminal_ = nullptr;
    KeyDecoder decoder_;
    int wakeRead_ = -1;
    int termRows_ = 24, termCols_ = 80;
    bool raw_ = false, full_ = false, resumeRaw_ = false;
    bool shownValid_ = false, cursorHidden_ = false;
    std::uint8_t attr_ = 7;
    std::vector<Cell> shown_;
    std::string printed_;
};

}  // namespace

// The descriptors remain the caller's; the device closes only its own pipe. When they are no
// terminal, raw mode is never entered and a full screen comes out through PrintPlain.
std::unique_ptr<ConsoleDevice> OpenTerminalConsole(int inFd, int outFd) {
    return std::make_unique<TerminalConsole>(inFd, outFd);
}

}  // namespace qel::console
