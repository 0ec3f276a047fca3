// The editor's part of the string table.
#include "resources/editor/editor_resources.h"

namespace {

// Pairs the editor's string ids with their texts and hands them out as a span for registration;
// text 501 also stands literally in the Edit menu, so a change of wording has to be made in both
// places.
const qel::StringDef kStrings[] = {
    {IDS_TOOMANYITEMS, "Too many items."},
    {IDS_EDITITEM, "Edit Item...\t^Enter"},
    {IDS_EDITPROGRAM, "Edit Program Item...\t^Enter"},
    {IDS_EDITFOLDER, "Edit Folder Item...\t^Enter"},
    {IDS_TOOMUCHFORITEM, "Too much text for item.  Edit and try again."},
    {IDS_SAVEHELP, "Save changes to help screen?"},
    {IDS_HELPEDITOR, "Help Screen Editor"},
    {IDS_SAVEICON, "Save changes to icon?"},
    {IDS_ICONEDITOR, "Icon Editor"},
    {IDS_SAVESIZE, "Save changes to size?"},
    {IDS_CORVANESIZE, "Corvane Size"},
    {IDS_PASSWORDZERO, "This password cannot be stored.  Choose another password."},
};

}  // namespace

// The span takes its length from the array, so a new row is counted without further change.
std::span<const qel::StringDef> EditorStrings() { return kStrings; }
