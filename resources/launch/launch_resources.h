// Resources of program launching, shared by the shell and the editor: the
// strings of the item launch and the file chooser, and dialog 13.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

constexpr WORD IDS_OPENFILEFOR = 476;   // "Open file for  ": the name goes over its last blank
constexpr WORD IDS_COULDNTOPEN = 504;
constexpr WORD IDS_COULDNTFINDDIR = 505;

std::span<const qel::StringDef> LaunchStrings();
std::span<const qel::ResourceDef> LaunchResources();  // dialog 13
extern const DialogTemplate dlgOpenFile;

// Registers the strings and dialog 13 for hInst (the programs' start-up).
void RegisterLaunchResources(HINSTANCE hInst);
