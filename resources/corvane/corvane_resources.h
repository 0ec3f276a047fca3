// Resources of the shell alone: its menu "corvane", its accelerator table
// "MyAcc" and the strings of its Special menu and census. The shared
// subsystems bring their own tables (resources/frame, resources/itemlist,
// resources/launch, resources/store); RegisterCorvaneResources registers
// the shell's.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/menu/template.h"

// Menu commands.
constexpr WORD IDM_RUN = 257;
constexpr WORD IDM_LOAD = 258;
constexpr WORD IDM_HELP = 259;
constexpr WORD IDM_ENDSESSION = 513;
constexpr WORD IDM_FORMAT = 514;
constexpr WORD IDM_SYSDISK = 515;
constexpr WORD IDM_PREFERENCES = 516;

// Strings of the shell beyond the shared subsystems'.
constexpr WORD IDS_EXECUTIVE = 457;
constexpr WORD IDS_MENURUN = 459;

std::span<const qel::StringDef> CorvaneStrings();
std::span<const qel::ResourceDef> CorvaneResources();
extern const MenuTemplate menuCorvane;
extern const AccelTable accMyAcc;

// The menu resource the shell's main window class names.
inline constexpr char kCorvaneMenu[] = "corvane";

void RegisterCorvaneResources(HINSTANCE hInst);
