// Resources of the set-up program: the logo screen's bitmaps "QelLogo",
// "Presents" and "NameLogo" (drawn for 38:48 pixels: the program passes
// them through FitAspect) and the icon "AppIcon" (library setup_artwork,
// drawn for it); the dialogs 2 (directory), 3 (introduction) and 4
// (status), its strings and its About box (dialog 1), registered together
// by RegisterSetupResources.
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog/template.h"

extern const char szQelLogoXbm[], szPresentsXbm[], szNameLogoXbm[];
extern const IconResource iconAppIcon;

std::span<const qel::ResourceDef> SetupArtwork();
// Registers the three bitmaps and the icon for hInst.
void RegisterSetupArtwork(HINSTANCE hInst);

// Dialogs and their controls.
constexpr WORD DLG_SETUPCOPY = 2;
constexpr WORD DLG_SETUPHELP = 3;
constexpr WORD DLG_SETUPSTATUS = 4;
constexpr WORD IDC_TARGETDIR = 3;   // dialog 2's edit
constexpr WORD IDC_COPYPROMPT = 5;  // dialog 2's text
constexpr WORD IDC_STATUSTEXT = 5;  // dialog 4's text
constexpr WORD IDC_HELPTEXT = 6;    // dialog 3: the introduction, the group box and the names
constexpr WORD IDC_FILESGROUP = 14;
constexpr WORD IDC_FILECORVANEEXE = 8;
constexpr WORD IDC_FILETESSMAREXE = 10;
constexpr WORD IDC_FILEREADME = 11;
constexpr WORD IDC_FILESAMPLE = 12;
constexpr WORD IDC_FILECONGRATS = 13;
constexpr WORD IDC_FILECORVANECFG = 15;

extern const DialogTemplate dlgSetupCopy;
extern const DialogTemplate dlgSetupHelp;
extern const DialogTemplate dlgSetupStatus;

// Strings.
constexpr WORD IDS_SETUPTITLE = 1;       // "Corvane Setup"
constexpr WORD IDS_SETUPCAPTION = 2;     // "Setup"
constexpr WORD IDS_SETUPABOUT = 3;       // "About..."
constexpr WORD IDS_NODIRECTORY = 10;     // "Couldn't create \"%s\" directory"
constexpr WORD IDS_INSERTDISK = 11;
constexpr WORD IDS_NOCOPYMEMORY = 12;
constexpr WORD IDS_CANTOPEN = 13;        // "Couldn't open %s"
constexpr WORD IDS_OVERWRITE = 14;       // "Overwrite existing %s?"
constexpr WORD IDS_CANTCREATE = 15;      // "Couldn't create %s"
constexpr WORD IDS_COPYING = 16;         // "Copying %s to %s"
constexpr WORD IDS_CANTWRITE = 17;       // "Couldn't write %s file."
constexpr WORD IDS_CANTREAD = 18;        // "Couldn't read %s file."
constexpr WORD IDS_NOTCOMPLETED = 19;
constexpr WORD IDS_COMPLETE = 20;

std::span<const qel::StringDef> SetupStrings();
std::span<const qel::ResourceDef> SetupDialogs();

// Everything the set-up program loads: the artwork, the dialogs, the
// strings and the About box with its pictures.
void RegisterSetupResources(HINSTANCE hInst);
