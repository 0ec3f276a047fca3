/*
 * Gives the store tests a throwaway host directory acting as drive C:, a record of the message
 * boxes shown, and helpers that build and inspect menu trees. SetUp must run before Start, as it
 * prepares the drives, memory and resources the store works on; TearDown shuts the store down and
 * checks for leaked blocks. SaveAs takes the normal save path with a hook in place of the dialog.
 * The builders write into the store's blocks directly and must keep the sizes in DirRec and
 * MenuData equal, which TreeConsistent checks.
 */
#include "tests/store/store_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/store/store_resources.h"

void StoreTest::SetUp() {
    // In memory where the host has such a file system: every save syncs its
    // file and directory, and a disk busy with other work would make the
    // save-heavy tests slow.
    const std::filesystem::path base =
        access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string tmplStr = (base / "store-test-XXXXXX").string();
    char* tmpl = tmplStr.data();
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    qel::dos::ResetDrives();
    qel::dos::SetDrive('C', dir_);
    qel::mem::Reset();
    qel::SetMessageBoxHook([this](HWND, const char* text, const char* caption, WORD type) {
        messages_.push_back({text, caption});
        // A message box runs a loop of its own: nothing may stay locked.
        EXPECT_EQ(qel::mem::LockedBlocks().size(), 0u) << "locked while \"" << text << "\" shows";
        return answer_ ? answer_ : qel::DefaultMessageBoxAnswer(type);
    });
    RegisterStoreResources(qel::ThisInstance());
}

// Changes one hook in a copy of the current set, so hooks a test installed earlier stay.
void UseSaveAsDialog(int (*fn)()) {
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = fn;
    SetStoreHooks(h);
}

void UsePasswordPrompt(int (*fn)(HWND, const BYTE abScrambled[16])) {
    StoreHooks h = GetStoreHooks();
    h.PasswordPrompt = fn;
    SetStoreHooks(h);
}

void StoreTest::Start(BOOL fEditorProgram) { StoreStartup(qel::ThisInstance(), fEditorProgram); }

// StoreShutdown runs first so that what it frees is not counted as left behind. The message hook
// captures this fixture and must be gone before the object is.
void StoreTest::TearDown() {
    StoreShutdown();
    SetStoreHooks(StoreHooks{});
    qel::SetMessageBoxHook(nullptr);
    EXPECT_EQ(LiveGlobalBlocks(), 0u) << "blocks left behind";
    // std::remove also takes an empty directory, but one with files in it stays and then makes
    // rmdir fail, so tests empty their sub-directories themselves.
    for (const auto& f : HostFiles()) std::remove(HostPath(f).c_str());
    rmdir(dir_.c_str());
    qel::dos::ResetDrives();
}

std::string StoreTest::HostPath(const std::string& name) const { return dir_ + "/" + name; }

std::vector<unsigned char> StoreTest::ReadHost(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void StoreTest::WriteHost(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream out(HostPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool StoreTest::HostExists(const std::string& name) const { return access(HostPath(name).c_str(), F_OK) == 0; }

// The list is sorted because readdir gives no fixed order and tests compare whole lists.
// Directories, links and FIFOs are listed too; a directory that cannot be opened gives an empty
// list.
std::vector<std::string> StoreTest::HostFiles() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The dialog hook is a plain function pointer and can capture nothing, so SaveAs passes it the
// name through this variable.
static std::string g_saveName;

// Installs a dialog that answers at once, then calls SaveConfig. The name goes through
// AcceptSaveName as a typed one would, so .CFG is added and the replace question may come up; a
// result of 0 or -1 counts as a cancelled dialog. The hook stays installed after the call.
BOOL StoreTest::SaveAs(const std::string& name) {
    g_saveName = name;
    UseSaveAsDialog([]() -> int {
        char sz[104];
        lstrcpyn(sz, g_saveName.c_str(), sizeof sz);
        if (AcceptSaveName(0, sz) != 1) return 0;
        lstrcpyn(szSaveName, sz, sizeof szSaveName);
        return 1;
    });
    return SaveConfig();
}

std::size_t StoreTest::LiveGlobalBlocks() const {
    std::size_t n = 0;
    for (const auto& b : qel::mem::LiveBlocks())
        if (!b.local && !b.resource) ++n;
    return n;
}

// ---- Menu builders ----------------------------------------------------------------------

WORD AddString(HANDLE hDir, const std::string& s) {
    // Offset 0 is the empty string at the head of the string space, so an empty string needs no
    // bytes of its own.
    if (s.empty()) return 0;
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    WORD off = fprDir->wSSSize;
    // The string goes at the old end: with 11 bytes in use, A.EXE gets offset 11 and the size
    // becomes 11 + 5 + 1 = 17. Sizes are WORDs, so the sum must stay within 65535 or the cast
    // would wrap.
    WORD wNew = static_cast<WORD>(off + s.size() + 1);
    // GlobalReAlloc may return another handle, so the result is stored back before locking.
    fprDir->hSS = GlobalReAlloc(fprDir->hSS, wNew, GMEM_MOVEABLE | GMEM_ZEROINIT);
    LPSTR lp = GlobalLock(fprDir->hSS);
    std::memcpy(lp + off, s.c_str(), s.size() + 1);
    GlobalUnlock(fprDir->hSS);
    fprDir->wSSSize = wNew;
    auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(fprDir->hMenuData));
    fprM->wSSSize = wNew;
    GlobalUnlock(fprDir->hMenuData);
    GlobalUnlock(hDir);
    return off;
}

static WORD AddPassword(HANDLE hDir, const std::string& pw) {
    BYTE field[16];
    StorePassword(pw.c_str(), field);
    return AddString(hDir, std::string(reinterpret_cast<char*>(field)));
}

// Makes room at the given index, then fills the new slot. It returns void because a failed ASSERT
// leaves by a plain return, so the sub-folder's handle comes back through phSub, 0 for an item
// that is no folder.
void AddItem(HANDLE hDir, WORD at, const WantedItem& wanted, const std::string& subTitle, HANDLE* phSub) {
    ASSERT_TRUE(InsertItems(hDir, at, 1));
    // The item is built in a local copy while hDir is not locked here, because AddString may move
    // the string space; it goes into the menu in one step at the end.
    MenuItem it{};
    it.dwFlags = wanted.flags | (wanted.password.empty() ? 0 : ITEM_PASSWORD);
    bool folder = wanted.flags & ITEM_FOLDER;
    if (!folder) {
        it.wProgram = AddString(hDir, wanted.program);
        it.wParams = AddString(hDir, wanted.params);
        it.wPrompt = AddString(hDir, wanted.prompt);
        it.wFiles = AddString(hDir, wanted.files);
        it.wDirectory = AddString(hDir, wanted.directory);
    }
    it.wName = AddString(hDir, wanted.name);
    it.wDescription = AddString(hDir, wanted.description);
    it.wHelp = AddString(hDir, wanted.help);
    it.wPassword = wanted.password.empty() ? 0 : AddPassword(hDir, wanted.password);
    it.chKey = wanted.key;
    HANDLE hSub = 0;
    if (folder) {
        hSub = CreateEmptyMenu(hDir, FALSE);
        ASSERT_NE(hSub, 0);
        if (!subTitle.empty()) {
            WORD t = AddString(hSub, subTitle);
            auto* p = reinterpret_cast<DirRec*>(GlobalLock(hSub));
            auto* m = reinterpret_cast<MenuData*>(GlobalLock(p->hMenuData));
            m->wTitle = t;
            GlobalUnlock(p->hMenuData);
            GlobalUnlock(hSub);
        }
    }
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(fprDir->hMenuData));
    fprM->items[at] = it;
    fprDir->entries[at].hSubDir = hSub;
    if (wanted.icon) {
        HANDLE hIcon = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ICON_SIZE);
        auto* icon = reinterpret_cast<ICONBLOCK*>(GlobalLock(hIcon));
        icon->rgbColour = RGB(wanted.iconSeed, 0x20, 0x40);
        // The pattern depends on the seed, so icons can be told apart: seed 1 gives 7, 8, 9 and so
        // on.
        for (int i = 0; i < 64; ++i) icon->abBits[i] = static_cast<BYTE>(wanted.iconSeed * 7 + i);
        GlobalUnlock(hIcon);
        fprDir->entries[at].hIcon = hIcon;
    }
    GlobalUnlock(fprDir->hMenuData);
    GlobalUnlock(hDir);
    if (phSub) *phSub = hSub;
}

// The root holds Write, Games and Tools; Games holds Chess and Deeper; Deeper holds Calculator and
// Empty; Tools holds Clock. Tests rely on these positions, so a new item in the middle would shift
// the indexes they use. Parents come first, since a folder's handle exists once its item has been
// added.
void BuildSampleMenu() {
    ASSERT_TRUE(NewConfig());
    lstrcpy(CfgGlobals.szCaption, "Office");
    CfgGlobals.abReserved[3] = 0x77;
    HANDLE hGames = 0, hTools = 0, hDeep = 0;
    WantedItem word;
    word.name = "Write";
    word.description = "Letters and notes";
    word.program = "WRITE.EXE";
    word.params = "%f";
    word.prompt = "Open which file?";
    word.files = "*.WRI";
    word.directory = "C:\\DOCS";
    word.help = "Line one\r\nLine two";
    word.key = 'W';
    word.flags = ITEM_PROGRAM | ITEM_ASKFILE;
    word.icon = true;
    word.iconSeed = 1;
    AddItem(hRootDir, 0, word);
    WantedItem games;
    games.flags = ITEM_FOLDER;
    games.name = "Games";
    games.description = "After hours";
    games.password = "secret";
    games.key = 'G';
    AddItem(hRootDir, 1, games, "Games Folder", &hGames);
    WantedItem tools;
    tools.flags = ITEM_FOLDER;
    tools.name = "Tools";
    tools.icon = true;
    tools.iconSeed = 2;
    AddItem(hRootDir, 2, tools, "Tools", &hTools);
    WantedItem chess;
    chess.name = "Chess";
    chess.program = "CHESS.EXE";
    chess.icon = true;
    chess.iconSeed = 3;
    AddItem(hGames, 0, chess);
    WantedItem deep;
    deep.flags = ITEM_FOLDER;
    deep.name = "Deeper";
    AddItem(hGames, 1, deep, "Deeper Still", &hDeep);
    WantedItem calc;
    calc.name = "Calculator";
    calc.program = "CALC.EXE";
    calc.password = "numbers";
    AddItem(hDeep, 0, calc);
    WantedItem empty;
    empty.flags = ITEM_FOLDER;
    empty.name = "Empty";
    AddItem(hDeep, 1, empty);
    WantedItem clock;
    clock.name = "Clock";
    clock.program = "CLOCK.EXE";
    AddItem(hTools, 0, clock);
}

// ---- Inspection -------------------------------------------------------------------------

::testing::AssertionResult TreeConsistent(HANDLE hDir) {
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!fprDir) return ::testing::AssertionFailure() << "DirRec does not lock";
    // This releases just the lock on hDir, so once MenuData is locked it has to be unlocked before
    // fail is called.
    auto fail = [&](const std::string& why) {
        GlobalUnlock(hDir);
        return ::testing::AssertionFailure() << why;
    };
    if (GlobalSize(hDir) < DirRecSize(fprDir->wItemCount)) return fail("DirRec too small");
    auto* fprM = reinterpret_cast<MenuData*>(GlobalLock(fprDir->hMenuData));
    if (!fprM) return fail("MenuData does not lock");
    bool ok = fprM->wItemCount == fprDir->wItemCount && fprM->wSSSize == fprDir->wSSSize &&
              GlobalSize(fprDir->hMenuData) >= MenuDataSize(fprDir->wItemCount) &&
              GlobalSize(fprDir->hSS) >= fprDir->wSSSize;
    std::vector<HANDLE> subs;
    for (WORD i = 0; ok && i < fprDir->wItemCount; ++i) {
        if (fprDir->entries[i].hSubDir) {
            // A loaded sub-folder needs the folder flag, but a folder item without a handle
            // passes: it may not have been read from the file yet.
            if (!(fprM->items[i].dwFlags & ITEM_FOLDER)) ok = false;
            subs.push_back(fprDir->entries[i].hSubDir);
        }
        if (fprDir->entries[i].hIcon && GlobalSize(fprDir->entries[i].hIcon) < ICON_SIZE) ok = false;
    }
    GlobalUnlock(fprDir->hMenuData);
    if (!ok) return fail("counts, sizes or entries disagree");
    GlobalUnlock(hDir);
    // Sub-folders are visited after this level is unlocked, so locks do not pile up with depth,
    // and the first failure found is passed up.
    for (HANDLE h : subs) {
        auto r = TreeConsistent(h);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> ItemNames(HANDLE hDir) {
    std::vector<std::string> names;
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    MenuData* fprM = LockDirMenu(fprDir);
    LPSTR lpSS = LockDirStrings(fprDir);
    for (WORD i = 0; i < fprDir->wItemCount; ++i)
        names.push_back(SSString(lpSS, fprDir->wSSSize, fprM->items[i].wName));
    UnlockDirStrings(fprDir);
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return names;
}

// The index is not checked, so i must be below wItemCount. The result is 0 when no sub-folder is
// loaded there.
HANDLE SubDirOf(HANDLE hDir, WORD i) {
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    HANDLE h = fprDir->entries[i].hSubDir;
    GlobalUnlock(hDir);
    return h;
}

std::string TitleOf(HANDLE hDir) {
    auto* fprDir = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    MenuData* fprM = LockDirMenu(fprDir);
    LPSTR lpSS = LockDirStrings(fprDir);
    // The title is copied into a std::string here because the pointer into the string space holds
    // just until the unlock.
    std::string t = SSString(lpSS, fprDir->wSSSize, fprM->wTitle);
    UnlockDirStrings(fprDir);
    UnlockDirMenu(fprDir);
    GlobalUnlock(hDir);
    return t;
}
