// Resources of the set-up program drawn for it: the logo screen's bitmaps
// "QelLogo", "Presents" and "NameLogo" (drawn for 38:48 pixels: the program
// passes them through FitAspect) and the icon "AppIcon".
#pragma once

#include <span>

#include "platform/kernel/resource.h"
#include "platform/user/cursor.h"

extern const char szQelLogoXbm[], szPresentsXbm[], szNameLogoXbm[];
extern const IconResource iconAppIcon;

std::span<const qel::ResourceDef> SetupArtwork();
// Registers the three bitmaps and the icon for hInst.
void RegisterSetupArtwork(HINSTANCE hInst);
