// Small configuration files for the shell's tests, written byte by byte in
// the file's layout.
#pragma once

#include <string>
#include <vector>

#include "store/cfgfile.h"

struct FolderDef;

struct ItemDef {
    DWORD flags = ITEM_PROGRAM;
    std::string name;
    std::string description;
    char key = 0;
    std::string help;
    std::string program;       // a program item's program name
    std::string password;      // empty: none
    bool ownIcon = false;      // an icon block of its own
    COLORREF iconColour = 0;   // its colour
    const FolderDef* sub = nullptr;  // the folder of a folder item
};

struct FolderDef {
    std::string title;
    std::vector<ItemDef> items;
};

// A program item with its name, selection key and a plain description.
inline ItemDef ProgramItem(const char* name, char key) {
    ItemDef d;
    d.name = name;
    d.description = " - a program";
    d.key = key;
    return d;
}

struct CfgDef {
    DWORD flags = GS_DATETIME | GS_SHOWICONS;
    WORD textSize = 0;
    std::string caption;
    std::string shellPassword;
    std::string editorPassword;
    const FolderDef* top = nullptr;
};

std::vector<unsigned char> BuildCfg(const CfgDef& def);
bool WriteCfg(const std::string& path, const CfgDef& def);
