// Resources of the shell's Run... and Load... commands and their program
// lookup: dialogs 40 (Load), 41 (Run under Windows 1) and 42 (Run, with
// "Minimize Corvane") and strings 500 and 506. The editor has neither.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/dialog/template.h"

constexpr WORD IDS_CANTFIND = 500;       // "Can't find %Fs"
constexpr WORD IDS_TOOMANYCOMMANDS = 506;

std::span<const qel::StringDef> RunLoadStrings();
std::span<const qel::ResourceDef> RunLoadResources();  // dialogs 40, 41, 42
extern const DialogTemplate dlgLoad, dlgRunOne, dlgRunTwo;

// Registers the strings and the three dialogs for hInst (the shell's start-up).
void RegisterRunLoadResources(HINSTANCE hInst);
