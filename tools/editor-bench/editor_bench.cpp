// editor-bench: the editor's heavy operations on a maximal menu (30 folders
// of 30 folders of 30 programs: 931 folders, 27,930 items), each timed once
// and set against the store's own load of the same menu: loading it, cutting
// the 30 items of the top folder (everything below them goes to the item
// clipboard), pasting them back, and saving it over itself. It runs the
// store as the editor does, without a display.
//
//   editor-bench [--quick] [--fanout N]
//
// --quick uses a fan-out of 5 (a proof that it runs, for the test suite).
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "resources/store/store_resources.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"

namespace {

int gFanout = MAX_ITEMS;
std::string gSaveName;

int SaveUnderName() {
    char sz[104];
    lstrcpyn(sz, gSaveName.c_str(), sizeof sz);
    if (AcceptSaveName(0, sz) != 1) return 0;
    lstrcpyn(szSaveName, sz, sizeof szSaveName);
    return 1;
}

// Item i of a folder at the given depth: its texts, as long as a real
// menu's tend to be.
void FillItem(MenuItem& it, std::string& ss, int depth, int i, BOOL fFolder) {
    auto add = [&](const std::string& s) {
        const WORD off = static_cast<WORD>(ss.size());
        ss += s;
        ss.push_back('\0');
        return off;
    };
    const std::string n = std::to_string(depth) + "." + std::to_string(i);
    it.dwFlags = fFolder ? ITEM_FOLDER : ITEM_PROGRAM;
    it.chKey = static_cast<char>('A' + i % 26);
    SetItemField(it, F_NAME, add((fFolder ? "Folder " : "Program ") + n));
    SetItemField(it, F_DESCRIPTION, add(" - a description of item " + n + " of the menu"));
    SetItemField(it, F_HELP, add("Help for item " + n + ".\r\nA second line of help."));
    if (!fFolder) {
        SetItemField(it, F_PROGRAM, add("C:\\PROGRAMS\\APP" + std::to_string(i) + ".EXE"));
        SetItemField(it, F_PARAMS, add("/q %f"));
        SetItemField(it, F_DIRECTORY, add("C:\\WORK\\D" + std::to_string(depth)));
    }
}

// Fills the empty folder hDir with gFanout items: folders down to depth 2,
// programs below. FALSE when memory ran out (reported).
BOOL FillFolder(HANDLE hDir, int depth) {
    if (!InsertItems(hDir, 0, static_cast<WORD>(gFanout))) return FALSE;
    const BOOL fFolders = depth < 2;
    std::vector<HANDLE> subs(gFanout, 0);
    if (fFolders) {
        for (int i = 0; i < gFanout; ++i) {
            subs[i] = CreateEmptyMenu(hDir, FALSE);
            if (!subs[i] || !FillFolder(subs[i], depth + 1)) return FALSE;
        }
    }
    FolderLock dir(hDir);
    MenuData* fprM = dir ? dir.Menu() : nullptr;
    if (!fprM) return FALSE;
    std::string ss(dir.Strings(), dir->wSSSize);
    for (int i = 0; i < gFanout; ++i) {
        FillItem(fprM->items[i], ss, depth, i, fFolders);
        dir->entries[i].hSubDir = subs[i];
    }
    dir.UnlockStrings();
    if (!GlobalReAlloc(dir->hSS, ss.size(), GMEM_MOVEABLE)) return FALSE;
    char* lp = GlobalLock(dir->hSS);
    if (!lp) return FALSE;
    std::memcpy(lp, ss.data(), ss.size());
    GlobalUnlock(dir->hSS);
    dir->wSSSize = fprM->wSSSize = static_cast<WORD>(ss.size());
    dir.Unlock();
    return PackStringSpace(hDir);
}

double Time(const std::function<BOOL()>& op, BOOL* pfOk) {
    const auto t0 = std::chrono::steady_clock::now();
    *pfOk = op();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) gFanout = 5;
        else if (!std::strcmp(argv[i], "--fanout") && i + 1 < argc) gFanout = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: editor-bench [--quick] [--fanout N]\n");
            return 2;
        }
    }
    if (gFanout < 1 || gFanout > MAX_ITEMS) {
        std::fprintf(stderr, "editor-bench: the fan-out is 1 to %d\n", MAX_ITEMS);
        return 2;
    }
    char tmpl[] = "/tmp/editor-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("editor-bench: mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    qel::console::EnterConsoleMode();
    qel::mem::SetBudget(256u << 20);
    qel::dos::SetDrive('C', dir);
    RegisterStoreResources(qel::ThisInstance());
    StoreStartup(qel::ThisInstance(), TRUE);
    StoreHooks hooks;
    hooks.SaveAsDialog = SaveUnderName;
    SetStoreHooks(hooks);
    gSaveName = "C:\\MAXIMAL.CFG";

    struct Row {
        const char* what;
        double ms;
    };
    std::vector<Row> rows;
    BOOL fOk = NewConfig() && FillFolder(hRootDir, 0);
    const int nFolders = 1 + gFanout + gFanout * gFanout;
    const int nItems = gFanout + gFanout * gFanout + gFanout * gFanout * gFanout;
    auto step = [&](const char* what, const std::function<BOOL()>& op) {
        if (!fOk) return;
        rows.push_back({what, Time(op, &fOk)});
        if (!fOk) std::fprintf(stderr, "editor-bench: %s failed\n", what);
    };
    step("save (a new file)", [] { return SaveConfig(); });
    step("load the top folder", [] { return NewConfig() && OpenConfig(gSaveName.c_str()) == 0 && LoadConfig(); });
    step("load every folder", [] { return LoadAllData(hRootDir, 0, static_cast<WORD>(gFanout - 1)); });
    step("cut the top folder's items", [] {
        wSelMode = SEL_ITEMS;
        wAnchor = 0;
        wCurrent = static_cast<WORD>(gFanout - 1);
        return MyCut();
    });
    step("paste them back", [] {
        wSelMode = SEL_CARET;
        wAnchor = ANCHOR_DISABLED;
        wCurrent = 0;
        return MyEditPaste();
    });
    step("save over itself", [] { return SaveConfig(); });

    struct stat st {};
    const long long cbFile = stat((dir + "/MAXIMAL.CFG").c_str(), &st) == 0 ? st.st_size : -1;
    StoreShutdown();
    std::system(("rm -rf '" + dir + "'").c_str());
    if (!fOk) return 1;

    std::printf("Menu: %d folders, %d items, %lld bytes\n", nFolders, nItems, cbFile);
    double msLoad = 0;
    for (const Row& r : rows)
        if (!std::strcmp(r.what, "load every folder")) msLoad += r.ms;
    for (const Row& r : rows)
        if (!std::strcmp(r.what, "load the top folder")) msLoad += r.ms;
    std::printf("%-28s %10s %12s\n", "operation", "ms", "x load");
    for (const Row& r : rows) std::printf("%-28s %10.2f %12.2f\n", r.what, r.ms, msLoad > 0 ? r.ms / msLoad : 0.0);
    std::printf("(x load: against opening the file and loading all its folders, %.2f ms)\n", msLoad);
    return 0;
}
