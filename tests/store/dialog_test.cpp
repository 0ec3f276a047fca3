// Dialog 15 on the headless window manager, driven by a script.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "resources/store/store_resources.h"
#include "store/store.h"
#include "tests/platform/user/dialogs/dialogs_fixture.h"

namespace {

// Drives DLGSAVEFILE from key scripts and checks what it leaves in szSaveName and fSameFile. SetUp
// maps drive C: to a fresh temporary directory, saves a new menu there through a SaveAsDialog hook
// and makes C:\MENUS current, so a test starts with HOME.CFG as its file. Run queues the script
// and opens the dialog modally; WatchingProc forwards the messages and copies the opening state
// into globals, which the test reads after the dialog has gone.
void UseSaveAsDialog(int (*fn)()) {
    StoreHooks h = GetStoreHooks();
    h.SaveAsDialog = fn;
    SetStoreHooks(h);
}

std::string g_field, g_dir;
BOOL g_saveEnabled;
// Lets a message box hook, which can capture nothing, reach the open dialog.
HWND g_hDlg;

// DLGSAVEFILE as the program runs it, with a look at the dialog once it
// has opened.
BOOL WatchingProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    // The real procedure goes first, so the fields are read only after its own WM_INITDIALOG work
    // has filled them.
    BOOL r = DLGSAVEFILE(hDlg, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) {
        g_hDlg = hDlg;
        char sz[128];
        GetDlgItemText(hDlg, IDC_SAVENAME, sz, sizeof sz);
        g_field = sz;
        GetDlgItemText(hDlg, IDC_SAVEDIR, sz, sizeof sz);
        g_dir = sz;
        g_saveEnabled = IsWindowEnabled(GetDlgItem(hDlg, IDOK));
    }
    return r;
}

}  // namespace

class SaveDialogTest : public dlgtest::DlgTest {
protected:
    std::string dir_;
    void SetUp() override {
        DlgTest::SetUp();
        std::string tmplStr = (std::filesystem::temp_directory_path() / "store-dlg-XXXXXX").string();
        char* tmpl = tmplStr.data();
        // mkdtemp replaces the X's in place, so it needs the writable string buffer, and dir_ can
        // be set only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        mkdir((dir_ + "/MENUS").c_str(), 0755);
        qel::dos::ResetDrives();
        qel::dos::SetDrive('C', dir_);
        qel::SetMessageBoxHook([](HWND, const char*, const char*, WORD t) { return qel::DefaultMessageBoxAnswer(t); });
        StoreStartup(qel::ThisInstance(), TRUE);
        ASSERT_TRUE(NewConfig());
        // Answers for the dialog during this one save: it passes a full path through
        // AcceptSaveName, stores the result and returns 1 for accepted.
        UseSaveAsDialog([]() -> int {
            char sz[] = "C:\\MENUS\\HOME.CFG";
            AcceptSaveName(0, sz);
            lstrcpy(szSaveName, sz);
            return 1;
        });
        ASSERT_TRUE(SaveConfig());
        UseSaveAsDialog(nullptr);
        // Drives count from 0 here, so 2 is C:. The tests expect the dialog to show this current
        // directory.
        DosSelectDisk(2);
        ASSERT_EQ(DosChangeDir("C:\\MENUS"), 0);
    }
    void TearDown() override {
        StoreShutdown();
        // Files go before their directories, because rmdir removes only empty ones. A test that
        // makes further files removes them itself.
        std::remove((dir_ + "/MENUS/HOME.CFG").c_str());
        rmdir((dir_ + "/MENUS").c_str());
        rmdir(dir_.c_str());
        qel::dos::ResetDrives();
        DlgTest::TearDown();
    }
    int Run(const std::string& script) {
        HWND hwndParent = Parent();
        // The script must be in place before the next call, which returns only when the dialog
        // ends. The result is 1 after a save and 0 after ESCAPE.
        Script(script);
        return DialogBoxIndirect(1, &dlgSaveFile, hwndParent, WatchingProc);
    }
};

TEST_F(SaveDialogTest, ProposesTheCurrentFileAndSavesOverIt) {
    ASSERT_EQ(Run("key RETURN\n"), 1) << scriptOut;
    EXPECT_EQ(g_field, "HOME.CFG");
    EXPECT_EQ(g_dir, "C:\\MENUS");
    EXPECT_TRUE(g_saveEnabled);
    EXPECT_STREQ(szSaveName, "HOME.CFG");
    EXPECT_TRUE(fSameFile);
}

TEST_F(SaveDialogTest, TypedNameGetsItsExtension) {
    // The field opens holding HOME.CFG, yet typing WORK yields WORK.CFG: the first key replaces
    // the whole proposal.
    ASSERT_EQ(Run("type WORK\nkey RETURN\n"), 1) << scriptOut;
    EXPECT_STREQ(szSaveName, "WORK.CFG");
    EXPECT_FALSE(fSameFile);
}

TEST_F(SaveDialogTest, EmptyFieldDisablesSave) {
    // One BACK empties the field. RETURN must then do nothing, since a save would make the result
    // 1 instead of the 0 that ESCAPE gives.
    EXPECT_EQ(Run("key BACK\nkey RETURN\nkey ESCAPE\n"), 0) << scriptOut;
}

TEST_F(SaveDialogTest, DecliningToReplaceAnotherFileKeepsTheDialogOpen) {
    FILE* f = std::fopen((dir_ + "/MENUS/OTHER.CFG").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Static because the hook is a plain function without captures; cleared because statics
    // outlive a repeated run of the test.
    static std::vector<std::string> asked;
    static std::string fieldWhileAsked;
    asked.clear();
    qel::SetMessageBoxHook([](HWND, const char* text, const char*, WORD) {
        asked.push_back(text);
        char sz[128] = "";
        GetDlgItemText(g_hDlg, IDC_SAVENAME, sz, sizeof sz);
        fieldWhileAsked = sz;
        return IDNO;
    });
    // After the answer No the dialog is still open, so the script needs ESCAPE to end it.
    EXPECT_EQ(Run("type OTHER\nkey RETURN\nkey ESCAPE\n"), 0) << scriptOut;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Replace existing configuration file?");
    EXPECT_EQ(fieldWhileAsked, "OTHER.CFG") << "the completed name stays in the field";
    std::remove((dir_ + "/MENUS/OTHER.CFG").c_str());
}

// The main window's caption after LoadConfig: the product word, and the
// file's caption after five characters of separator when it has one.
TEST_F(SaveDialogTest, LoadConfigSetsTheMainWindowsCaption) {
    static HWND hwndMain;
    hwndMain = Parent();
    StoreHooks hooks = GetStoreHooks();
    hooks.MainWindow = [] { return hwndMain; };
    SetStoreHooks(hooks);
    // Forty characters reach up to the closing zero at index 40 of szCaption; the empty caption is
    // the other extreme.
    const std::string forty(40, 'x');
    for (const std::string& caption : {forty, std::string()}) {
        CfgGlobals.szCaption[0] = 0;
        lstrcpy(CfgGlobals.szCaption, caption.c_str());
        UseSaveAsDialog([]() -> int {
            char sz[] = "C:\\MENUS\\CAP.CFG";
            AcceptSaveName(0, sz);
            lstrcpy(szSaveName, sz);
            return 1;
        });
        ASSERT_TRUE(SaveConfig());
        UseSaveAsDialog(nullptr);
        // Opening only selects the file; the caption is checked after LoadConfig has read it back.
        ASSERT_EQ(OpenConfig("C:\\MENUS\\CAP.CFG"), 0);
        ASSERT_TRUE(LoadConfig());
        char sz[128];
        GetWindowText(hwndMain, sz, sizeof sz);
        EXPECT_EQ(std::string(sz), caption.empty() ? "Tessmar" : "Tessmar  -  " + forty);
    }
    SetStoreHooks(StoreHooks{});
    std::remove((dir_ + "/MENUS/CAP.CFG").c_str());
}
