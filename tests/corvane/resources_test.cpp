// What the shell supplies to the shared subsystems: the resources they load
// by the program's names, and one string table without clashes once every
// subsystem has registered its own.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>

#include "corvane/program.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls/register.h"
#include "resources/corvane/corvane_resources.h"
#include "resources/frame/frame_resources.h"
#include "resources/itemlist/itemlist_resources.h"
#include "resources/launch/launch_resources.h"
#include "resources/launch/runload_resources.h"
#include "resources/store/store_resources.h"
#include "tests/about/program_about.h"
#include "tests/frame/program_resources.h"

namespace {

TEST(ShellResources, TheProgramSuppliesWhatTheFrameLoadsByItsNames) {
    programresources::ExpectTheFrameFindsItsResources(kShellFrame);
}

TEST(ShellResources, NoTwoTablesGiveOneStringNumberTwoTexts) {
    programresources::ExpectNoStringClashes(
        {StoreStrings(), FrameStrings(), ItemListStrings(), LaunchStrings(), RunLoadStrings(), CorvaneStrings()});
}

TEST(ShellResources, TheAboutBoxHasItsDialogAndPictures) {
    programresources::ExpectTheAboutBox(kShellFrame, DLG_ABOUT);
}

}  // namespace
