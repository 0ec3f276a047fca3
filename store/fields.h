// The string fields of an item record: where each offset lies in the packed
// MenuItem, which kind of item uses it, and the most characters the editor's
// dialogs accept for it. The order is the order PackStringSpace lays the
// strings out in.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types.h"
#include "store/cfgfile.h"

enum ItemField : int {
    F_PROGRAM,
    F_PARAMS,
    F_NAME,
    F_DESCRIPTION,
    F_HELP,
    F_PASSWORD,
    F_PROMPT,
    F_FILES,
    F_DIRECTORY,
    F_COUNT
};

// Which items carry a field. wProgram and wParams share their bytes with a
// folder item's dwSubDirPos; the Ask for Filename fields are 0 in folders.
enum class FieldUse { Both, ProgramOverlay, ProgramOnly };

struct ItemFieldDef {
    std::size_t offset;  // byte offset into MenuItem (records are packed: no WORD pointers)
    FieldUse use;
    WORD wLimit;         // most characters the editor takes; 0 for no limit
    BOOL fUpper;         // the editor stores it in upper case
};

inline constexpr ItemFieldDef kItemFields[F_COUNT] = {
    {offsetof(MenuItem, wProgram), FieldUse::ProgramOverlay, 80, TRUE},
    {offsetof(MenuItem, wParams), FieldUse::ProgramOverlay, 128, FALSE},
    {offsetof(MenuItem, wName), FieldUse::Both, 128, FALSE},
    {offsetof(MenuItem, wDescription), FieldUse::Both, 128, FALSE},
    {offsetof(MenuItem, wHelp), FieldUse::Both, 0, FALSE},
    {offsetof(MenuItem, wPassword), FieldUse::Both, PASSWORD_MAX, FALSE},
    {offsetof(MenuItem, wPrompt), FieldUse::ProgramOnly, 60, FALSE},
    {offsetof(MenuItem, wFiles), FieldUse::ProgramOnly, 12, TRUE},
    {offsetof(MenuItem, wDirectory), FieldUse::ProgramOnly, 80, TRUE},
};

// Other limits of the editor's dialogs.
constexpr WORD MENUTITLE_MAX = 128;  // a folder item's "Menu Title"
constexpr WORD TOPTITLE_MAX = 79;    // the settings dialog's top folder title

inline BOOL IsFolderItem(DWORD dwFlags) { return (dwFlags & ITEM_FOLDER) != 0; }
inline BOOL IsFolderItem(const MenuItem& it) { return IsFolderItem(it.dwFlags); }

// TRUE when an item of these flags uses field f.
inline BOOL ItemHasField(DWORD dwFlags, ItemField f) {
    return kItemFields[f].use == FieldUse::Both || !IsFolderItem(dwFlags);
}
inline BOOL ItemHasField(const MenuItem& it, ItemField f) { return ItemHasField(it.dwFlags, f); }

// TRUE when field f's bytes hold a string offset in an item of these flags:
// every field but a folder's sub-folder position. A folder's Ask for
// Filename fields are offsets too; a damaged file may have set them, so
// whatever moves or checks offsets covers them.
inline BOOL ItemFieldIsOffset(DWORD dwFlags, ItemField f) {
    return kItemFields[f].use != FieldUse::ProgramOverlay || !IsFolderItem(dwFlags);
}
inline BOOL ItemFieldIsOffset(const MenuItem& it, ItemField f) { return ItemFieldIsOffset(it.dwFlags, f); }

inline WORD GetItemField(const MenuItem& it, ItemField f) {
    WORD w;
    std::memcpy(&w, reinterpret_cast<const char*>(&it) + kItemFields[f].offset, sizeof w);
    return w;
}

inline void SetItemField(MenuItem& it, ItemField f, WORD w) {
    std::memcpy(reinterpret_cast<char*>(&it) + kItemFields[f].offset, &w, sizeof w);
}
