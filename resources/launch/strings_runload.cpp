// The Run and Load part of the string table.
#include "resources/launch/runload_resources.h"

namespace {

const qel::StringDef kStrings[] = {
    {IDS_CANTFIND, "Can't find %Fs"},
    {IDS_TOOMANYCOMMANDS, "Too many commands"},
};

}  // namespace

std::span<const qel::StringDef> RunLoadStrings() { return kStrings; }
