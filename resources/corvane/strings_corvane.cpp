// The shell's part of the string table: its Special menu and the census.
#include "resources/corvane/corvane_resources.h"

namespace {

const qel::StringDef kStrings[] = {
    {IDS_EXECUTIVE, "MS-DOS Executive"},
    {IDS_MENURUN, "Run..."},
    {460, "Load..."},
    {461, "End Session"},
    {462, "Format Data Disk..."},
    {463, "Make System Disk..."},
};

}  // namespace

std::span<const qel::StringDef> CorvaneStrings() { return kStrings; }
