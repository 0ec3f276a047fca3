// The launch part of the string table.
#include "resources/launch/launch_resources.h"

namespace {

const qel::StringDef kStrings[] = {
    {IDS_OPENFILEFOR, "Open file for  "},
    {IDS_COULDNTOPEN, "Couldn't open %Fs"},
    {IDS_COULDNTFINDDIR, "Couldn't find directory %Fs"},
};

}  // namespace

std::span<const qel::StringDef> LaunchStrings() { return kStrings; }
