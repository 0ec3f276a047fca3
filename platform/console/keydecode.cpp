#include "platform/console/keydecode.h"

#include "platform/console/bios.h"
#include "platform/console/cp437.h"

namespace qel::console {

KeyDecoder::KeyDecoder(std::vector<Sequence> sequences, bool utf8) : utf8_(utf8) {
    for (Sequence& s : sequences)
        if (!s.bytes.empty()) sequences_.push_back(std::move(s));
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
        const auto c = static_cast<std::uint8_t>(buffer_[0]);
        if (c < 0x80 || !utf8_) {
            buffer_.erase(0, 1);
            if (c == 0x7F || c == 0x08) return KEY_BACKSPACE;
            if (c == '\n' || c == '\r') return KEY_ENTER;
            return c;
        }
        // A UTF-8 character: its lead byte tells its length.
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (buffer_.size() < len && !final) return std::nullopt;
        if (buffer_.size() < len || len == 1) {
            buffer_.erase(0, 1);
            continue;
        }
        char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t i = 1; i < len; ++i) {
            const auto b = static_cast<std::uint8_t>(buffer_[i]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                len = i;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        buffer_.erase(0, len);
        if (!ok) continue;
        if (auto b = UnicodeToCp437(cp)) return *b;
    }
    return std::nullopt;
}

}  // namespace qel::console
