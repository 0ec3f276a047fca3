// The set-up program's texts: its window's title, the messages' caption
// and every message of the copy.
#include "resources/setup/setup_resources.h"

namespace {

const qel::StringDef kStrings[] = {
    {IDS_SETUPTITLE, "Corvane Setup"},
    {IDS_SETUPCAPTION, "Setup"},
    {IDS_SETUPABOUT, "About..."},
    {IDS_NODIRECTORY, "Couldn't create \"%s\" directory"},
    {IDS_INSERTDISK, "Please put the Corvane Program Disk in Drive A:"},
    {IDS_NOCOPYMEMORY, "Not enough memory for copy"},
    {IDS_CANTOPEN, "Couldn't open %s"},
    {IDS_OVERWRITE, "Overwrite existing %s?"},
    {IDS_CANTCREATE, "Couldn't create %s"},
    {IDS_COPYING, "Copying %s to %s"},
    {IDS_CANTWRITE, "Couldn't write %s file."},
    {IDS_CANTREAD, "Couldn't read %s file."},
    {IDS_NOTCOMPLETED, "Installation was not completed."},
    {IDS_COMPLETE, "Installation complete."},
};

}  // namespace

std::span<const qel::StringDef> SetupStrings() { return kStrings; }
