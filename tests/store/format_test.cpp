// The file format: records, passwords, built-in icons, the new menu's bytes
// and byte-exact round trips.
#include <cstring>

#include "resources/store/store_resources.h"
#include "tests/store/store_fixture.h"

// Pins down the stored form of a menu byte by byte: scrambled passwords, icon rows and whole saved
// files. The password and icon tests work on plain buffers and tables and need no store. The
// FormatTest cases start the store, save to drive C: and read the host file back, copying records
// out of the raw bytes and following their positions from the globals to the top folder and its
// items.
TEST(PasswordTest, ScrambleRoundTripsAndKeepsTheRunningValue) {
    for (const char* pw : {"a", "secret", "ZZZZZZZZZZZZZZ", "Z", "p4ss w0rd!"}) {
        BYTE field[16];
        StorePassword(pw, field);
        EXPECT_EQ(field[15], 0);
        for (int i = 0; i < 15; ++i) EXPECT_NE(field[i], 0) << pw << " byte " << i;
        // The tail after the text repeats the last running value.
        std::size_t n = std::strlen(pw);
        // For "secret" bytes 6 to 14 all equal byte 5; for "a" bytes 1 to 14 equal byte 0.
        for (std::size_t i = n; i < 15; ++i) EXPECT_EQ(field[i], field[n - 1]);
        char back[16];
        ShowPassword(field, back);
        EXPECT_STREQ(back, pw);
    }
    BYTE first[16];
    StorePassword("A", first);
    EXPECT_EQ(first[0], static_cast<BYTE>(PASSWORD_SEED ^ 'A'));
}

TEST(PasswordTest, EmptyIsAllZerosAndAZeroFirstByteShowsEmpty) {
    BYTE field[16];
    // Filled with something other than zero, so the zeros checked below must come from
    // StorePassword.
    std::memset(field, 0xEE, sizeof field);
    StorePassword("", field);
    for (BYTE b : field) EXPECT_EQ(b, 0);
    BYTE odd[16] = {0, 0x41, 0x42};
    char text[16];
    ShowPassword(odd, text);
    EXPECT_STREQ(text, "");
}

TEST(IconTest, BuiltInIconsHoldTheirRows) {
    const BYTE prog0[] = {0xFF, 0x00, 0x03, 0xFF};
    const BYTE progLast[] = {0xFF, 0xC0, 0x00, 0x1F};
    const BYTE sub0[] = {0xC0, 0x7F, 0xFF, 0xFF};
    const BYTE sub14[] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(abProgramIcon, "\0\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(abProgramIcon + 4, prog0, 4), 0);
    // Rows of four bytes follow a four-byte head, so row 15 starts at 4 + 15 * 4 = 64 and ends
    // before 68. The bytes from 68 to 79 are zero.
    EXPECT_EQ(std::memcmp(abProgramIcon + 4 + 15 * 4, progLast, 4), 0);
    EXPECT_EQ(std::memcmp(abSubmenuIcon + 4, sub0, 4), 0);
    EXPECT_EQ(std::memcmp(abSubmenuIcon + 4 + 14 * 4, sub14, 4), 0);
    for (int i = 68; i < 80; ++i) EXPECT_EQ(abProgramIcon[i], 0);
}

class FormatTest : public StoreTest {};

TEST_F(FormatTest, NewMenuSavedAtOnceIs182Bytes) {
    Start(TRUE);
    ASSERT_TRUE(NewConfig());
    ASSERT_TRUE(SaveAs("C:\\NEW.CFG"));
    auto b = ReadHost("NEW.CFG");
    // 157 bytes of globals, 11 of string space and 14 of MenuData. The top folder therefore starts
    // at 157 + 11 = 168.
    ASSERT_EQ(b.size(), 182u);
    CFGGLOBALS g;
    std::memcpy(&g, b.data(), sizeof g);
    // The unary plus passes a copy of the value: gtest takes its arguments by reference, and
    // fields of these records need not be aligned.
    EXPECT_EQ(+g.wMagic, CFG_MAGIC);
    EXPECT_EQ(b[0], 0x80);
    EXPECT_EQ(b[1], 0xBC);
    EXPECT_EQ(+g.wVersion, 2);
    EXPECT_EQ(+g.dwTopDir, 168u);
    EXPECT_EQ(+g.dwFlags, 0x0500u);
    EXPECT_EQ(+g.xPopup, 20);
    EXPECT_EQ(+g.cyPopup, 250);
    // The string space opens with a zero, so offset 0 is the empty string and the title starts at
    // 1. That makes 1 + 9 + 1 = 11 bytes.
    EXPECT_EQ(std::memcmp(b.data() + 157, "\0Main Menu\0", 11), 0);
    MenuData m;
    std::memcpy(&m, b.data() + 168, 14);
    EXPECT_EQ(+m.dwSSPos, 157u);
    EXPECT_EQ(+m.wSSSize, 11);
    EXPECT_EQ(+m.wItemCount, 0);
    EXPECT_EQ(+m.wTitle, 1);
    EXPECT_EQ(+m.dwReserved, 0u);
    EXPECT_FALSE(fModified);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FormatTest, LoadedAndSavedUnchangedGivesTheSameBytes) {
    Start(TRUE);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    auto a = ReadHost("A.CFG");
    // Sub-folders never opened, saved under another name and then under
    // its own name: both read them from the current file.
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    // A zero handle shows that the folder is still unread, so the save below has to fetch it from
    // A.CFG.
    EXPECT_EQ(SubDirOf(hRootDir, 1), 0);
    ASSERT_TRUE(SaveAs("C:\\B.CFG"));
    EXPECT_EQ(ReadHost("B.CFG"), a);
    ASSERT_TRUE(OpenConfigFile("C:\\A.CFG"));
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    EXPECT_TRUE(fSameFile);
    EXPECT_EQ(ReadHost("A.CFG"), a);
    // Saving twice: everything is in memory now, nothing is read.
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    EXPECT_EQ(ReadHost("A.CFG"), a);
    EXPECT_TRUE(messages_.empty()) << messages_[0].text;
    auto files = HostFiles();
    EXPECT_EQ(files.size(), 2u) << "a temporary file was left";
}

TEST_F(FormatTest, WriterLaysBlocksOutChildrenFirst) {
    Start(TRUE);
    BuildSampleMenu();
    ASSERT_TRUE(SaveAs("C:\\A.CFG"));
    auto b = ReadHost("A.CFG");
    CFGGLOBALS g;
    std::memcpy(&g, b.data(), sizeof g);
    MenuData top;
    std::memcpy(&top, b.data() + g.dwTopDir, 14);
    // The top folder's MenuData ends the file; every position points back.
    EXPECT_EQ(+g.dwTopDir + MenuDataSize(top.wItemCount), b.size());
    EXPECT_EQ(+top.wItemCount, 3);
    std::vector<MenuItem> items(3);
    // The items follow the 14 bytes of MenuData directly, 43 bytes each.
    std::memcpy(items.data(), b.data() + g.dwTopDir + 14, 3 * 43);
    EXPECT_LT(+items[1].dwSubDirPos, +items[2].dwSubDirPos);
    EXPECT_LT(+items[2].dwSubDirPos, +top.dwSSPos);
    EXPECT_EQ(+items[0].dwIconPos, top.dwSSPos + top.wSSSize);
    // Item 1 has no icon, so the icon of item 2 comes right after the 68 bytes of the first.
    EXPECT_EQ(+items[2].dwIconPos, +items[0].dwIconPos + 68);
    EXPECT_EQ(+items[1].dwIconPos, 0u);
    EXPECT_EQ(+g.abReserved[3], 0x77);
    EXPECT_STREQ(g.szCaption, "Office");
}
