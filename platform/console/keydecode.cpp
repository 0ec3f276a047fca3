#include "platform/console/keydecode.h"

#include "platform/console/bios.h"
#include "platform/console/cp437.h"

namespace qel::console {

namespace {

constexpr char kEsc = '\x1b';

// Where the control sequence at the start of `b` ends (ESC [ parameters
// intermediates final, or ESC O and one character): its length, 0 when `b`
// does not begin one, npos while it may still become one.
std::size_t ControlSequenceLength(const std::string& b) {
    if (b.size() == 1 && b[0] == kEsc) return std::string::npos;
    if (b.size() < 2 || b[0] != kEsc || (b[1] != '[' && b[1] != 'O')) return 0;
    if (b[1] == 'O') {
        if (b.size() < 3) return std::string::npos;
        const auto c = static_cast<std::uint8_t>(b[2]);
        return c >= 0x40 && c <= 0x7E ? 3 : 0;
    }
    std::size_t i = 2;
    while (i < b.size() && static_cast<std::uint8_t>(b[i]) >= 0x30 && static_cast<std::uint8_t>(b[i]) <= 0x3F) ++i;
    while (i < b.size() && static_cast<std::uint8_t>(b[i]) >= 0x20 && static_cast<std::uint8_t>(b[i]) <= 0x2F) ++i;
    if (i == b.size()) return std::string::npos;
    const auto c = static_cast<std::uint8_t>(b[i]);
    return c >= 0x40 && c <= 0x7E ? i + 1 : 0;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<Sequence> sequences, bool utf8) : utf8_(utf8) {
    for (Sequence& s : sequences)
        if (!s.bytes.empty()) sequences_.push_back(std::move(s));
    // A terminal's entry gives the cursor keys of one keypad mode (ESC O x
    // or ESC [ x); a terminal that stays in the other sends those.
    const std::size_t given = sequences_.size();
    for (std::size_t i = 0; i < given; ++i) {
        const std::string& b = sequences_[i].bytes;
        if (b.size() != 3 || b[0] != kEsc || (b[1] != 'O' && b[1] != '[')) continue;
        std::string other = b;
        other[1] = b[1] == 'O' ? '[' : 'O';
        bool known = false;
        for (const Sequence& s : sequences_) known |= s.bytes == other;
        if (!known) sequences_.push_back({other, sequences_[i].key});
    }
}

void KeyDecoder::Feed(const char* bytes, std::size_t n) { buffer_.append(bytes, n); }

std::optional<WORD> KeyDecoder::Next(bool final) {
    while (!buffer_.empty()) {
        // The longest sequence the bytes begin with; or wait when they may
        // be the start of a longer one.
        const Sequence* match = nullptr;
        bool longer = false;
        for (const Sequence& s : sequences_) {
            if (buffer_.compare(0, s.bytes.size(), s.bytes) == 0) {
                if (!match || s.bytes.size() > match->bytes.size()) match = &s;
            } else if (s.bytes.size() > buffer_.size() && s.bytes.compare(0, buffer_.size(), buffer_) == 0) {
                longer = true;
            }
        }
        if (longer && !final) return std::nullopt;
        if (match) {
            buffer_.erase(0, match->bytes.size());
            return match->key;
        }
        // A key the terminal has a sequence for but the BIOS none (Ctrl+F5,
        // a mouse report): dropped whole, not taken for Escape and letters.
        const std::size_t control = ControlSequenceLength(buffer_);
        if (control == std::string::npos && !final) return std::nullopt;
        if (control != 0 && control != std::string::npos) {
            buffer_.erase(0, control);
            continue;
        }
        const auto c = static_cast<std::uint8_t>(buffer_[0]);
        if (c < 0x80 || !utf8_) {
            buffer_.erase(0, 1);
            if (c == 0x7F || c == 0x08) return KEY_BACKSPACE;
            if (c == '\n' || c == '\r') return KEY_ENTER;
            return c;
        }
        // A UTF-8 character, whole or waiting for the rest.
        const Utf8Char u = DecodeUtf8(buffer_);
        if (u.len == 0) {
            if (!final) return std::nullopt;
            buffer_.erase(0, 1);
            continue;
        }
        buffer_.erase(0, u.len);
        if (!u.cp) continue;
        if (auto b = UnicodeToCp437(*u.cp)) return *b;
    }
    return std::nullopt;
}

}  // namespace qel::console
