// A menu from the freedesktop .desktop entries of application folders.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/corvane-cfg/storeio.h"

namespace cfgtool {

// The application folders of the XDG data directories.
std::vector<std::string> DefaultApplicationDirs();

// One application as a menu item: its desktop file id, the folder of its
// main category, its name (code page 1252) and the item's JSON form
// (without a selection key; the tag of its id in "reserved").
struct ImportedItem {
    std::string id, folder, name;
    Json item;
};
// Every application of the directories that can be an item; notes tell
// what was skipped and why, and which entries got the generic icon.
std::vector<ImportedItem> CollectApplications(const std::vector<std::string>& dirs, std::vector<std::string>& notes);

// One folder per main category; notes tell what was skipped and why.
// false (with a note) when the menu cannot be made at all.
bool ImportDesktop(const std::vector<std::string>& dirs, Json& menu, std::vector<std::string>& notes);

// ---- The imported menu's own rules (desktopmenu.cpp) -------------------------

// The imported menu's caption.
inline constexpr const char* kImportedCaption = "Applications";

// A description as the shell's layout expects it: " - " and the text, cut
// to the editor's 128 characters.
std::string SeparatedDescription(const std::string& text);

// An imported item carries its desktop file id in the 16 unused bytes of
// its record (which the shell ignores and the editor's copy, paste and save
// carry along): "CVD" and a version byte 1, then a 96-bit FNV-1a hash of the
// id. As the 32 hexadecimal digits of the JSON's "reserved".
std::string DesktopTag(const std::string& id);
bool IsDesktopTag(const std::string& reservedHex);

// The first letter or digit of the name that is not in used yet, in
// capitals (and now in used); "" when there is none.
std::string FreeSelectionKey(const std::string& name, std::set<char>& used);

// A folder item of the top folder holding these items, each given a free
// key in it; its own key taken from usedTopKeys.
Json DesktopFolderItem(const std::string& name, const std::vector<Json>& items, std::set<char>& usedTopKeys);

// import-desktop --update: the menu file brought up to date with the
// applications of dirs. Applications that came since are added to the top
// folder's folder of their category (a new one when there is none or it is
// full); items of applications that have gone are removed wherever the
// user put them. Everything else stays as the user left it: their own
// items, folders, keys, texts, icons, passwords and settings.
bool UpdateDesktopMenu(const std::string& hostMenu, const std::vector<std::string>& dirs,
                       std::vector<std::string>& notes);

}  // namespace cfgtool
