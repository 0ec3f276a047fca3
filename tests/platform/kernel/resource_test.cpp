/*
 * Checks resource and string-table lookup, and the loading of resources into global memory blocks,
 * against small tables registered for the running module. The fixture registers those tables
 * before each test; a test then finds a resource, loads it to get a handle, locks that for a
 * pointer, and unlocks or frees it. The registry and the heap outlive a single test, so the
 * fixture clears both before and after. A second instance handle with nothing registered shows
 * that lookups are kept per module.
 */
#include "platform/kernel/resource.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

constexpr HINSTANCE kOther = 0x2222;

// The bytes run from 1 to 68, so none is zero and the zero padding after them can be told from
// data.
const std::array<unsigned char, 68> kIcon = [] {
    std::array<unsigned char, 68> a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<unsigned char>(i + 1);
    return a;
}();
const char kMenu[] = "menu table";
const char kBitmap[] = "#define logo_width 8\n";

const qel::ResourceDef kResources[] = {
    {"CVicon", MAKEINTRESOURCE(1), kIcon.data(), kIcon.size()},
    {RT_MENU, "corvane", kMenu, sizeof kMenu},
    {RT_BITMAP, "ScrnSave", kBitmap, sizeof kBitmap - 1},
    {RT_DIALOG, MAKEINTRESOURCE(12), kMenu, 32},
};

// The first text is 30 characters long, which the truncation cases count from. Id 1 is registered
// but empty, and LoadString answers 0 for it just as for an unknown id.
const qel::StringDef kStrings[] = {
    {454, "Can't open configuration file."},
    {473, "Insufficient memory.  Close other applications and try again."},
    {1, ""},
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::mem::Reset();
        qel::ClearResources();
        qel::RegisterResources(inst_, kResources);
        qel::RegisterStrings(inst_, kStrings);
    }
    void TearDown() override {
        qel::ClearResources();
        qel::mem::Reset();
    }
    HINSTANCE inst_ = qel::ThisInstance();
};

TEST_F(ResourceTest, LoadStringTruncatesToTheBuffer) {
    // The size counts the terminator: 31 holds all 30 characters, 6 leaves room for five, and 1
    // for none.
    struct Case {
        WORD id;
        int size;
        int length;
        const char* text;
    } cases[] = {
        {454, 100, 30, "Can't open configuration file."},
        {454, 31, 30, "Can't open configuration file."},
        {454, 6, 5, "Can't"},
        {454, 1, 0, ""},
        {1, 10, 0, ""},
        {999, 10, 0, ""},
    };
    for (const auto& c : cases) {
        char buf[128];
        // With no zero byte in the buffer beforehand, the empty results pass only if LoadString
        // writes the terminator itself, even for the unknown id 999.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(LoadString(inst_, c.id, buf, c.size), c.length) << c.id << "/" << c.size;
        EXPECT_STREQ(buf, c.text);
    }
    char buf[8] = "keep";
    EXPECT_EQ(LoadString(inst_, 454, buf, 0), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(LoadString(kOther, 454, buf, sizeof buf), 0);
}

TEST_F(ResourceTest, FindsByIdOrNameWithoutCase) {
    // Names and types match without case. A leading # makes a number of the text, so "#12" finds
    // id 12 while "12" is a name that nothing has.
    struct Case {
        LPCSTR name;
        LPCSTR type;
        bool found;
    } cases[] = {
        {MAKEINTRESOURCE(1), "CVICON", true},
        {"#1", "cvicon", true},
        {MAKEINTRESOURCE(2), "CVicon", false},
        {"CORVANE", RT_MENU, true},
        {"corvane", RT_DIALOG, false},
        {"scrnsave", RT_BITMAP, true},
        {"#12", RT_DIALOG, true},
        {"12", RT_DIALOG, false},
        {"scrnsave", "#2", true},
    };
    for (const auto& c : cases) {
        // An integer id is carried in the pointer value and points at no text, so it is printed as
        // a number.
        SCOPED_TRACE(IS_INTRESOURCE(c.name) ? std::to_string(RESOURCE_ID(c.name)) : c.name);
        EXPECT_EQ(FindResource(inst_, c.name, c.type) != 0, c.found);
    }
    EXPECT_EQ(FindResource(kOther, "corvane", RT_MENU), 0);
    const void* data = nullptr;
    std::size_t size = 0;
    // The result is the registered pointer itself with the exact size, unpadded, so the registered
    // bytes must outlive their registration.
    ASSERT_TRUE(qel::FindResourceData(inst_, "ScrnSave", RT_BITMAP, &data, &size));
    EXPECT_EQ(data, kBitmap);
    EXPECT_EQ(size, sizeof kBitmap - 1);
}

TEST_F(ResourceTest, LoadedResourceIsAPaddedGlobalBlock) {
    HRSRC r = FindResource(inst_, MAKEINTRESOURCE(1), "CVicon");
    ASSERT_NE(r, 0);
    // The 68 bytes are rounded up to the next multiple of 16, which is 80.
    EXPECT_EQ(SizeofResource(inst_, r), 80u);
    HANDLE h = LoadResource(inst_, r);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 80u);
    const unsigned char* p = reinterpret_cast<unsigned char*>(LockResource(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, kIcon.data(), kIcon.size()), 0);
    for (int i = 68; i < 80; ++i) EXPECT_EQ(p[i], 0);
    UnlockResource(h);
    EXPECT_EQ(LoadResource(inst_, r), h);  // loaded once, used twice
    // Two loads need two frees: the first leaves the block alive, the second removes it.
    // FreeResource answers FALSE on success, so the third call, with nothing left to free, answers
    // TRUE.
    EXPECT_FALSE(FreeResource(h));
    EXPECT_NE(GlobalSize(h), 0u);
    EXPECT_FALSE(FreeResource(h));
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_TRUE(FreeResource(h));
    EXPECT_EQ(LoadResource(kOther, r), 0);
    EXPECT_EQ(SizeofResource(inst_, 0), 0u);
}

TEST_F(ResourceTest, DiscardedResourceComesBackOnLock) {
    HANDLE h = LoadResource(inst_, FindResource(inst_, "corvane", RT_MENU));
    ASSERT_NE(h, 0);
    qel::mem::DiscardAllNow();
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    const char* p = LockResource(h);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, kMenu);
    UnlockResource(h);
    // Loaded resources belong to the module, not to the program's leaks.
    for (const auto& b : qel::mem::LiveBlocks()) EXPECT_TRUE(b.resource);
    // Discarded again, the block needs memory at the next lock; with that allocation made to fail,
    // LockResource answers null.
    qel::mem::DiscardAllNow();
    qel::mem::FailAllocation(1);
    EXPECT_EQ(LockResource(h), nullptr);
}

TEST_F(ResourceTest, RegisteringAgainReplaces) {
    static const char kNew[] = "replacement";
    static const qel::ResourceDef again[] = {{RT_MENU, "CORVANE", kNew, sizeof kNew}};
    static const qel::StringDef strings[] = {{454, "Other text"}};
    // The new name differs only in case, so it replaces the old entry and the HRSRC keeps its
    // value. The new text takes 12 bytes with its terminator, which round up to 16.
    HRSRC before = FindResource(inst_, "corvane", RT_MENU);
    qel::RegisterResources(inst_, again);
    qel::RegisterStrings(inst_, strings);
    HRSRC r = FindResource(inst_, "corvane", RT_MENU);
    EXPECT_EQ(r, before);
    EXPECT_EQ(SizeofResource(inst_, r), 16u);
    HANDLE h = LoadResource(inst_, r);
    EXPECT_STREQ(LockResource(h), kNew);
    UnlockResource(h);
    char buf[32];
    LoadString(inst_, 454, buf, sizeof buf);
    EXPECT_STREQ(buf, "Other text");
}

TEST_F(ResourceTest, SurvivesAHeapReset) {
    HANDLE h = LoadResource(inst_, FindResource(inst_, "corvane", RT_MENU));
    ASSERT_NE(h, 0);
    // The reset drops the loaded block but not the registrations, so the next load must make a new
    // block and not answer with the stale handle.
    qel::mem::Reset();
    HANDLE mine = GlobalAlloc(GMEM_MOVEABLE, 10);  // may reuse the old handle value
    HANDLE again = LoadResource(inst_, FindResource(inst_, "corvane", RT_MENU));
    ASSERT_NE(again, 0);
    EXPECT_NE(again, mine);
    EXPECT_STREQ(LockResource(again), kMenu);
    UnlockResource(again);
    // A block from GlobalAlloc is no loaded resource: FreeResource refuses it with TRUE and leaves
    // it allocated.
    EXPECT_TRUE(FreeResource(mine));
    EXPECT_NE(GlobalSize(mine), 0u);
}

}  // namespace
