// The editor's part of the string table.
#include "resources/editor/editor_resources.h"

namespace {

const qel::StringDef kStrings[] = {
    {IDS_TOOMANYITEMS, "Too many items."},
    {IDS_EDITITEM, "Edit Item...\t^Enter"},
    {IDS_EDITPROGRAM, "Edit Program Item...\t^Enter"},
    {IDS_EDITFOLDER, "Edit Folder Item...\t^Enter"},
};

}  // namespace

std::span<const qel::StringDef> EditorStrings() { return kStrings; }
