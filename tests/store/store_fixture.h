// Shared fixture of the store tests: a fresh drive C: in a temp directory,
// recorded message boxes, a clean heap, and helpers that build menus the
// way the editor's dialogs do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.h"

struct ShownMessage {
    std::string text;
    std::string caption;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the store as the editor (TRUE) or the shell.
    void Start(BOOL fEditorProgram);

    std::string HostPath(const std::string& name) const;  // a file on drive C:
    std::vector<unsigned char> ReadHost(const std::string& name) const;
    void WriteHost(const std::string& name, const std::vector<unsigned char>& bytes) const;
    bool HostExists(const std::string& name) const;
    std::vector<std::string> HostFiles() const;  // names in the temp dir, sorted

    // Saves the current menu under name (through the save-as checks).
    BOOL SaveAs(const std::string& name);

    // Global blocks alive that the store did not free (resources excluded).
    std::size_t LiveGlobalBlocks() const;

    std::string dir_;
    std::vector<ShownMessage> messages_;
    int answer_ = 0;  // 0: each box's default button
};

// The store's hooks with one member replaced (the others as they are).
void UseSaveAsDialog(int (*fn)());
void UsePasswordPrompt(int (*fn)(HWND, const BYTE abScrambled[16]));

// The menu builders: append strings to a folder's string space, add items.
WORD AddString(HANDLE hDir, const std::string& s);
struct WantedItem {
    DWORD flags = ITEM_PROGRAM;
    std::string name, description, help, program, params, prompt, files, directory, password;
    char key = 0;
    bool icon = false;
    BYTE iconSeed = 0;
};
// Inserts an item at index; a folder item gets an empty sub-folder with the
// given title (answered as its DirRec through *phSub when asked).
void AddItem(HANDLE hDir, WORD at, const WantedItem& wanted, const std::string& subTitle = "",
             HANDLE* phSub = nullptr);
// A menu of a few folders three levels deep, with icons and passwords.
void BuildSampleMenu();

// Checks that every loaded folder's record, header and entries agree.
::testing::AssertionResult TreeConsistent(HANDLE hDir);
// The item names of a folder, in order.
std::vector<std::string> ItemNames(HANDLE hDir);
HANDLE SubDirOf(HANDLE hDir, WORD i);
std::string TitleOf(HANDLE hDir);
