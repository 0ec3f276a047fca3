// The shell started inside a test process on a 640 x 480 headless screen
// with a virtual clock, on a menu of the test's own in a directory that is
// drive C:.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "corvane/shell.h"
#include "frame/frame.h"
#include "platform/backends/headless/headless.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "tests/corvane/cfg_fixture.h"

namespace inproc {

// Takes what is queued through the shell's own filter and paints.
inline void Pump() {
    for (int round = 0; round < 4; ++round) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (!FilterLoopMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        UpdateWindow(hwndMain);
        UpdateWindow(hwndList);
    }
}

// The whole screen as it shows now, and whether two screens are alike.
inline qel::Surface Shown() {
    qel::user::PresentAll();
    return static_cast<qel::HeadlessBackend*>(qel::CurrentBackend())->Composite();
}
inline bool SameSurface(const qel::Surface& a, const qel::Surface& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Row(y)[x] != b.Row(y)[x]) return false;
    return true;
}

// Makes a directory for the run, with winIni as its WIN.INI and the menu as
// C:\cfgName; answers the directory (empty on failure).
inline std::string StartShell(const char* dirPrefix, const std::string& winIni, const std::string& cfgName,
                              const CfgDef& menu) {
    std::string tmpl = std::string("/tmp/") + dirPrefix + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) return "";
    const std::string dir = tmpl;
    std::ofstream(dir + "/win.ini") << winIni;
    setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
    qel::profile::FlushCache();
    EXPECT_TRUE(WriteCfg(dir + "/" + cfgName, menu));
    qel::clock::UseVirtual(0);
    qel::gdi::SetDisplay(640, 480, false);
    qel::SetCurrentBackend(std::make_unique<qel::HeadlessBackend>(640, 480, false));
    qel::RegisterStandardControls();
    qel::dos::ResetDrives();
    qel::dos::SetDrive('C', dir);
    std::string cmd = "C:\\" + cfgName;
    EXPECT_TRUE(ShellStart(qel::ThisInstance(), 0, cmd.data(), SW_SHOWNORMAL));
    Pump();
    return dir;
}

inline void EndShell(const std::string& dir) {
    if (hwndMain) DestroyWindow(hwndMain);
    Pump();
    ShellEnd();
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace inproc
