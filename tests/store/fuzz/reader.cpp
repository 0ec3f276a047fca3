// The reader's one pass over arbitrary bytes (see reader.h), shared by the
// fuzzer and the replay test so that both run exactly the same steps.
#include "tests/store/fuzz/reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "platform/user/msgbox/msgbox.h"
#include "store/store.h"

namespace {

// Puts arbitrary bytes through the store as IN.CFG, from loading to reading back its own output.
// FuzzSetUp must run first; the directory it returns is passed to each FuzzOneInput call. A pass
// ends with a shutdown and the removal of both files, whether or not the input loaded. PackAll
// descends at most to depth 64.
void PackAll(HANDLE hDir, int depth) {
    if (!hDir || depth > 64) return;
    PackStringSpace(hDir);
    auto* p = reinterpret_cast<DirRec*>(GlobalLock(hDir));
    if (!p) return;
    WORD n = p->wItemCount;
    // The handles are copied so that the folder can be unlocked before the descent; no lock is
    // held across the recursion.
    std::vector<HANDLE> subs;
    for (WORD i = 0; i < n; ++i)
        if (p->entries[i].hSubDir) subs.push_back(p->entries[i].hSubDir);
    GlobalUnlock(hDir);
    for (HANDLE h : subs) PackAll(h, depth + 1);
}

int SaveAsOut() {
    char sz[] = "C:\\OUT.CFG";
    // Returning 0 reports a refused name as a cancelled dialog.
    if (AcceptSaveName(0, sz) != 1) return 0;
    lstrcpy(szSaveName, sz);
    return 1;
}

}  // namespace

std::string FuzzSetUp() {
    std::string tmplStr = (std::filesystem::temp_directory_path() / "store-fuzz-XXXXXX").string();
    char* tmpl = tmplStr.data();
    // There is no test to fail at this point, so the process stops.
    if (!mkdtemp(tmpl)) std::abort();
    qel::dos::ResetDrives();
    qel::dos::SetDrive('C', tmpl);
    qel::SetMessageBoxHook([](HWND, const char*, const char*, WORD type) {
        return qel::DefaultMessageBoxAnswer(type);
    });
    StoreStartup(qel::ThisInstance(), TRUE);
    StoreHooks hooks;
    hooks.SaveAsDialog = SaveAsOut;
    SetStoreHooks(hooks);
    // A small heap, so that absurd sizes fail quickly.
    qel::mem::SetBudget(4u << 20);
    return tmpl;
}

void FuzzOneInput(const std::string& dir, const std::uint8_t* data, std::size_t size) {
    {
        // The inner block closes the stream, so the bytes are in the file before it is opened
        // below.
        std::ofstream out(dir + "/IN.CFG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (OpenConfigFile("C:\\IN.CFG")) {
        WORD n = 0;
        if (auto* p = reinterpret_cast<DirRec*>(GlobalLock(hRootDir))) {
            n = p->wItemCount;
            GlobalUnlock(hRootDir);
        }
        // The range includes its last index: three items give 0 to 2.
        if (LoadAllData(hRootDir, 0, static_cast<WORD>(n - 1))) {
            PackAll(hRootDir, 0);
            if (SaveConfig()) OpenConfigFile("C:\\OUT.CFG");
        }
    }
    StoreShutdown();
    std::remove((dir + "/IN.CFG").c_str());
    std::remove((dir + "/OUT.CFG").c_str());
}
