// The frame's part of the string table, and its resource table.
#include <cstring>

#include "resources/frame/frame_resources.h"

namespace {

// Holds the frame's texts and registers them together with its icon, the saver's bitmap and the
// Preferences dialog. Day and month ids run without gaps, so a base plus a zero-based index
// reaches a name: 400 + 3 is Wednesday and 420 + 11 is December. RegisterFrameResources passes
// both tables on for one hInst.
const qel::StringDef kStrings[] = {
    {IDS_ABOUT, "About..."},
    {IDS_FACENAME, "Helv"},
    {400, "Sunday"},
    {401, "Monday"},
    {402, "Tuesday"},
    {403, "Wednesday"},
    {404, "Thursday"},
    {405, "Friday"},
    {406, "Saturday"},
    {420, "January"},
    {421, "February"},
    {422, "March"},
    {423, "April"},
    {424, "May"},
    {425, "June"},
    {426, "July"},
    {427, "August"},
    {428, "September"},
    {429, "October"},
    {430, "November"},
    {431, "December"},
    {IDS_DEFAULTCFG, "CORVANE.CFG"},
    {IDS_INTL, "intl"},
    {IDS_IDATE, "iDate"},
    {IDS_ITIME, "iTime"},
    {IDS_S1159, "s1159"},
    {IDS_S2359, "s2359"},
    {IDS_STIME, "sTime"},
};

}  // namespace

std::span<const qel::StringDef> FrameStrings() { return kStrings; }

// The bitmap is XBM text declared without a bound, so sizeof cannot measure it here; strlen does,
// and leaves the ending null out of the size.
std::span<const qel::ResourceDef> FrameResources() {
    // Built on first use: the bitmap's text lies in another unit.
    static const qel::ResourceDef kResources[] = {
        {RT_ICON, "corvane", &iconCorvane, sizeof iconCorvane},
        {RT_BITMAP, "ScrnSave", szScrnSaveXbm, std::strlen(szScrnSaveXbm)},
        {RT_DIALOG, MAKEINTRESOURCE(DLG_PREFERENCES), &dlgPreferences, sizeof(DialogTemplate)},
    };
    return kResources;
}

void RegisterFrameResources(HINSTANCE hInst) {
    qel::RegisterStrings(hInst, FrameStrings());
    qel::RegisterResources(hInst, FrameResources());
}
