// The headless console and its script lines.
#include "platform/console/headless.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/bios.h"
#include "platform/console/cp437.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/scriptfile.h"

namespace qel::console {
namespace {

// The longest `wait`: an hour, as for windows.
constexpr long long kMaxWaitMs = 3600000;

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The scan codes of the letter keys, A to Z (Alt+letter gives them).
constexpr BYTE kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit, as on a US keyboard: shift+2 takes entry 2, '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// A UTF-8 text as code page 437 bytes; false when a character has none.
bool ToCp437(const std::string& text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Both steps must succeed before i moves on. Bytes without a code point, or a code point
        // without a byte in the code page, end the conversion; out then holds only the part before
        // them.
        const Utf8Char u = DecodeUtf8(std::string_view(text).substr(i));
        const auto b = u.cp ? UnicodeToCp437(*u.cp) : std::nullopt;
        if (!b) return false;
        out += static_cast<char>(*b);
        i += u.len;
    }
    return true;
}

}  // namespace

// Strips the modifiers from the front, in any order, and looks up what is left. The case of a
// letter comes from the shift modifier, not from the spelling: "a" and "A" both give 61h,
// "shift+a" gives 41h.
std::optional<WORD> ConsoleKeyByName(const std::string& spelled) {
    bool shift = false, ctrl = false, alt = false;
    std::string rest = spelled;
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus at the very start is no separator, so "+" stays as the name and matches nothing;
        // "ctrl+" leaves an empty name, which is turned down too.
        if (plus == std::string::npos || plus == 0) break;
        const std::string m = rest.substr(0, plus);
        if (strcasecmp(m.c_str(), "shift") == 0) shift = true;
        else if (strcasecmp(m.c_str(), "ctrl") == 0) ctrl = true;
        else if (strcasecmp(m.c_str(), "alt") == 0) alt = true;
        else return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    const std::string name = Upper(rest);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        const int i = name[0] - 'A';
        // Alt wins over Ctrl and Shift. alt+A is 1E00h, the scan code in the high byte and no
        // character below it; ctrl+C is 3.
        if (alt) return static_cast<WORD>(kLetterScan[i] << 8);
        if (ctrl) return static_cast<WORD>(i + 1);
        return static_cast<WORD>(shift ? 'A' + i : 'a' + i);
    }
    // The keys below have no codes here with Alt or Ctrl. Shift counts only for digits and Tab:
    // shift+F5 gives the code of F5.
    if (alt || ctrl) return std::nullopt;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<WORD>(static_cast<BYTE>(shift ? kShiftedDigits[name[0] - '0'] : name[0]));
    if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::atoi(name.c_str() + 1);
        // The number is added in the high byte, where the scan code stands: F5 is KEY_F1 + 0400h.
        if (n >= 1 && n <= 10) return static_cast<WORD>(KEY_F1 + ((n - 1) << 8));
        if (n == 11) return KEY_F11;
        if (n == 12) return KEY_F12;
        return std::nullopt;
    }
    if (name == "TAB") return shift ? KEY_SHIFTTAB : KEY_TAB;
    // Compared with the name in upper case, so a new entry must be in upper case as well. PRIOR
    // and NEXT are the page keys.
    static const std::pair<const char*, WORD> names[] = {
        {"RETURN", KEY_ENTER}, {"ENTER", KEY_ENTER},     {"ESCAPE", KEY_ESCAPE}, {"ESC", KEY_ESCAPE},
        {"BACK", KEY_BACKSPACE}, {"SPACE", ' '},         {"UP", KEY_UP},         {"DOWN", KEY_DOWN},
        {"LEFT", KEY_LEFT},    {"RIGHT", KEY_RIGHT},     {"HOME", KEY_HOME},     {"END", KEY_END},
        {"PRIOR", KEY_PGUP},   {"NEXT", KEY_PGDN},       {"INSERT", KEY_INSERT}, {"DELETE", KEY_DELETE},
    };
    for (const auto& [n, key] : names)
        if (name == n) return key;
    return std::nullopt;
}

// The newline is added here, so functions put in place by SetOutput get each text without one.
HeadlessConsole::HeadlessConsole()
    : out_([](const std::string& s) { std::fputs((s + "\n").c_str(), stdout); }),
      err_([](const std::string& s) { std::fputs((s + "\n").c_str(), stderr); }) {
    // A scripted run is the same every time.
    if (!clock::IsVirtual()) clock::UseVirtual(0);
}

// Reads into a list of its own first, so a failed read leaves the lines already loaded as they
// were.
bool HeadlessConsole::LoadFile(const std::string& path, std::string* error) {
    std::vector<std::string> lines;
    if (!ReadScriptFile(path, lines, error)) return false;
    lines_ = std::move(lines);
    next_ = 0;
    return true;
}

void HeadlessConsole::LoadText(const std::string& text) {
    lines_ = ScriptLines(text);
    next_ = 0;
}

void HeadlessConsole::SetOutput(std::function<void(const std::string&)> out,
                                std::function<void(const std::string&)> err) {
    out_ = std::move(out);
    err_ = std::move(err);
}

std::string HeadlessConsole::Dump(const TextScreen& screen) {
    std::string s = "screen " + std::to_string(screen.Cols()) + "x" + std::to_string(screen.Rows()) + " cursor=";
    s += screen.CursorShown() ? "(" + std::to_string(screen.CursorRow()) + "," + std::to_string(screen.CursorCol()) + ")"
                              : std::string("hidden");
    for (int r = 0; r < screen.Rows(); ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "\n%2d|", r);
        s += num + screen.RowText(r);
    }
    return s;
}

bool HeadlessConsole::Run(const std::string& line, const TextScreen& screen, std::string& why) {
    const std::vector<std::string> w = Words(line);
    // Blanks of other kinds (a vertical tab, a form feed) make no verb.
    if (w.empty()) {
        why = "unknown line";
        return false;
    }
    const std::string verb = w[0];
    if (verb == "key") {
        if (w.size() < 2) {
            why = "key needs a key name";
            return false;
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto k = ConsoleKeyByName(w[i]);
            if (!k) {
                why = "unknown key " + w[i];
                return false;
            }
            keys_.push_back(*k);
        }
        return true;
    }
    if (verb == "type") {
        std::string text;
        // Only the one character after the verb is skipped, so two blanks before the text queue
        // one blank as a key.
        const std::size_t at = line.find("type") + 4;
        if (at < line.size()) text = line.substr(at + 1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        std::string bytes;
        if (!ToCp437(text, bytes)) {
            why = "type: a character code page 437 lacks";
            return false;
        }
        // Goes through BYTE, since a signed char from 80h up would be sign-extended: 82h would
        // become the key FF82h.
        for (char c : bytes) keys_.push_back(static_cast<BYTE>(c));
        return true;
    }
    if (verb == "wait") {
        char* end = nullptr;
        const long long ms = w.size() == 2 ? std::strtoll(w[1].c_str(), &end, 10) : -1;
        // The word count is tested first because end is still null unless there are exactly two
        // words. "12x" leaves end at the x, and a number too big for long long comes back as the
        // type's limit, which the range turns down.
        if (w.size() != 2 || *end || ms < 0 || ms > kMaxWaitMs) {
            why = "wait needs a number of milliseconds from 0 to 3600000";
            return false;
        }
        clock::Advance(static_cast<std::uint64_t>(ms));
        return true;
    }
    if (verb == "screen" && w.size() == 1) {
        out_(Dump(screen));
        return true;
    }
    why = "unknown line";
    return false;
}

// Runs one line. Blank and # lines are passed over but counted. next_ moves on before Run, so a
// failing line is not tried again, and failed_ then stops the rest and makes the exit status 3.
bool HeadlessConsole::RunNextLine(const TextScreen& screen) {
    while (next_ < lines_.size() && !failed_) {
        const std::size_t number = next_ + 1;
        const std::string line = Trim(lines_[next_++]);
        if (line.empty() || line[0] == '#') continue;
        lastNumber_ = number;
        // The echo first, then what the line prints.
        out_(std::to_string(number) + ": " + line);
        std::string why;
        if (!Run(line, screen, why)) {
            err_("script line " + std::to_string(number) + ": " + why + ": " + line);
            failed_ = true;
            return false;
        }
        return true;
    }
    return false;
}

// The script is drawn on demand: a line runs only when the queue is empty, so `screen` prints what
// the program shows while it waits for a key. Lines that queue nothing lead straight on to the
// next.
std::optional<WORD> HeadlessConsole::ReadKey(const TextScreen& screen) {
    while (keys_.empty())
        if (!RunNextLine(screen)) return std::nullopt;
    const WORD k = keys_.front();
    keys_.pop_front();
    return k;
}

void HeadlessConsole::Beep() {
    ++beeps_;
    out_("beep");
}

// Reports the keys still queued first, then runs the lines left, emptying the queue after each so
// that a complaint names the right line. With "key a" and "screen" left, the first is reported and
// the second still prints.
void HeadlessConsole::Close(const TextScreen& screen) {
    if (!keys_.empty()) err_("script: the program ended before " + std::to_string(keys_.size()) + " key(s) were read");
    keys_.clear();
    while (next_ < lines_.size() && !failed_) {
        if (!RunNextLine(screen)) break;
        if (!keys_.empty()) {
            err_("script line " + std::to_string(lastNumber_) + ": the program ended before its keys were read");
            keys_.clear();
        }
    }
}

}  // namespace qel::console
