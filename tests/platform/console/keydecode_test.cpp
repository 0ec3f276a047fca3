// The bytes of a terminal's keys, turned into the keyboard BIOS's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/bios.h"
#include "platform/console/keydecode.h"

namespace {

using qel::console::KeyDecoder;

// Sequences as a terminal's entry gives them (an xterm-like one: the cursor
// keys in the keypad's application mode).
std::vector<KeyDecoder::Sequence> Entry() {
    return {
        {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},    {"\x1bOD", KEY_LEFT},   {"\x1bOC", KEY_RIGHT},
        {"\x1bOH", KEY_HOME},    {"\x1bOF", KEY_END},     {"\x1b[2~", KEY_INSERT}, {"\x1b[3~", KEY_DELETE},
        {"\x1b[5~", KEY_PGUP},   {"\x1b[6~", KEY_PGDN},   {"\x1bOP", KEY_F1},     {"\x1b[15~", 0x3F00},
        {"\x1b[21~", 0x4400},    {"\x1b[24~", KEY_F12},   {"\x1b[Z", KEY_SHIFTTAB}, {"", KEY_F11},
    };
}

// Every key the bytes give once nothing more comes.
std::vector<WORD> Decode(const std::string& bytes, bool utf8 = true) {
    // The bytes are read in two passes. Next(false) gives the keys already complete and holds back
    // bytes that may be the start of a longer one; Next(true) then settles what is left as if
    // nothing followed. A lone 1Bh gives nothing in the first loop and KEY_ESCAPE in the second.
    KeyDecoder d(Entry(), utf8);
    d.Feed(bytes.data(), bytes.size());
    std::vector<WORD> keys;
    while (auto k = d.Next(false)) keys.push_back(*k);
    while (auto k = d.Next(true)) keys.push_back(*k);
    return keys;
}

TEST(KeyDecoder, BytesBecomeTheBiosCodes) {
    // A dropped key must go with its last byte: of ESC [15;5~ followed by q, just the q may
    // remain, or the tail would appear as typed text. C3h A9h is U+00E9, which code page 437 has
    // at 82h. Some literals are split because a hex escape runs on through a following a or b,
    // which are hex digits too.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<WORD> keys;
        bool utf8 = true;
    } cases[] = {
        {"letters and digits as they are", "aZ9", {'a', 'Z', '9'}},
        {"the cursor keys of the entry", "\x1bOA\x1bOB\x1bOD\x1bOC", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}},
        {"the cursor keys in the other keypad mode", "\x1b[A\x1b[D\x1b[H\x1b[F", {KEY_UP, KEY_LEFT, KEY_HOME, KEY_END}},
        {"Home End Insert Delete PgUp PgDn", "\x1bOH\x1bOF\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {KEY_HOME, KEY_END, KEY_INSERT, KEY_DELETE, KEY_PGUP, KEY_PGDN}},
        {"function keys", "\x1bOP\x1b[15~\x1b[21~\x1b[24~", {KEY_F1, 0x3F00, 0x4400, KEY_F12}},
        {"a sequence between letters", "a\x1b[3~b", {'a', KEY_DELETE, 'b'}},
        {"a lone Escape", "\x1b", {KEY_ESCAPE}},
        {"Escape then a letter (no sequence)", "\x1bx", {KEY_ESCAPE, 'x'}},
        {"Ctrl+C as its code", "\x03", {KEY_CTRLC}},
        {"Enter as carriage return or line feed", "\r\n", {KEY_ENTER, KEY_ENTER}},
        {"Backspace as 7Fh or 08h", "\x7f\x08", {KEY_BACKSPACE, KEY_BACKSPACE}},
        {"Tab", "\t", {KEY_TAB}},
        {"a key the BIOS has no code for is dropped whole", "\x1b[15;5~q\x1b[1;2Pw\x1bOxz", {'q', 'w', 'z'}},
        {"UTF-8 characters as their code page 437 bytes", "\xc3\xa9\xc3\x87\xe2\x96\x88", {0x82, 0x80, 0xDB}},
        {"UTF-8 characters code page 437 lacks are dropped", "a\xe2\x82\xac" "b\xf0\x9f\x98\x80", {'a', 'b'}},
        {"a broken UTF-8 character is dropped, the next byte kept", "\xc3" "a\xa9" "b", {'a', 'b'}},
        {"without UTF-8 a byte is a byte", "\xe9", {0xE9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, c.utf8), c.keys);
    }
}

TEST(KeyDecoder, BytesThatMayGrowIntoAKeyWaitForTheRest) {
    // The first part alone must give no key, for a longer one may come of it: ESC [1 may still
    // become ESC [15~. In the last row the unknown sequence ends at B and is swallowed, so the
    // first key to appear is q.
    const struct {
        const char* what;
        std::string first, rest;
        WORD key;
    } cases[] = {
        {"Escape of a cursor key", "\x1b", "OA", KEY_UP},
        {"half a sequence", "\x1b[2", "1~", 0x4400},
        {"a sequence the longer one begins with", "\x1b[1", "5~", 0x3F00},
        {"half a UTF-8 character", "\xe2\x96", "\x88", 0xDB},
        {"half an unknown sequence", "\x1b[1;5", "Bq", 'q'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDecoder d(Entry(), true);
        d.Feed(c.first.data(), c.first.size());
        // No key together with Waiting() means that bytes are held back; no key without it means
        // that nothing is pending.
        EXPECT_EQ(d.Next(false), std::nullopt);
        EXPECT_TRUE(d.Waiting());
        d.Feed(c.rest.data(), c.rest.size());
        EXPECT_EQ(d.Next(false), c.key);
        EXPECT_FALSE(d.Waiting());
    }
}

TEST(KeyDecoder, WithoutAnEntryEscapeStillWaitsForWhatFollows) {
    KeyDecoder d({}, true);
    d.Feed("\x1b", 1);
    EXPECT_EQ(d.Next(false), std::nullopt);
    EXPECT_EQ(d.Next(true), KEY_ESCAPE);
    d.Feed("\x1b[A", 3);
    // Unlike the lone Escape above, these three bytes make a complete sequence, so they are thrown
    // away at once instead of being held.
    EXPECT_EQ(d.Next(false), std::nullopt) << "an arrow without an entry is no key, and no Escape";
    EXPECT_FALSE(d.Waiting());
}

}  // namespace
