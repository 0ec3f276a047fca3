/*
 * Translates X key symbols to virtual keys and back, and converts text between UTF-8 and code page
 * 1252. Both key directions combine arithmetic on contiguous ranges with a search of one shared
 * table. The text functions all go through a single code point: UTF-8 is decoded to it and then
 * looked up in the page, or a page byte becomes it and is then encoded. Zero serves as the
 * "nothing here" answer throughout, so a real NUL character cannot be told from a missing one. No
 * function keeps state between calls, so they can be called in any order.
 */
#include "platform/backends/x11/x11_keys.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <iterator>

#include "platform/user/message.h"

namespace qel::x11 {
namespace {

// One row of a table read both ways: KeysymToVk takes the first row with a matching symbol,
// VkToKeysyms gathers every row with a matching virtual key. Several symbols may therefore share a
// key, but a second row for the same symbol would never be reached by KeysymToVk.
struct KeyPair {
    std::uint32_t keysym;
    WORD vk;
};

// Keys that are not letters or digits. Keypad keys without Num Lock give the
// cursor-key symbols and so the cursor keys' virtual keys, as on a PC.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},        {XK_Return, VK_RETURN},     {XK_KP_Enter, VK_RETURN},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},        {XK_Meta_R, VK_MENU},       {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Pause, VK_PAUSE},        {XK_Caps_Lock, VK_CAPITAL}, {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},        {XK_KP_Space, VK_SPACE},    {XK_Prior, VK_PRIOR},
    {XK_KP_Prior, VK_PRIOR},     {XK_Next, VK_NEXT},         {XK_KP_Next, VK_NEXT},
    {XK_End, VK_END},            {XK_KP_End, VK_END},        {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},       {XK_Left, VK_LEFT},         {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},              {XK_KP_Up, VK_UP},          {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},     {XK_Down, VK_DOWN},         {XK_KP_Down, VK_DOWN},
    {XK_Select, VK_SELECT},      {XK_Print, VK_SNAPSHOT},    {XK_Execute, VK_EXECUTE},
    {XK_Insert, VK_INSERT},      {XK_KP_Insert, VK_INSERT},  {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},   {XK_Help, VK_HELP},         {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},      {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, VK_SCROLL}, {XK_Cancel, VK_CANCEL},
    // Punctuation keys of a US keyboard, the OEM virtual keys.
    {XK_semicolon, 0xBA},        {XK_colon, 0xBA},           {XK_equal, 0xBB},
    {XK_plus, 0xBB},             {XK_comma, 0xBC},           {XK_less, 0xBC},
    {XK_minus, 0xBD},            {XK_underscore, 0xBD},      {XK_period, 0xBE},
    {XK_greater, 0xBE},          {XK_slash, 0xBF},           {XK_question, 0xBF},
    {XK_grave, 0xC0},            {XK_asciitilde, 0xC0},      {XK_bracketleft, 0xDB},
    {XK_braceleft, 0xDB},        {XK_backslash, 0xDC},       {XK_bar, 0xDC},
    {XK_bracketright, 0xDD},     {XK_braceright, 0xDD},      {XK_apostrophe, 0xDE},
    {XK_quotedbl, 0xDE},
};

// Code page 1252's 0x80..0x9F; 0 where the page has no character.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at s[i]; answers the code point (0xFFFFFFFF for
// a bad sequence) and moves i past it.
std::uint32_t DecodeUtf8(const std::string& s, std::size_t& i) {
    // The caller must ensure i < s.size(). At least this byte is consumed even on failure, which
    // is what lets the loop in Utf8ToCp1252 end.
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // n is the number of continuation bytes to follow; -1 marks a stray continuation byte or the
    // leads 0xC0 and 0xC1, which could only start overlong forms.
    int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    // Leads from 0xF8 up came out as n = 2 above, so they need their own test here.
    if (n < 0 || b >= 0xF8) return 0xFFFFFFFF;
    // Keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for n = 1, 2, 3. For E2 82 AC this
    // gives 2, then 0x82, then 0x20AC.
    std::uint32_t cp = b & (0x3F >> n);
    for (int k = 0; k < n; ++k) {
        if (i >= s.size()) return 0xFFFFFFFF;
        auto c = static_cast<unsigned char>(s[i]);
        // The offending byte is not consumed, so the next call starts on it: C3 41 yields one
        // error and then 'A'.
        if ((c & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    static const std::uint32_t minOf[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, values past the end of Unicode and surrogate halves.
    if (cp < minOf[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFFFFFF;
    return cp;
}

// Writes at most three bytes, so cp must not exceed 0xFFFF; the highest value the page table
// supplies is 0x2122.
void EncodeUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

WORD KeysymToVk(std::uint32_t ks) {
    if (ks >= XK_a && ks <= XK_z) return static_cast<WORD>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return static_cast<WORD>(ks);
    if (ks >= XK_0 && ks <= XK_9) return static_cast<WORD>(ks);
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<WORD>(VK_NUMPAD0 + (ks - XK_KP_0));
    if (ks >= XK_F1 && ks <= XK_F24) return static_cast<WORD>(VK_F1 + (ks - XK_F1));
    for (const KeyPair& k : kKeys)
        if (k.keysym == ks) return k.vk;
    return 0;
}

// For a letter only the lower-case symbol is given, while VK_RETURN yields both XK_Return and
// XK_KP_Enter. An unknown key gives an empty list.
std::vector<std::uint32_t> VkToKeysyms(WORD vk) {
    std::vector<std::uint32_t> out;
    if (vk >= 'A' && vk <= 'Z') out.push_back(XK_a + (vk - 'A'));
    if (vk >= '0' && vk <= '9') out.push_back(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) out.push_back(XK_KP_0 + (vk - VK_NUMPAD0));
    if (vk >= VK_F1 && vk <= VK_F1 + 23) out.push_back(XK_F1 + (vk - VK_F1));
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) out.push_back(k.keysym);
    return out;
}

std::uint8_t UnicodeToCp1252(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    // The index is the offset from 0x80: 0x2122 sits at 25 and becomes 0x99. Code points
    // 0x80..0x9F are not in the table and so end as 0.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
    return 0;
}

std::uint32_t Cp1252ToUnicode(std::uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

std::string Utf8ToCp1252(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = DecodeUtf8(s, i);
        if (cp == 0xFFFFFFFF || cp == 0) continue;
        if (std::uint8_t c = UnicodeToCp1252(cp)) out += static_cast<char>(c);
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string& s) {
    std::string out;
    for (char ch : s) {
        std::uint32_t cp = Cp1252ToUnicode(static_cast<std::uint8_t>(ch));
        if (cp) EncodeUtf8(cp, out);
    }
    return out;
}

std::uint8_t SingleCharCp1252(const std::string& utf8) {
    if (utf8.empty()) return 0;
    std::size_t i = 0;
    std::uint32_t cp = DecodeUtf8(utf8, i);
    // Bytes left over after one decoded sequence mean a second character.
    if (i != utf8.size() || cp == 0xFFFFFFFF) return 0;
    return UnicodeToCp1252(cp);
}

int MoveResizeDirection(int hit) {
    switch (hit) {
    case HTTOPLEFT: return 0;
    case HTTOP: return 1;
    case HTTOPRIGHT: return 2;
    case HTRIGHT: return 3;
    case HTBOTTOMRIGHT: return 4;
    case HTBOTTOM: return 5;
    case HTBOTTOMLEFT: return 6;
    case HTLEFT: return 7;
    case HTCAPTION: return 8;
    default: return -1;
    }
}

int DefaultScale(int screenHeight) {
    // 1080 lines give 2 (540 logical lines); below 480 the division gives 0, which is raised to 1.
    int s = screenHeight / 480;
    return s < 1 ? 1 : s;
}

int ParseScale(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Text without digits leaves v at 0 and an overflowing number is clamped by strtol, so the
    // range test refuses both; "2 " passes, "2x" does not.
    if (!end || *end != '\0' || v < 1 || v > 16) return 0;
    return static_cast<int>(v);
}

}  // namespace qel::x11
