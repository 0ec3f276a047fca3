// The set-up program's pictures as a resource table.
#include <cstring>

#include "platform/user/window.h"
#include "resources/setup/setup_resources.h"

std::span<const qel::ResourceDef> SetupArtwork() {
    // Built on first use: the bitmaps' texts lie in another unit.
    static const qel::ResourceDef kArtwork[] = {
        {RT_BITMAP, "QelLogo", szQelLogoXbm, std::strlen(szQelLogoXbm)},
        {RT_BITMAP, "Presents", szPresentsXbm, std::strlen(szPresentsXbm)},
        {RT_BITMAP, "NameLogo", szNameLogoXbm, std::strlen(szNameLogoXbm)},
        {RT_ICON, "AppIcon", &iconAppIcon, sizeof iconAppIcon},
    };
    return kArtwork;
}

void RegisterSetupArtwork(HINSTANCE hInst) { qel::RegisterResources(hInst, SetupArtwork()); }
