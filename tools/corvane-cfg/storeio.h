// The menu store seen from the command line: host file names, reading a
// whole configuration file into its JSON form, and building a file from
// that form through the store's own writer.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace cfgtool {

using Json = nlohmann::ordered_json;

// Starts the store as the editor does (nothing is discarded), with message
// boxes recorded for the caller to report.
void StartStore();
// Message boxes shown since the last call, as "caption: text".
std::vector<std::string> TakeMessages();

// The DOS name under which the store reaches a host file. Paths too long
// for DOS names get a spare drive letter for their directory, but only
// with fSpareDrive: a name written into a menu must mean the same to the
// shell, which has no such letter.
bool DosNameOf(const std::string& hostPath, std::string& dosName, std::string& error, bool fSpareDrive = true);

// Opens a configuration file and brings every folder into memory.
bool LoadMenuFile(const std::string& hostPath, std::string& error);
// The loaded menu, losslessly: as a tree, and as the text of that tree's
// dump(2), written to out as it is made (false: out took not all of it).
Json DumpMenu();
bool WriteMenuJson(std::FILE* out);
// Frees the menu and closes the file.
void CloseMenu();

// Checks the JSON form (every problem with its place, "menu.items[2].name:
// ..."), then writes the file through the store. An unwritable file gives
// the store's message.
bool BuildMenuFile(const Json& menu, const std::string& hostOut, std::vector<std::string>& errors);

}  // namespace cfgtool
