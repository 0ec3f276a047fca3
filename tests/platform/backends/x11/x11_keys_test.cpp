// Key and text translations, without a display.
#include "platform/backends/x11/x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/user/message.h"

namespace qel::x11 {
namespace {

// Several keysyms may share one virtual key: the right Shift gives plain VK_SHIFT, and the
// keypad's Home gives VK_HOME while its digits keep codes of their own. Letters give the capital's
// code in either case, and 0 means no virtual key.
TEST(X11Keys, KeysymsGiveVirtualKeys) {
    struct Case {
        std::uint32_t keysym;
        WORD vk;
    } cases[] = {
        {XK_a, 'A'},           {XK_Z, 'Z'},          {XK_0, '0'},
        {XK_9, '9'},           {XK_KP_0, VK_NUMPAD0}, {XK_KP_9, VK_NUMPAD9},
        {XK_KP_Home, VK_HOME}, {XK_KP_Insert, VK_INSERT}, {XK_KP_Enter, VK_RETURN},
        {XK_F1, VK_F1},        {XK_F12, VK_F12},     {XK_Left, VK_LEFT},
        {XK_Next, VK_NEXT},    {XK_Prior, VK_PRIOR}, {XK_BackSpace, VK_BACK},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_Escape, VK_ESCAPE}, {XK_Delete, VK_DELETE},
        {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_KP_Add, VK_ADD},   {XK_comma, 0xBC},     {XK_eacute, 0},
        {XK_Cyrillic_a, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeysymToVk(c.keysym), c.vk) << std::hex << c.keysym;
}

// The way back is one to many, so each keysym in the list must lead to the key it came from; a
// keysym missing from the list would go unnoticed here.
TEST(X11Keys, EveryMappedVirtualKeyHasItsKeysymsBack) {
    for (WORD vk : {WORD('A'), WORD('7'), VK_NUMPAD3, VK_F5, VK_SHIFT, VK_MENU, VK_HOME, VK_RETURN}) {
        auto syms = VkToKeysyms(vk);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(syms.empty()) << vk;
        for (auto ks : syms) EXPECT_EQ(KeysymToVk(ks), vk) << std::hex << ks;
    }
    EXPECT_TRUE(VkToKeysyms(0xE7).empty());
}

TEST(X11Keys, TextBetweenUtf8AndCodePage1252) {
    struct Case {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"Abc", "Abc"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},        // été
        {"\xE2\x82\xAC 5", "\x80 5"},               // the euro sign sits at 0x80
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"}, // curly quotes
        {"\xD0\xB0x", "x"},                         // Cyrillic: not in the page
        {"a\xFF\xC3", "a"},                         // broken UTF-8 is dropped
        {"\xC0\xAF", ""},                           // an overlong form is no '/'
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi) << c.utf8;
    // Every character of the page survives the way there and back.
    std::string all;
    // Cp1252ToUnicode answers 0 for an unassigned byte, which keeps it out of the string; the
    // count starts at 1 because NUL would give 0 as well.
    for (int i = 1; i < 256; ++i)
        if (Cp1252ToUnicode(static_cast<std::uint8_t>(i))) all += static_cast<char>(i);
    EXPECT_EQ(all.size(), 255u - 5u);  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// What counts is characters after decoding, not bytes: the euro sign's three bytes give the single
// code 0x80. The answer 0 stands for none, for several and for one outside the page.
TEST(X11Keys, SingleCharacterOfATypedKey) {
    EXPECT_EQ(SingleCharCp1252("q"), 'q');
    EXPECT_EQ(SingleCharCp1252("\x01"), 1);               // Ctrl+A
    EXPECT_EQ(SingleCharCp1252("\xC3\xBC"), 0xFC);        // ü
    EXPECT_EQ(SingleCharCp1252("\xE2\x82\xAC"), 0x80);    // €
    EXPECT_EQ(SingleCharCp1252(""), 0);
    EXPECT_EQ(SingleCharCp1252("ab"), 0);                 // a composed pair is not one key
    EXPECT_EQ(SingleCharCp1252("\xE4\xB8\xAD"), 0);       // outside the page
}

// The scale is the largest whole number that leaves 480 logical lines: 959 / 2 is 479, so 959
// stays at 1, while 960 / 2 is exactly 480. A 350-line screen still gets 1.
TEST(X11Keys, DefaultScaleKeepsAtLeast480Lines) {
    struct Case {
        int height, scale;
    } cases[] = {{350, 1}, {768, 1}, {959, 1}, {960, 2}, {1080, 2}, {1440, 3}, {2160, 4}};
    for (const Case& c : cases) EXPECT_EQ(DefaultScale(c.height), c.scale) << c.height;
    EXPECT_EQ(ParseScale("3"), 3);
    EXPECT_EQ(ParseScale(" 2 "), 2);
    // 0 is no valid scale, so it can mark refused text, whether malformed, trailed by letters or
    // out of range.
    for (const char* bad : {"", "0", "-1", "2x", "abc", "99"}) EXPECT_EQ(ParseScale(bad), 0) << bad;
    EXPECT_EQ(ParseScale(nullptr), 0);
}

// The numbers follow _NET_WM_MOVERESIZE: clockwise from 0 at the top left to 7 at the left edge,
// then 8 for a move.
TEST(X11Keys, FrameHitCodesToMoveResizeDirections) {
    EXPECT_EQ(MoveResizeDirection(HTCAPTION), 8);
    EXPECT_EQ(MoveResizeDirection(HTTOPLEFT), 0);
    EXPECT_EQ(MoveResizeDirection(HTBOTTOMRIGHT), 4);
    EXPECT_EQ(MoveResizeDirection(HTLEFT), 7);
    // -1 marks a hit that starts no move or resize, since 0 is already a direction.
    EXPECT_EQ(MoveResizeDirection(HTCLIENT), -1);
}

}  // namespace
}  // namespace qel::x11
