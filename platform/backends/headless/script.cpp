// The automation script's lines: keys, typing, the mouse, waiting on the
// virtual clock, screenshots, the window dump, closing and quitting.
#include "platform/backends/headless/script.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backends/headless/headless.h"
#include "platform/gdi/png.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/scriptfile.h"
#include "platform/user/hooks.h"
#include "platform/user/user.h"

namespace qel {
namespace {

// Turns a script, line by line, into queued input events, window changes, screenshots and text
// dumps, and moves the virtual clock for the program. Wait and Poll drive it: they hand out queued
// events first, then let a pending wait advance the time, and otherwise call RunNextLine. That
// trims the line, passes it to Run and echoes the result under the line's number. Run splits the
// line into words and queues input through Key, Mods and Mouse. A line that fails ends the script
// with status 3; quit or the end of the lines ends it with 0.
constexpr WORD kAlt = 0x100;
// The longest `wait`: an hour of virtual time.
constexpr long long kMaxWaitMs = 3600000;
// Control messages the dump asks (the Win16 numbers).
constexpr WORD kBmGetCheck = WM_USER + 0;
// The same number as kBmGetCheck: what the message means depends on the class of the window, so
// DumpRec tests the class name before sending either.
constexpr WORD kEmGetSel = WM_USER + 0;
constexpr WORD kLbGetCurSel = WM_USER + 9;
constexpr WORD kLbGetText = WM_USER + 10;
constexpr WORD kLbGetTextLen = WM_USER + 11;
constexpr WORD kLbGetCount = WM_USER + 12;
constexpr DWORD kEsMultiline = 0x0004;
constexpr DWORD kEsPassword = 0x0020;

// Also takes off a carriage return, so lines ending in CR LF work. A line of blanks alone gives
// the empty string, which RunNextLine skips.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
    // Quoted words keep their blanks (and their quotes).
    std::vector<std::string> out;
    // For example, window add "My App" iconic gives four words, the third being "My App" with its
    // quotes, which WindowLine later checks and strips.
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        std::size_t j = i;
        if (s[i] == '"' || (s[i] == '@' && i + 1 < s.size() && s[i + 1] == '"')) {
            // After @ the search starts one place further on, past the opening quote. A quote that
            // is never closed takes the rest of the line.
            j = s.find('"', s[i] == '"' ? i + 1 : i + 2);
            j = j == std::string::npos ? s.size() : j + 1;
        } else {
            while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        }
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::optional<WORD> KeyByName(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The virtual key codes of letters and digits are their ASCII codes, hence the upper case
    // above. A lone F is caught here as the letter.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<WORD>(name[0]);
    if (name.size() == 7 && name.rfind("NUMPAD", 0) == 0 && name[6] >= '0' && name[6] <= '9')
        return static_cast<WORD>(VK_NUMPAD0 + name[6] - '0');
    if (name.size() >= 2 && name[0] == 'F') {
        int n = std::atoi(name.c_str() + 1);
        // atoi stops at the first non-digit and would read F1X as 1, so the digits are checked
        // too. F5 gives VK_F1 + 4; F13 finds no key.
        if (n >= 1 && n <= 12 && name.find_first_not_of("0123456789", 1) == std::string::npos)
            return static_cast<WORD>(VK_F1 + n - 1);
    }
    static const std::pair<const char*, WORD> names[] = {
        {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
        {"BACK", VK_BACK},     {"TAB", VK_TAB},      {"SPACE", VK_SPACE},   {"UP", VK_UP},
        {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},    {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},
        {"END", VK_END},       {"PRIOR", VK_PRIOR},  {"NEXT", VK_NEXT},     {"INSERT", VK_INSERT},
        {"DELETE", VK_DELETE}, {"SHIFT", VK_SHIFT},  {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
        {"ALT", VK_MENU},      {"MENU", VK_MENU},
    };
    for (auto& [n, vk] : names)
        if (name == n) return vk;
    return std::nullopt;
}

// "ctrl+shift+A" -> modifiers and key.
bool ParseKey(const std::string& name, WORD& vk, WORD& mods) {
    mods = 0;
    std::string rest = name;
    for (;;) {
        std::size_t plus = rest.find('+');
        // A plus sign in first place is not a separator; it stays in the rest, which then has to
        // be a key name.
        if (plus == std::string::npos || plus == 0) break;
        std::string m = rest.substr(0, plus);
        if (strcasecmp(m.c_str(), "shift") == 0) mods |= MK_SHIFT;
        else if (strcasecmp(m.c_str(), "ctrl") == 0) mods |= MK_CONTROL;
        else if (strcasecmp(m.c_str(), "alt") == 0) mods |= kAlt;
        else return false;
        // For ctrl+shift+A the loop collects MK_CONTROL and then MK_SHIFT, and leaves "A" for
        // KeyByName.
        rest = rest.substr(plus + 1);
    }
    auto k = KeyByName(rest);
    if (!k) return false;
    vk = *k;
    return true;
}

// The key (and Shift) that types a character on a US keyboard; vk 0 if none.
void KeyForChar(std::uint8_t c, WORD& vk, bool& shift) {
    shift = false;
    vk = 0;
    if (c >= 'a' && c <= 'z') vk = static_cast<WORD>(c - 32);
    else if (c >= 'A' && c <= 'Z') {
        vk = c;
        shift = true;
    } else if (c >= '0' && c <= '9') vk = c;
    else if (c == ' ') vk = VK_SPACE;
    else if (c == '\t') vk = VK_TAB;
    else {
        // plain, shifted and codes run in step, one key per index, and must stay equally long: "/"
        // and "?" both stand at index 5, so both give 0xBF, the second with Shift.
        static const char* plain = ";=,-./`[\\]'";
        static const char* shifted = ":+<_>?~{|}\"";
        static const WORD codes[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
        // The index is the digit on the same key: "!" stands at 1 and so is typed as Shift and 1.
        static const char* digitsShifted = ")!@#$%^&*(";
        for (int i = 0; plain[i]; ++i) {
            if (c == static_cast<std::uint8_t>(plain[i])) vk = codes[i];
            if (c == static_cast<std::uint8_t>(shifted[i])) {
                vk = codes[i];
                shift = true;
            }
        }
        for (int i = 0; i < 10; ++i)
            if (c == static_cast<std::uint8_t>(digitsShifted[i])) {
                vk = static_cast<WORD>('0' + i);
                shift = true;
            }
    }
}

std::string ClassOf(HWND h) {
    char buf[128];
    GetClassName(h, buf, sizeof buf);
    return buf;
}

std::string TextOf(HWND h) {
    int n = GetWindowTextLength(h);
    // One more than the length, for the closing zero that GetWindowText writes; the resize below
    // then cuts the string to what really arrived.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(h, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

// Escapes quotes, backslashes and line ends, so that a text of several lines stays on one line of
// the output.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "\"";
}

std::vector<HWND> Children(HWND h) {
    std::vector<HWND> v;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
    return v;
}

std::vector<HWND> OurTopLevels() {
    std::vector<HWND> v;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
    return v;
}

// A selector in quotes must equal the window's whole text, case included; one without is a class
// name, compared without regard to case.
bool Matches(HWND h, const std::string& sel) {
    if (sel.size() >= 2 && sel.front() == '"') {
        std::string t = sel.substr(1, sel.size() - 2);
        return TextOf(h) == t;
    }
    return strcasecmp(ClassOf(h).c_str(), sel.c_str()) == 0;
}

HWND FindRec(HWND h, const std::string& sel) {
    // A hidden window ends the search of its whole branch. A visible one is tested before its
    // children, so the outermost match wins.
    if (!IsWindowVisible(h)) return 0;
    if (Matches(h, sel)) return h;
    for (HWND c : Children(h))
        if (HWND r = FindRec(c, sel)) return r;
    return 0;
}

// h itself is not tested. Each child comes before its own descendants, and a hidden child with the
// right id is passed over.
HWND FindId(HWND h, int id) {
    for (HWND c : Children(h)) {
        if (GetDlgCtrlID(c) == id && IsWindowVisible(c)) return c;
        if (HWND r = FindId(c, id)) return r;
    }
    return 0;
}

// Writes one line for the window, a menu line below it if it has one, and then its children, each
// level two blanks further in.
void DumpRec(HWND h, int depth, std::string& out) {
    std::string ind(static_cast<std::size_t>(depth) * 2, ' ');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04X", h);
    RECT r;
    GetWindowRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    std::string cls = ClassOf(h);
    // The lower-case copy is for comparing; the dump itself shows the class name as registered.
    std::string lc = cls;
    for (auto& c : lc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = TextOf(h);
    // A password field's text stays hidden here too: one mask character each.
    if (lc == "edit" && (style & kEsPassword) && !(style & kEsMultiline)) text.assign(text.size(), '*');
    std::ostringstream o;
    o << ind << buf << " class=" << Quote(cls) << " text=" << Quote(text);
    bool child = (style & WS_CHILD) != 0;
    if (child) o << " id=" << GetDlgCtrlID(h);
    o << " rect=(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
    std::snprintf(buf, sizeof buf, "0x%08X", style);
    o << " style=" << buf;
    if (IsWindowVisible(h)) o << " visible";
    o << (IsWindowEnabled(h) ? " enabled" : " disabled");
    if (GetActiveWindow() == h) o << " active";
    if (GetFocus() == h) o << " focus";
    if (IsIconic(h)) o << " iconic";
    if (IsZoomed(h)) o << " zoomed";
    if (lc == "button") o << " checked=" << SendMessage(h, kBmGetCheck, 0, 0);
    if (lc == "edit") {
        // Both ends come packed in one value: 0x00050002 is shown as sel=(2,5).
        DWORD sel = static_cast<DWORD>(SendMessage(h, kEmGetSel, 0, 0));
        o << " sel=(" << LOWORD(sel) << "," << HIWORD(sel) << ")";
    }
    if (lc == "listbox") {
        int n = static_cast<int>(SendMessage(h, kLbGetCount, 0, 0));
        o << " items=[";
        for (int i = 0; i < n; ++i) {
            int len = static_cast<int>(SendMessage(h, kLbGetTextLen, static_cast<WORD>(i), 0));
            // Room for the item and its closing zero; a negative length, which reports an error,
            // counts as 0.
            std::string t(static_cast<std::size_t>(std::max(0, len)) + 1, '\0');
            SendMessage(h, kLbGetText, static_cast<WORD>(i), FarPtr(t.data()));
            t.resize(std::strlen(t.c_str()));
            o << (i ? "," : "") << Quote(t);
        }
        // The cast to a signed 16-bit value shows "no selection" as -1 and not as 65535.
        o << "] cursel=" << static_cast<std::int16_t>(SendMessage(h, kLbGetCurSel, 0, 0));
    }
    auto bar = [&](const char* name, int which) {
        int lo, hi;
        GetScrollRange(h, which, &lo, &hi);
        o << " " << name << "=(" << lo << "," << hi << "," << GetScrollPos(h, which) << ")";
    };
    if (lc == "scrollbar") bar("scroll", SB_CTL);
    else {
        if (style & WS_VSCROLL) bar("vscroll", SB_VERT);
        if (style & WS_HSCROLL) bar("hscroll", SB_HORZ);
    }
    out += o.str() + "\n";
    // Children are left out because Windows keeps a child's id where a top-level window has its
    // menu.
    if (!child && GetMenu(h)) {
        const auto& hooks = GetMenuHooks();
        std::string m;
        // Without a hook to describe the menu bar, the number of the menu handle is shown.
        if (hooks.describeMenuBar) hooks.describeMenuBar(h, m);
        else m = "(menu " + std::to_string(GetMenu(h)) + ")";
        out += ind + "  menu: " + m + "\n";
    }
    for (HWND c : Children(h)) DumpRec(c, depth + 1, out);
}

}  // namespace

ScriptRunner::ScriptRunner(HeadlessBackend& backend) : backend_(backend) {
    out_ = [](const std::string& s) {
        std::fputs(s.c_str(), stdout);
        std::fflush(stdout);
    };
    err_ = [](const std::string& s) {
        std::fputs(s.c_str(), stderr);
        std::fflush(stderr);
    };
    finish_ = [](int status) {
        // _Exit does not write out buffered output, so all open streams are flushed first.
        std::fflush(nullptr);
        qel::ReleaseInstanceLocks();  // no exit handlers run after _Exit
        std::_Exit(status);
    };
}

bool ScriptRunner::LoadFile(const std::string& path, std::string* error) {
    std::vector<std::string> lines;
    // Read into a local list, so that a failure leaves the lines loaded before and the position in
    // them untouched.
    if (!ReadScriptFile(path, lines, error)) return false;
    lines_ = std::move(lines);
    next_ = 0;
    return true;
}

void ScriptRunner::LoadText(const std::string& text) {
    lines_ = ScriptLines(text);
    next_ = 0;
}

void ScriptRunner::End(int status) {
    // Set before the handler is called: a handler that returns, unlike the default one, relies on
    // it to keep Wait and Poll from running more lines.
    finished_ = true;
    if (finish_) finish_(status);
}

HWND ScriptRunner::Select(const std::string& sel) {
    if (sel.empty()) return 0;
    // #23 looks for the control with id 23 in the active window alone; any other selector searches
    // all top-level windows in stacking order.
    if (sel[0] == '#') {
        int id = std::atoi(sel.c_str() + 1);
        HWND act = GetActiveWindow();
        return act ? FindId(act, id) : 0;
    }
    for (HWND h : OurTopLevels())
        if (HWND r = FindRec(h, sel)) return r;
    return 0;
}

std::string ScriptRunner::Dump() {
    std::string out;
    for (HWND h : OurTopLevels()) DumpRec(h, 0, out);
    POINT p;
    GetCaretPos(&p);
    HWND cw = CaretOwner();
    char buf[96];
    if (cw) std::snprintf(buf, sizeof buf, "caret: window=%04X pos=(%d,%d)\n", cw, p.x, p.y);
    else std::snprintf(buf, sizeof buf, "caret: none\n");
    out += buf;
    return out;
}

void ScriptRunner::Key(WORD vk, bool down, WORD mods, std::uint8_t ch) {
    BackendEvent ev;
    ev.kind = BackendEvent::Kind::Key;
    ev.vk = vk;
    ev.down = down;
    ev.ch = ch;
    ev.modifiers = mods;
    backend_.Inject(ev);
}

void ScriptRunner::Mods(WORD mods, bool down) {
    // Pressed in the order Ctrl, Alt, Shift and released the other way.
    WORD held = down ? 0 : mods;
    // `held` is the state after each step, as a keyboard would report it. Ctrl+Shift going down
    // sends Ctrl with MK_CONTROL, then Shift with both flags; going up, Shift is sent with
    // MK_CONTROL and Ctrl with 0.
    auto one = [&](WORD flag, WORD vk) {
        if (!(mods & flag)) return;
        held = down ? static_cast<WORD>(held | flag) : static_cast<WORD>(held & ~flag);
        Key(vk, down, held);
    };
    if (down) {
        one(MK_CONTROL, VK_CONTROL);
        one(kAlt, VK_MENU);
        one(MK_SHIFT, VK_SHIFT);
    } else {
        one(MK_SHIFT, VK_SHIFT);
        one(kAlt, VK_MENU);
        one(MK_CONTROL, VK_CONTROL);
    }
}

// The caller gives the time, so that all events of one click can carry the same one.
void ScriptRunner::Mouse(BackendEvent::Kind kind, POINT pt, int button, bool down, WORD mods, DWORD time) {
    BackendEvent ev;
    ev.kind = kind;
    ev.pt = pt;
    ev.button = button;
    ev.down = down;
    ev.modifiers = mods;
    ev.time = time;
    backend_.Inject(ev);
}

// The line must hold at least one word, which RunNextLine ensures by skipping blank lines. On
// success `what` tells what was done, on failure what was wrong.
bool ScriptRunner::Run(const std::string& line, std::string& what) {
    std::vector<std::string> w = Words(line);
    const std::string cmd = w[0];
    auto rest = [&]() {
        // Skips a single blank after the command, so further blanks belong to the text that type
        // sends.
        std::size_t p = line.find(cmd) + cmd.size();
        if (p < line.size() && line[p] == ' ') ++p;
        return p < line.size() ? line.substr(p) : std::string();
    };
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        if (w.size() < 2) {
            what = "a key name is missing";
            return false;
        }
        if (cmd != "key" && w.size() != 2) {
            what = cmd + " takes one key";
            return false;
        }
        // All names are parsed before the first event is queued, so an unknown key in the middle
        // of a line sends nothing.
        std::vector<std::pair<WORD, WORD>> keys;
        for (std::size_t i = 1; i < w.size(); ++i) {
            WORD vk, mods;
            if (!ParseKey(w[i], vk, mods)) {
                what = "unknown key \"" + w[i] + "\"";
                return false;
            }
            keys.emplace_back(vk, mods);
        }
        for (auto [vk, mods] : keys) {
            // key presses and releases each combination in turn. keydown stops after the press
            // with the modifiers still held, and keyup lets go of the key and then of them.
            if (cmd != "keyup") {
                Mods(mods, true);
                Key(vk, true, mods);
            }
            if (cmd != "keydown") {
                Key(vk, false, mods);
                Mods(mods, false);
            }
        }
        what = cmd == "key" ? "pressed " + std::to_string(keys.size()) + " key(s)" : cmd == "keydown" ? "held" : "released";
        return true;
    }
    if (cmd == "type") {
        std::string text = rest();
        for (unsigned char c : text) {
            WORD vk;
            bool shift;
            // "A" becomes Shift down, A down, A up, Shift up. A character with no key on the US
            // layout goes out with vk 0 and its code in `ch`.
            KeyForChar(c, vk, shift);
            WORD mods = shift ? MK_SHIFT : 0;
            if (shift) Key(VK_SHIFT, true, MK_SHIFT);
            Key(vk, true, mods, c);
            Key(vk, false, mods, c);
            if (shift) Key(VK_SHIFT, false, 0);
        }
        what = "typed " + std::to_string(text.size()) + " character(s)";
        return true;
    }
    if (cmd == "move" || cmd == "click" || cmd == "dblclick" || cmd == "press" || cmd == "release") {
        std::size_t i = 1;
        POINT pt{};
        HWND target = 0;
        if (i < w.size() && w[i][0] == '@') {
            std::string sel = w[i].substr(1);
            target = Select(sel);
            if (!target) {
                what = "no visible window matches " + sel;
                return false;
            }
            ++i;
        }
        if (i + 2 > w.size()) {
            what = "a point X Y is missing";
            return false;
        }
        char* end1;
        char* end2;
        long x = std::strtol(w[i].c_str(), &end1, 10), y = std::strtol(w[i + 1].c_str(), &end2, 10);
        // Anything left after the number is an error, and the limits are those of the 16-bit
        // point. A number too big for strtol is clamped and so fails the same test.
        if (*end1 || *end2 || x < -32768 || x > 32767 || y < -32768 || y > 32767) {
            what = "bad point \"" + w[i] + " " + w[i + 1] + "\"";
            return false;
        }
        pt = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        // With @SEL the point counts from the target's client area: 5 3 in a window whose client
        // area starts at (100,50) means (105,53).
        if (target) ClientToScreen(target, &pt);
        WORD mods = 0;
        for (i += 2; i < w.size(); ++i) {
            if (w[i] == "shift") mods |= MK_SHIFT;
            else if (w[i] == "ctrl") mods |= MK_CONTROL;
            else {
                what = "unknown word \"" + w[i] + "\"";
                return false;
            }
        }
        using K = BackendEvent::Kind;
        // Presses of separate lines never make a double click between them.
        DWORD now = GetCurrentTime();
        DWORD t = now;
        if (cmd == "click" || cmd == "dblclick" || cmd == "press") {
            DWORD gap = GetDoubleClickTime() + 1;
            // With a double-click time of 500 the gap is 501: after a press at 1000, one at 1200
            // is stamped 1501. The signed difference copes with a wrap of the clock.
            if (anyPress_ && static_cast<LONG>(t - (lastPressTime_ + gap)) < 0) t = lastPressTime_ + gap;
            anyPress_ = true;
            lastPressTime_ = t;
        }
        Mods(mods, true);
        // The pointer moves to the spot before the button changes, as a real mouse would.
        Mouse(K::MouseMove, pt, 0, false, mods, t);
        if (cmd == "click" || cmd == "dblclick" || cmd == "press") Mouse(K::MouseButton, pt, 1, true, mods, t);
        if (cmd == "click" || cmd == "dblclick" || cmd == "release") Mouse(K::MouseButton, pt, 1, false, mods, t);
        if (cmd == "dblclick") {
            // The second press has the same time and place as the first, which makes the pair a
            // double click.
            Mouse(K::MouseButton, pt, 1, true, mods, t);
            Mouse(K::MouseButton, pt, 1, false, mods, t);
        }
        Mods(mods, false);
        // The events are still in the queue here, so this names the window under the point before
        // the program has reacted to them.
        HWND under = WindowFromPoint(pt);
        what = cmd + " at (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
        if (under) what += " on class=" + Quote(ClassOf(under));
        return true;
    }
    if (cmd == "wait") {
        // Virtual time runs timer by timer: an absurd wait would run the
        // program's timers for ever.
        char* end = nullptr;
        errno = 0;
        // With the wrong number of words strtoll is not called and `end` stays null; the next line
        // therefore has to test the count before it looks at *end.
        long long ms = w.size() == 2 ? std::strtoll(w[1].c_str(), &end, 10) : -1;
        if (w.size() != 2 || *end || w[1].empty() || errno == ERANGE || ms < 0 || ms > kMaxWaitMs) {
            what = "wait takes a number of milliseconds from 0 to " + std::to_string(kMaxWaitMs) + " (an hour)";
            return false;
        }
        // Just sets the goal. The clock moves later, in Wait or Poll, so that timers due on the
        // way get their turn.
        waitUntil_ = clock::Now() + static_cast<std::uint64_t>(ms);
        what = "waiting " + std::to_string(ms) + " ms";
        return true;
    }
    if (cmd == "screenshot") {
        if (w.size() < 2 || w.size() > 3) {
            what = "screenshot takes FILE.png and an optional @SEL";
            return false;
        }
        Surface shot = backend_.Composite();
        if (w.size() == 3) {
            if (w[2][0] != '@') {
                what = "expected @SEL after the file name";
                return false;
            }
            HWND h = Select(w[2].substr(1));
            if (!h) {
                what = "no visible window matches " + w[2].substr(1);
                return false;
            }
            RECT r;
            GetWindowRect(h, &r);
            // The part outside the screen is cut off: on a screen 640 wide, a window at
            // (600,10,700,60) gives a picture of 40x50.
            int l = std::max<int>(0, r.left), t = std::max<int>(0, r.top);
            int rr = std::min<int>(shot.width, r.right), b = std::min<int>(shot.height, r.bottom);
            Surface crop;
            // A window wholly off the screen would give a negative size, which is held to 0.
            crop.Resize(std::max(0, rr - l), std::max(0, b - t));
            for (int y = 0; y < crop.height; ++y)
                for (int x = 0; x < crop.width; ++x) crop.Row(y)[x] = shot.Row(t + y)[l + x];
            shot = std::move(crop);
        }
        if (!WritePng(shot, w[1])) {
            what = "cannot write " + w[1];
            return false;
        }
        what = "wrote " + w[1] + " (" + std::to_string(shot.width) + "x" + std::to_string(shot.height) + ")";
        return true;
    }
    if (cmd == "dump") {
        if (w.size() != 1) {
            what = "dump takes nothing";
            return false;
        }
        out_(Dump());
        what = "dumped";
        return true;
    }
    if (cmd == "close") {
        HWND a = GetActiveWindow();
        if (!a) {
            what = "no active window";
            return false;
        }
        // Posted and not sent, so this line is finished before the window reacts, and later lines
        // can answer a question the program asks on closing.
        PostMessage(a, WM_CLOSE, 0, 0);
        what = "WM_CLOSE to " + Quote(TextOf(a));
        return true;
    }
    if (cmd == "window") return WindowLine(w, what);
    if (cmd == "quit") {
        // Only reports here; RunNextLine ends the script after it has echoed the line.
        what = "quit";
        return true;
    }
    what = "unknown command \"" + cmd + "\"";
    return false;
}

// Other programs' windows: window add "TITLE" [iconic] [popup] [instance N] [refuse],
// window iconify|restore|close "TITLE".
bool ScriptRunner::WindowLine(const std::vector<std::string>& w, std::string& what) {
    // Needs both quotes; "" passes as an empty title.
    auto quoted = [](const std::string& s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; };
    if (w.size() < 3 || !quoted(w[2])) {
        what = "window takes add, iconify, restore or close and a \"TITLE\"";
        return false;
    }
    const std::string& verb = w[1];
    const std::string title = w[2].substr(1, w[2].size() - 2);
    if (verb == "add") {
        bool iconic = false, popup = false, refuse = false;
        unsigned long instance = 0;
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (w[i] == "iconic") iconic = true;
            else if (w[i] == "popup") popup = true;
            else if (w[i] == "refuse") refuse = true;
            else if (w[i] == "instance" && i + 1 < w.size()) {
                char* end = nullptr;
                instance = std::strtoul(w[++i].c_str(), &end, 10);
                // 0 is refused because AddForeignWindow takes it to mean that no instance was
                // given. The upper limit keeps script numbers below 0x10000, where the window ids
                // that serve as instances begin.
                if (*end || instance == 0 || instance > 0xFFFF) {
                    what = "instance takes a number from 1 to 65535";
                    return false;
                }
            } else {
                what = "unknown word \"" + w[i] + "\"";
                return false;
            }
        }
        backend_.AddForeignWindow(title, iconic, popup, static_cast<std::uint32_t>(instance), refuse);
        what = "another program's window " + Quote(title) + (iconic ? ", iconic" : "") + (popup ? ", a pop-up" : "");
        return true;
    }
    if (w.size() != 3) {
        what = "window " + verb + " takes only a \"TITLE\"";
        return false;
    }
    bool ok = false;
    // Both verbs share one call: iconify passes true, restore false.
    if (verb == "iconify" || verb == "restore") ok = backend_.SetForeignIconic(title, verb == "iconify");
    else if (verb == "close") ok = backend_.RemoveForeignWindow(title);
    else {
        what = "window takes add, iconify, restore or close, not \"" + verb + "\"";
        return false;
    }
    if (!ok) {
        what = "no other program's window is titled " + Quote(title);
        return false;
    }
    what = verb == "close" ? Quote(title) + " closed" : verb == "iconify" ? Quote(title) + " is an icon" : Quote(title) + " restored";
    return true;
}

bool ScriptRunner::RunNextLine() {
    while (next_ < lines_.size()) {
        // The position moves on before the line runs. n counts from 0, and the messages show n +
        // 1.
        std::size_t n = next_++;
        std::string line = Trim(lines_[n]);
        if (line.empty() || line[0] == '#') continue;
        std::string what;
        bool ok = Run(line, what);
        if (!ok) {
            err_("script line " + std::to_string(n + 1) + ": " + line + ": " + what + "\n");
            End(3);
            return false;
        }
        // For example "3: wait 50 -> waiting 50 ms".
        out_(std::to_string(n + 1) + ": " + line + " -> " + what + "\n");
        if (line == "quit") {
            End(0);
            return false;
        }
        return true;
    }
    out_("script ended\n");
    End(0);
    return false;
}

// True hands the program an event or a Wake; false means that its deadline has come or the script
// has finished.
bool ScriptRunner::Wait(BackendEvent& ev, std::optional<DWORD> deadline) {
    polledLine_ = false;
    for (;;) {
        if (backend_.PopPending(ev)) return true;
        if (finished_) return false;
        if (waitUntil_) {
            std::uint64_t now = clock::Now();
            if (deadline) {
                LONG left = static_cast<LONG>(*deadline - GetCurrentTime());
                std::uint64_t at = now + static_cast<std::uint64_t>(std::max<LONG>(0, left));
                // At time 1000, with the wait ending at 1500 and a timer due in 200 ms, the clock
                // goes to 1200 and the wait stays pending for the next call. On a tie the timer
                // comes first.
                if (at <= *waitUntil_) {
                    clock::SetTo(at);
                    return false;  // a timer is due
                }
            }
            // No timer is due before the end of the wait, so the clock jumps straight there.
            clock::SetTo(*waitUntil_);
            waitUntil_.reset();
        }
        if (!RunNextLine()) return false;
        // The line was a wait: go round again to let its time pass before another line runs.
        if (waitUntil_) continue;
        if (backend_.PopPending(ev)) return true;
        // Back to the program: what the line did (a posted close, a dump's
        // messages) is handled before the next line runs.
        ev.kind = BackendEvent::Kind::Wake;
        return true;
    }
}

bool ScriptRunner::Poll(BackendEvent& ev) {
    if (backend_.PopPending(ev)) return true;
    if (finished_) return false;
    // After a poll that ran a line and gave an event, the first poll to find the queue empty
    // answers false once. A loop that polls until nothing is left thus comes to an end before the
    // next line runs.
    if (polledLine_) {
        polledLine_ = false;
        return false;
    }
    polledLine_ = true;
    if (waitUntil_) {
        // A program polling in its own loop lets the time run in small steps.
        std::uint64_t now = clock::Now();
        // At most 10 ms, or what is left of the wait: with 4 ms to go the step is 4. The inner min
        // keeps the unsigned subtraction from wrapping if the clock is already past the goal.
        std::uint64_t step = std::min<std::uint64_t>(10, *waitUntil_ - std::min(now, *waitUntil_));
        clock::SetTo(now + step);
        if (clock::Now() >= *waitUntil_) waitUntil_.reset();
        polledLine_ = false;
        return false;
    }
    // The result is not needed: whether the line queued anything shows in the queue, and an ended
    // script has set finished_.
    RunNextLine();
    if (backend_.PopPending(ev)) return true;
    polledLine_ = false;
    return false;
}

}  // namespace qel
