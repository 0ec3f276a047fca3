// Checks every program's resources must pass: what the frame loads by the
// program's names is there, and no two string tables give one number two
// texts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <span>
#include <string>

#include "frame/frame.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "resources/frame/frame_resources.h"

namespace programresources {

// Registers only the program's own tables, then looks up what the frame needs.
inline void ExpectTheFrameFindsItsResources(const FrameProgram& program) {
    const HINSTANCE h = qel::ThisInstance();
    qel::ClearResources();
    ASSERT_TRUE(program.RegisterResources);
    program.RegisterResources(h);
    for (const RequiredResource& r : kFrameRequires) {
        const LPCSTR name = r.name ? r.name : program.szMenu;
        const void* data = nullptr;
        std::size_t size = 0;
        EXPECT_TRUE(qel::FindResourceData(h, name, r.type, &data, &size)) << name;
    }
}

// The texts by number of all the tables, where no number has two.
inline std::map<WORD, std::string> ExpectNoStringClashes(
    std::initializer_list<std::span<const qel::StringDef>> tables) {
    std::map<WORD, std::string> seen;
    for (const auto& table : tables) {
        for (const qel::StringDef& s : table) {
            auto [it, fresh] = seen.emplace(s.id, s.text);
            EXPECT_TRUE(fresh || it->second == s.text) << "string " << s.id << ": \"" << it->second
                                                       << "\" and \"" << s.text << "\"";
        }
    }
    return seen;
}

}  // namespace programresources
