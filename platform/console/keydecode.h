// The bytes a terminal sends for keys, turned into the codes of the
// keyboard BIOS (bios.h): the terminal's own sequences for the extended
// keys (from its terminfo entry, the cursor keys in either keypad mode),
// Backspace and Delete-as-backspace, Enter as carriage return or line
// feed, and UTF-8 characters as their code page 437 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace qel::console {

class KeyDecoder {
public:
    struct Sequence {
        std::string bytes;  // as the terminal sends it
        WORD key;
    };
    KeyDecoder(std::vector<Sequence> sequences, bool utf8);

    void Feed(const char* bytes, std::size_t n);
    // The next key. With `final` false, bytes that may still grow into a
    // sequence (an Escape, a part of a UTF-8 character) wait; with it true
    // (nothing more came for a moment) they count as they are: a lone
    // Escape is the Escape key. Bytes that are no key (a character code
    // page 437 lacks, a control sequence of a key the BIOS has no code
    // for) are dropped.
    std::optional<WORD> Next(bool final);
    // Bytes wait that Next(false) did not take.
    bool Waiting() const { return !buffer_.empty(); }

private:
    std::vector<Sequence> sequences_;
    bool utf8_;
    std::string buffer_;
};

}  // namespace qel::console
