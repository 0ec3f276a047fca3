// The About box's resource table and its registration.
#include <cstring>

#include "platform/user/window.h"
#include "resources/about/about_resources.h"

// Supplies the About box's resources to the program that asks for them. The bitmap table is one
// static array handed out as a span, so callers may keep the span; registration passes it on
// together with the program's own dialog. The texts are arrays of unknown bound here, so strlen
// gives each size, without the closing null.
std::span<const qel::ResourceDef> AboutBitmaps() {
    // Built on first use: the bitmaps' texts lie in another unit.
    static const qel::ResourceDef kBitmaps[] = {
        {RT_BITMAP, "QelMove", szQelMoveXbm, std::strlen(szQelMoveXbm)},
        {RT_BITMAP, "QelSmall", szQelSmallXbm, std::strlen(szQelSmallXbm)},
        {RT_BITMAP, "QelAnim1", szQelAnim1Xbm, std::strlen(szQelAnim1Xbm)},
        {RT_BITMAP, "QelAnim2", szQelAnim2Xbm, std::strlen(szQelAnim2Xbm)},
        {RT_BITMAP, "QelAnim3", szQelAnim3Xbm, std::strlen(szQelAnim3Xbm)},
        {RT_BITMAP, "Sparkle1", szSparkle1Xbm, std::strlen(szSparkle1Xbm)},
        {RT_BITMAP, "Sparkle2", szSparkle2Xbm, std::strlen(szSparkle2Xbm)},
        {RT_BITMAP, "Sparkle3", szSparkle3Xbm, std::strlen(szSparkle3Xbm)},
        {RT_BITMAP, "Sparkle4", szSparkle4Xbm, std::strlen(szSparkle4Xbm)},
        {RT_BITMAP, "Sparkle5", szSparkle5Xbm, std::strlen(szSparkle5Xbm)},
        {RT_BITMAP, "Sparkle6", szSparkle6Xbm, std::strlen(szSparkle6Xbm)},
    };
    return kBitmaps;
}

void RegisterAboutResources(HINSTANCE hInst, const AboutProgram& program) {
    qel::RegisterResources(hInst, AboutBitmaps());
    // A span of one, laid over the entry inside program itself.
    qel::RegisterResources(hInst, std::span<const qel::ResourceDef>(&program.dialog, 1));
}
