// Resources of the shell frame, shared by the shell and the editor: the
// frame's strings (the system menu's "About...", the face name, the clock's
// names, the default file name and the [intl] keys), the icon "corvane" of
// both main windows, the saver's bitmap "ScrnSave" and dialog 5
// (Preferences).
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/template.h"

constexpr WORD IDS_ABOUT = 301;
constexpr WORD IDS_FACENAME = 380;
constexpr WORD IDS_SUNDAY = 400;
constexpr WORD IDS_JANUARY = 420;
constexpr WORD IDS_DEFAULTCFG = 464;
constexpr WORD IDS_INTL = 493;
constexpr WORD IDS_IDATE = 494;
constexpr WORD IDS_ITIME = 495;
constexpr WORD IDS_S1159 = 496;
constexpr WORD IDS_S2359 = 497;
constexpr WORD IDS_STIME = 499;

// Dialog 5, Preferences, and its controls.
constexpr WORD DLG_PREFERENCES = 5;
constexpr WORD IDC_PREFGROUP = 5;
constexpr WORD IDC_DATETIME = 16;
constexpr WORD IDC_SCREENSAVER = 17;
constexpr WORD IDC_SHOWICONS = 18;
constexpr WORD IDC_TEXTMEDIUM = 110;  // 110 + the text size
constexpr WORD IDC_TEXTLARGE = 111;
constexpr WORD IDC_TEXTSMALL = 112;

std::span<const qel::StringDef> FrameStrings();
std::span<const qel::ResourceDef> FrameResources();  // the icon, the bitmap, dialog 5
extern const char szScrnSaveXbm[];
extern const IconResource iconCorvane;
extern const DialogTemplate dlgPreferences;

// Registers the frame's strings and resources for hInst.
void RegisterFrameResources(HINSTANCE hInst);

// What a program supplies to the frame besides these: a resource the frame
// loads by a name that is the program's own.
struct RequiredResource {
    LPCSTR type;
    LPCSTR name;  // null: the program names it (the main window's menu)
};
inline const RequiredResource kFrameRequires[] = {
    {RT_MENU, nullptr},
    {RT_ACCELERATOR, "MyAcc"},
};
