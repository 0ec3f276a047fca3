// The check every program's resources must pass for its About box: its
// dialog under its number, the eleven pictures, and "About..." wired.
#pragma once

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "resources/about/about_resources.h"

namespace programresources {

inline void ExpectTheAboutBox(const FrameProgram& program, WORD wDialog) {
    const HINSTANCE h = qel::ThisInstance();
    qel::ClearResources();
    program.RegisterResources(h);
    const void* data = nullptr;
    std::size_t size = 0;
    EXPECT_TRUE(qel::FindResourceData(h, MAKEINTRESOURCE(wDialog), RT_DIALOG, &data, &size)) << wDialog;
    for (const qel::ResourceDef& r : AboutBitmaps())
        EXPECT_TRUE(qel::FindResourceData(h, r.name, RT_BITMAP, &data, &size)) << r.name;
    EXPECT_TRUE(program.hooks.AboutBox) << "\"About...\" of the system menu opens it";
}

}  // namespace programresources
