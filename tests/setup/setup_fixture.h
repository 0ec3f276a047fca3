// SETUP started inside the test on a 640 x 480 headless screen, under
// automation lines on the virtual clock: drive A: a directory holding the
// six distribution files (with dates and permissions of their own), drive
// C: a home directory of the test's own with C:\WINDOWS in it. Message
// boxes are recorded and answered by the test; what the status dialog
// shows is recorded at each look the copy takes at its messages.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/dos/drives.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/register.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"
#include "resources/setup/setup_resources.h"
#include "setup/setup.h"
#include "tests/setup/disk_fixture.h"

namespace setuptest {

namespace fs = std::filesystem;

// A message box as SETUP showed it.
struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    WORD type;
};

// The headless screen, and what the status dialog showed.
class Screen : public qel::HeadlessBackend {
public:
    Screen(int cx, int cy) : HeadlessBackend(cx, cy, true) {}
    std::vector<std::string> statusTexts;
    std::function<void(const qel::Surface&)> onPresent;
    void Present(qel::BackendWindow w, const qel::Surface& s, const std::vector<RECT>& dirty) override {
        HeadlessBackend::Present(w, s, dirty);
        if (onPresent) onPresent(s);
        if (hDlgStatus && IsWindow(hDlgStatus)) {
            char sz[256] = {};
            GetDlgItemText(hDlgStatus, IDC_STATUSTEXT, sz, sizeof sz);
            if (*sz && (statusTexts.empty() || statusTexts.back() != sz)) statusTexts.push_back(sz);
        }
    }
};

// Under the run tests' scripts too.
constexpr std::uint32_t kBlitCost = 20000;

class SetupTest : public ::testing::Test {
protected:
    std::string dir, diskDir, home;
    std::vector<DiskFile> files;
    std::vector<Box> boxes;
    Screen* screen = nullptr;
    std::string echo;
    bool scriptRanOut = false;
    // Answers a box; the default takes its default button.
    std::function<int(const Box&)> answer;

    void SetUp() override { Start(640, 480); }

    void Start(int cx, int cy) {
        char tmpl[] = "/tmp/setup_test_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        diskDir = dir + "/floppy";
        home = dir + "/home";
        fs::create_directories(diskDir);
        fs::create_directories(home + "/WINDOWS");
        files = DistributionFiles();
        PutDisk(diskDir);
        std::ofstream(dir + "/win.ini") << "[intl]\n";
        setenv("QEL_WININI", (dir + "/win.ini").c_str(), 1);
        qel::profile::FlushCache();

        qel::clock::UseVirtual(0);
        qel::gdi::SetDisplay(cx, cy, true);
        auto s = std::make_unique<Screen>(cx, cy);
        screen = s.get();
        qel::SetCurrentBackend(std::move(s));
        qel::RegisterStandardControls();
        // A slow machine (20 ms a block transfer): the effects calibrate
        // in few copies and still take several steps (the dissolve 32,
        // the slide 4), quickly run.
        qel::gdi::SetBlitCost(kBlitCost);
        qel::dos::ResetDrives();
        qel::dos::SetDrive('A', diskDir, true);
        qel::dos::SetDrive('C', home);
        qel::SetMessageBoxHook([this](HWND owner, const char* text, const char* caption, WORD type) {
            boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
            return answer ? answer(boxes.back()) : qel::DefaultMessageBoxAnswer(type);
        });
    }

    void TearDown() override {
        qel::SetMessageBoxHook(nullptr);
        qel::mem::ClearFaults();
        qel::gdi::SetBlitCost(0);
        qel::dos::ResetDrives();
        qel::user::ResetForTests();
        qel::SetCurrentBackend(nullptr);
        qel::clock::UseReal();
        unsetenv("QEL_WININI");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void PutDisk(const std::string& where) { setuptest::PutDisk(files, where); }

    // Runs SETUP under the lines; answers its exit code. The lines should
    // outlast the program: a script that runs out first ends it and is
    // noted in scriptRanOut.
    int Run(const std::string& script) {
        screen->LoadScriptText(script);
        screen->SetOutput([this](const std::string& s) { echo += s; }, [this](const std::string& s) { echo += s; });
        screen->SetFinishHandler([this](int) {
            scriptRanOut = true;
            PostQuitMessage(99);
        });
        if (!SetupStart(qel::ThisInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL)) return -1;
        const int r = SetupRun();
        SetupEnd();
        return r;
    }

    // The lines up to the directory dialog's OK with `typed` as the
    // directory (none: the proposed one), then `during` for the copy.
    static std::string Install(const std::string& typed = "", const std::string& during = "") {
        std::string s = "wait 6000\nkey RETURN\n";
        if (!typed.empty()) s += "type " + typed + "\n";
        s += "key RETURN\n" + during + "wait 600000\n";
        return s;
    }

    std::string Target(const std::string& rel) const { return home + "/" + rel; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> v;
        for (const Box& b : boxes) v.push_back(b.text);
        return v;
    }
    // The file arrived whole, with the source's date and permissions.
    void ExpectCopied(const std::string& targetDir, const DiskFile& f) {
        const std::string path = targetDir + "/" + f.name;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(ReadHost(path), f.data) << f.name;
        EXPECT_EQ(Mtime(path), f.mtime) << f.name << ": the source's date and time";
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, f.mode) << f.name;
    }
    // Nothing but whole files: no temporary file left beside them.
    static void ExpectNoTemporaryFiles(const std::string& targetDir) {
        for (const auto& e : fs::directory_iterator(targetDir))
            EXPECT_NE(e.path().extension(), ".TMP") << "left behind: " << e.path();
    }
};

}  // namespace setuptest
