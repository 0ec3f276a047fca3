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
#include "resources/store/store_resources.h"

namespace {

TEST(ShellResources, TheProgramSuppliesWhatTheFrameLoadsByItsNames) {
    const HINSTANCE h = qel::ThisInstance();
    qel::ClearResources();
    ASSERT_TRUE(kShellFrame.RegisterResources);
    kShellFrame.RegisterResources(h);
    for (const RequiredResource& r : kFrameRequires) {
        const LPCSTR name = r.name ? r.name : kShellFrame.szMenu;
        const void* data = nullptr;
        std::size_t size = 0;
        EXPECT_TRUE(qel::FindResourceData(h, name, r.type, &data, &size)) << name;
    }
}

TEST(ShellResources, NoTwoTablesGiveOneStringNumberTwoTexts) {
    const std::span<const qel::StringDef> tables[] = {StoreStrings(), FrameStrings(), ItemListStrings(),
                                                      LaunchStrings(), CorvaneStrings()};
    std::map<WORD, std::string> seen;
    for (const auto& table : tables) {
        for (const qel::StringDef& s : table) {
            auto [it, fresh] = seen.emplace(s.id, s.text);
            EXPECT_TRUE(fresh || it->second == s.text) << "string " << s.id << ": \"" << it->second
                                                       << "\" and \"" << s.text << "\"";
        }
    }
}

}  // namespace
