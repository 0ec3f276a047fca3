// The item list inside the shell, started in the test on the headless
// display: row rectangles at every text size with icons on and off, scrolling
// twelve rows with four visible, and selection keys of either case.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corvane/shell.h"
#include "frame/frame.h"
#include "itemlist/helpdlg.h"
#include "itemlist/itemlist.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/scroll.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "resources/itemlist/itemlist_resources.h"
#include "store/store.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/inproc_shell.h"

namespace {

ItemDef Item(const std::string& name, char key, DWORD flags = ITEM_PROGRAM, const FolderDef* sub = nullptr) {
    ItemDef d;
    d.name = name;
    d.description = " - " + name;
    d.key = key;
    d.flags = flags;
    d.sub = sub;
    return d;
}

const FolderDef kLower{"Lower", {Item("Inside", 'i')}};
const FolderDef kDigit{"Digit", {Item("Inside", 'j')}};
// Twelve rows: programs and folders, a lower-case key, a digit key and a row without one.
const FolderDef kTwelve{"Twelve", [] {
                            std::vector<ItemDef> v;
                            v.push_back(Item("Alpha", 'A'));
                            v.push_back(Item("Lower", 'g', ITEM_FOLDER, &kLower));
                            v.push_back(Item("Digit", '5', ITEM_FOLDER, &kDigit));
                            v.push_back(Item("Nokey", 0));
                            for (int i = 4; i < 12; ++i) v.push_back(Item("Row " + std::to_string(i), 0));
                            return v;
                        }()};

std::string gDir;

using inproc::Pump;

// A selection key pressed and released.
void Key(WORD vk) {
    PostMessage(hwndList, WM_KEYUP, vk, 0);
    SendMessage(hwndList, WM_KEYDOWN, vk, 0);
    Pump();
}

void BackToTop() {
    Pump();
    while (wTitleLevels > 1) Key(VK_BACK);
    Pump();
}

int ScrollMax() {
    int lo = 0, hi = 0;
    GetScrollRange(hwndList, SB_VERT, &lo, &hi);
    return hi;
}

class ItemListInShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CfgDef d;
        d.flags = GS_DATETIME | GS_SHOWICONS;
        d.caption = "List";
        d.top = &kTwelve;
        gDir = inproc::StartShell("itemlist_inproc", "[windows]\n", "LIST.CFG", d);
        ASSERT_FALSE(gDir.empty());
    }
    static void TearDownTestSuite() { inproc::EndShell(gDir); }
    void TearDown() override { BackToTop(); }
};

TEST_F(ItemListInShell, RowsAtEveryTextSizeWithAndWithoutIcons) {
    const DWORD flags = CfgGlobals.dwFlags;
    RECT rcMain;
    GetWindowRect(hwndMain, &rcMain);
    MoveWindow(hwndMain, rcMain.left, rcMain.top, rcMain.right - rcMain.left, 470, TRUE);
    for (WORD size : {TEXT_SMALL, TEXT_MEDIUM, TEXT_LARGE}) {
        for (BOOL fIcons : {FALSE, TRUE}) {
            CfgGlobals.dwFlags = fIcons ? (flags | GS_SHOWICONS) : (flags & ~GS_SHOWICONS);
            SetTextSize(size);
            RecalcRowHeight();
            RecalcSpacing();
            Pump();
            const int Hb = tmBoldItalic.tmHeight, Ab = tmBoldItalic.tmAscent, Wb = tmBoldItalic.tmAveCharWidth;
            const int Af = tmBold.tmAscent;
            const std::string what = "size " + std::to_string(size) + (fIcons ? " icons" : " no icons");
            EXPECT_EQ(wRowHeight, fIcons && Hb < 16 ? 16 : Hb) << what;
            EXPECT_GE(wRowGap, 5);
            EXPECT_LE(wRowGap, 10);
            const int P = wRowHeight + wRowGap;
            RECT rc;
            GetClientRect(hwndList, &rc);
            for (WORD i = 0; i < 4; ++i) {
                const ItemRow& r = aItemRows[i];
                const int y = Ab + wRowGap - 1 + (i - wTopRow) * P;
                const int t = y - (i == 1 || i == 2 ? Af : Ab);  // rows 1 and 2 are folders
                EXPECT_EQ(r.rcText.left, fIcons ? 72 + Wb - 1 : 31) << what << " row " << i;
                EXPECT_EQ(r.rcText.top, y - Ab + 1) << what << " row " << i;
                EXPECT_EQ(r.rcText.bottom, y - Ab + Hb + 1) << what << " row " << i;
                if (fIcons) {
                    EXPECT_EQ(r.rcIcon.left, 31) << what;
                    EXPECT_EQ(r.rcIcon.top, t - 1) << what << " row " << i;
                    EXPECT_EQ(r.rcIcon.bottom, t + 17) << what << " row " << i;
                    EXPECT_EQ(r.rcHit.top, std::min<int>(r.rcIcon.top, r.rcText.top)) << what;
                    EXPECT_EQ(r.rcHit.bottom, std::max<int>(r.rcIcon.bottom, r.rcText.bottom)) << what;
                } else {
                    EXPECT_TRUE(IsRectEmpty(&r.rcIcon)) << what;
                    EXPECT_EQ(r.rcHit.top, r.rcText.top) << what;
                    EXPECT_EQ(r.rcHit.bottom, r.rcText.bottom) << what;
                }
                EXPECT_EQ(r.rcHit.left, 0);
                EXPECT_EQ(r.rcHit.right, rc.right);
            }
            // The row without a key starts its name where a label would end.
            EXPECT_EQ(aItemRows[3].rcText.left, aItemRows[0].rcText.left) << what;
        }
    }
    CfgGlobals.dwFlags = flags;
    SetTextSize(TEXT_MEDIUM);
    RecalcRowHeight();
    MoveWindow(hwndMain, rcMain.left, rcMain.top, rcMain.right - rcMain.left, rcMain.bottom - rcMain.top, TRUE);
    Pump();
}

TEST_F(ItemListInShell, TwelveRowsFourVisible) {
    RECT rcMain;
    GetWindowRect(hwndMain, &rcMain);
    // The height at which four of the twelve rows fit.
    int h = 60;
    for (; h < 480; ++h) {
        MoveWindow(hwndMain, rcMain.left, rcMain.top, rcMain.right - rcMain.left, h, TRUE);
        Pump();
        if (ScrollMax() == 12 - 4) break;
    }
    ASSERT_LT(h, 480) << "no height shows four rows";
    EXPECT_EQ(wTopRow, 0);
    RECT rc;
    GetClientRect(hwndList, &rc);
    auto visible = [&](WORD first) {
        for (WORD i = 0; i < 12; ++i) {
            const bool inside = aItemRows[i].rcText.top >= 0 && aItemRows[i].rcText.bottom <= rc.bottom;
            EXPECT_EQ(inside, i >= first && i < first + 4) << "row " << i << " with top row " << first;
        }
    };
    visible(0);
    SendMessage(hwndList, WM_KEYDOWN, VK_END, 0);
    Pump();
    EXPECT_EQ(wTopRow, 8) << "End shows rows 8 to 11";
    visible(8);
    EXPECT_EQ(GetScrollPos(hwndList, SB_VERT), 8);
    SendMessage(hwndList, WM_KEYDOWN, VK_PRIOR, 0);
    Pump();
    EXPECT_EQ(wTopRow, 3) << "Page Up then shows rows 3 to 6";
    visible(3);
    SendMessage(hwndList, WM_KEYDOWN, VK_NEXT, 0);
    SendMessage(hwndList, WM_KEYDOWN, VK_NEXT, 0);
    Pump();
    EXPECT_EQ(wTopRow, 8) << "held at the last rows";
    // The scroll bar's thumb moved to a position.
    SendMessage(hwndList, WM_VSCROLL, SB_THUMBPOSITION, 2);
    Pump();
    EXPECT_EQ(wTopRow, 2);
    visible(2);
    // A click on a row chooses that row, also scrolled.
    const RECT hit = aItemRows[2].rcHit;
    PostMessage(hwndList, WM_LBUTTONUP, 0, 0);
    SendMessage(hwndList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAMPOINT(40, (hit.top + hit.bottom) / 2));
    Pump();
    EXPECT_EQ(wTitleLevels, 2) << "the Digit folder opened";
    EXPECT_EQ(wTopRow, 0) << "a new folder starts at its first row";
    BackToTop();
    // Growing the window so that everything fits hides the bar.
    MoveWindow(hwndMain, rcMain.left, rcMain.top, rcMain.right - rcMain.left, 470, TRUE);
    Pump();
    EXPECT_EQ(ScrollMax(), 0);
    EXPECT_EQ(wTopRow, 0);
    MoveWindow(hwndMain, rcMain.left, rcMain.top, rcMain.right - rcMain.left, rcMain.bottom - rcMain.top, TRUE);
    Pump();
}

TEST_F(ItemListInShell, SelectionKeysOfEitherCase) {
    // Lower-case 'g' is chosen with the G key, with or without Shift.
    Key('G');
    EXPECT_EQ(wTitleLevels, 2);
    Key('I');  // 'i' inside
    EXPECT_EQ(wTitleLevels, 2) << "a program item opens nothing";
    BackToTop();
    // The digit key of the main keys and of the keypad.
    Key('5');
    EXPECT_EQ(wTitleLevels, 2);
    BackToTop();
    Key(VK_NUMPAD0 + 5);
    EXPECT_EQ(wTitleLevels, 2);
    BackToTop();
    // Keys no item has, and keys that are no selection keys.
    for (WORD vk : {WORD('Z'), WORD(VK_NUMPAD0 + 4), WORD(VK_F2), WORD(VK_LEFT)}) {
        EXPECT_FALSE(ItemKeyDown(vk)) << vk << " was taken";
        Pump();
        EXPECT_EQ(wTitleLevels, 1);
    }
}

// Stored as the editor stores it: 15 scrambled bytes and a zero.
std::vector<BYTE> Stored(const std::string& plain) {
    BYTE abPlain[15] = {};
    std::memcpy(abPlain, plain.data(), plain.size());
    std::vector<BYTE> v(PASSWORD_FIELD, 0);
    ScramblePassword(abPlain, v.data());
    return v;
}

TEST(ItemPasswordCheck, EveryScrambledByteCounts) {
    struct Case {
        std::string stored, typed;
        bool match;
    } cases[] = {
        {"Secret", "Secret", true},
        {"Secret", "secret", false},           // case counts
        {"Secret", "Secre", false},
        {"Secret", "", false},
        {"abcdefghijklmn", "abcdefghijklmn", true},
        // "\xE9L" scrambles to a zero byte: the letters before it are not enough.
        {"\xE9Lan", "\xE9Lan", true},
        {"\xE9Lan", "\xE9L", false},
        {"\xE9Lan", "\xE9Lxx", false},
        {"\xA5x", "\xA5y", false},             // a zero as the very first byte
        {"\xA5x", "\xA5x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(c.typed.c_str(), Stored(c.stored).data()), c.match)
            << "stored \"" << c.stored << "\" typed \"" << c.typed << "\"";
    // A block of zeros (no password) matches no entry, not even an empty one.
    const BYTE abZero[PASSWORD_FIELD] = {};
    EXPECT_FALSE(PasswordMatches("", abZero));
}

// The bytes of [lo, hi) hold secret; read as plain bytes, also where the
// sanitizer keeps the frames that have returned poisoned.
__attribute__((no_sanitize_address)) bool Holds(const unsigned char* lo, const unsigned char* hi,
                                                 const std::string& secret) {
    for (const unsigned char* p = lo; p + secret.size() <= hi; ++p) {
        std::size_t i = 0;
        while (i < secret.size() && p[i] == static_cast<unsigned char>(secret[i])) ++i;
        if (i == secret.size()) return true;
    }
    return false;
}

// Runs fn on a thread whose stack is the test's own buffer, then answers
// whether secret is left in the part of it that fn's frames used.
bool LeftOnTheStack(void (*fn)(), const std::string& secret) {
    struct Run {
        void (*fn)();
        const std::string* secret;
        const unsigned char* lo;
        bool found;
    };
    std::vector<unsigned char> stack(256 * 1024, 0);
    Run run{fn, &secret, stack.data(), false};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.data(), stack.size());
    pthread_t t;
    EXPECT_EQ(pthread_create(&t, &attr, [](void* p) -> void* {
        auto* r = static_cast<Run*>(p);
        r->fn();
        unsigned char here = 0;
        r->found = Holds(r->lo, &here, *r->secret);  // below this frame: fn's, returned
        return nullptr;
    }, &run), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    return run.found;
}

constexpr char kTyped[] = "Zq7#Pw-typed";
std::vector<BYTE> gStored;
BYTE gField[PASSWORD_FIELD];
void CheckTyped() { EXPECT_FALSE(PasswordMatches(kTyped, gStored.data())); }
void StoreTyped() { StorePassword(kTyped, gField); }

TEST(ItemPasswordCheck, NoCopyOfWhatWasTypedStaysOnTheStack) {
    // Neither the plain text nor its scrambled form (which gives it away).
    gStored = Stored("Other");
    BYTE plain[15] = {}, scrambled[15];
    std::memcpy(plain, kTyped, sizeof kTyped - 1);
    ScramblePassword(plain, scrambled);
    const std::string typed(kTyped, sizeof kTyped - 1);
    EXPECT_FALSE(LeftOnTheStack(CheckTyped, typed));
    EXPECT_FALSE(LeftOnTheStack(CheckTyped, std::string(reinterpret_cast<char*>(scrambled), 8)));
    // Nor does storing a password, as the editor does.
    EXPECT_FALSE(LeftOnTheStack(StoreTyped, typed));
}

// The help table as a modeless window, so that its repaints can be seen.
TEST_F(ItemListInShell, HelpTableRepaintsOnlyWhenItsRowsChange) {
    RegisterItemListResources(hInst);
    HWND hDlg = CreateDialog(hInst, MAKEINTRESOURCE(DLG_HELP), hwndMain, DLGHELP);
    ASSERT_NE(hDlg, 0);
    HWND hScroll = GetDlgItem(hDlg, IDC_HELPSCROLL);
    ShowWindow(hDlg, SW_SHOWNORMAL);
    Pump();
    UpdateWindow(hDlg);
    EXPECT_EQ(GetFocus(), hScroll);
    struct Step {
        WORD code;
        int pos;
        WORD row;     // wFirstRow after it
        bool repaint;
    } steps[] = {
        {SB_LINEUP, 0, 306, false},   // at the top
        {SB_LINEDOWN, 0, 309, true},
        {SB_THUMBTRACK, 3, 309, false},
        {SB_THUMBPOSITION, 3, 315, true},
        {SB_ENDSCROLL, 0, 315, false},
        {SB_BOTTOM, 0, 318, true},
        {SB_LINEDOWN, 0, 318, false},  // at the bottom
        {SB_PAGEDOWN, 0, 318, false},
        {SB_TOP, 0, 306, true},
    };
    for (const Step& s : steps) {
        SendMessage(hDlg, WM_VSCROLL, s.code, MAKELONG(s.pos, hScroll));
        RECT rc{};
        EXPECT_EQ(GetUpdateRect(hDlg, &rc, FALSE) != 0, s.repaint) << "code " << s.code;
        EXPECT_EQ(wFirstRow, s.row) << "code " << s.code;
        UpdateWindow(hDlg);
        EXPECT_EQ(GetScrollPos(hScroll, SB_CTL), (s.row - 306) / 3) << "the thumb follows at the paint";
    }
    DestroyWindow(hDlg);
    Pump();
}

}  // namespace

namespace {

// The prompt run by a script; the answer and whatever the script printed.
int PromptByScript(const std::string& script, const std::vector<BYTE>& stored, std::string& out) {
    auto* b = static_cast<qel::HeadlessBackend*>(qel::CurrentBackend());
    out.clear();
    b->LoadScriptText(script);  // first: a new script starts with the default handlers
    // The runner outlives this call: it writes into a string that lasts.
    static std::string log;
    log.clear();
    b->SetOutput([](const std::string& s) { log += s; }, [](const std::string& s) { log += s; });
    b->SetFinishHandler([](int) { PostQuitMessage(0); });
    const int r = PasswordPrompt(hwndMain, "Locked", stored.data());
    out = log;
    MSG m;
    while (PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    return r;
}

}  // namespace

TEST_F(ItemListInShell, TheTypedPasswordDoesNotOutliveItsPrompt) {
    const std::vector<BYTE> stored = Stored("Secret");
    const char kZero[sizeof PasswordBuf] = {};
    struct Case {
        const char* script;
        int answer;
    } cases[] = {
        {"type Secret\nkey RETURN\n", 1},
        {"type Secr\nkey ESCAPE\n", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(PromptByScript(c.script, stored, out), c.answer) << out;
        EXPECT_EQ(std::memcmp(PasswordBuf, kZero, sizeof PasswordBuf), 0) << c.script;
        EXPECT_EQ(wPwEnd, 0) << c.script;
    }
}
