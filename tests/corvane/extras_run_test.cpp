// The screen saver, the About box and Preferences in the real program under
// automation scripts: the saver's places repeat from one run to the next,
// "About..." opens the About box, and Preferences in Windows 1's pop-up mode.
// Screenshots land in the shots folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gdi/png.h"
#include "platform/gdi/surface.h"
#include "tests/corvane/cfg_fixture.h"
#include "tests/corvane/shell_run.h"

namespace {

const FolderDef kTop{"Extras", {ProgramItem("Alpha", 'A'), ProgramItem("Beta", 'B')}};

// Each test works in a fresh temporary directory that holds win.ini, the menu file and the
// screenshots. Menu must come before Run, which names EXTRAS.CFG on every start.
class ExtrasRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/corvane_extras_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::ofstream(dir_ + "/win.ini") << "[windows]\n";
        // The result is ignored: the folder may be there from an earlier test.
        mkdir(SHOTS_DIR, 0777);
    }
    void TearDown() override {
        // After a failure the directory stays, so that its menu and screenshots can be looked at.
        if (!HasFailure()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Menu(DWORD flags) {
        CfgDef d;
        d.flags = flags;
        d.caption = "Extras";
        d.top = &kTop;
        ASSERT_TRUE(WriteCfg(dir_ + "/EXTRAS.CFG", d));
    }
    shellrun::RunResult Run(const std::string& script, const std::string& env = "") {
        return shellrun::RunShell(CORVANE_BIN, dir_, dir_, script, "EXTRAS.CFG", env);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Copies a screenshot out before TearDown removes the directory.
    void Keep(const std::string& name) const {
        std::system(("cp '" + Path(name) + "' '" + std::string(SHOTS_DIR) + "/" + name + "'").c_str());
    }
    std::string dir_;
};

// The bounds of the red pixels of a screenshot, and whether anything else
// than red and black shows.
struct RedBox {
    // Right and bottom lie one past the last red pixel: a single one at x = 10 gives left 10,
    // right 11, width 1. With no red at all the width comes out negative, so a lower limit on it
    // also proves that something was drawn.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int other = 0;
};
RedBox RedOf(const qel::Surface& s) {
    RedBox b;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // The top byte is masked off, so only the colour is compared.
            const std::uint32_t p = s.Row(y)[x] & 0xFFFFFF;
            if (p == 0xFF0000) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            } else if (p != 0) {
                ++b.other;
            }
        }
    return b;
}

TEST_F(ExtrasRun, TheSaverGoesToTheSamePlacesInEveryRun) {
    Menu(GS_SHOWICONS | GS_SCREENSAVER);
    std::string shots[2][4];
    for (int run = 0; run < 2; ++run) {
        const std::string p = "run" + std::to_string(run) + "-";
        // The waits add up: the first shot comes at 65534 ms, the second 1 ms later at 65535, the
        // last two 3000 ms apart. Both runs share the directory, so the file names carry the run's
        // number.
        auto r = Run("wait 65534\nscreenshot " + Path(p + "idle.png") + "\nwait 1\nscreenshot " + Path(p + "1.png") +
                     "\nwait 3000\nscreenshot " + Path(p + "2.png") + "\nwait 3000\nscreenshot " + Path(p + "3.png") +
                     "\nquit\n");
        ASSERT_EQ(r.status, 0) << r.out;
        const char* names[] = {"idle.png", "1.png", "2.png", "3.png"};
        for (int i = 0; i < 4; ++i) {
            std::ifstream in(Path(p + names[i]), std::ios::binary);
            // The file's bytes are kept, not its pixels. A missing screenshot reads as empty and
            // stops the test here, before two empty strings could compare equal.
            shots[run][i].assign(std::istreambuf_iterator<char>(in), {});
            ASSERT_FALSE(shots[run][i].empty()) << names[i];
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shots[0][i], shots[1][i]) << "frame " << i;
    // Without this a picture that stood still would pass the comparison above.
    EXPECT_NE(shots[0][1], shots[0][2]) << "the picture moved";
    // Not before 65535 ms; then black with the picture, 88 x 34 on square
    // pixels, wholly on the screen.
    qel::Surface idle, first;
    ASSERT_TRUE(qel::ReadPng(Path("run0-idle.png"), &idle));
    ASSERT_TRUE(qel::ReadPng(Path("run0-1.png"), &first));
    EXPECT_NE(RedOf(idle).other, 0) << "the windows still show at 65534 ms";
    const RedBox box = RedOf(first);
    EXPECT_EQ(box.other, 0);
    EXPECT_LE(box.right - box.left, 88);
    EXPECT_LE(box.bottom - box.top, 34);
    EXPECT_GT(box.right - box.left, 60);
    EXPECT_GE(box.left, 0);
    // Since right is exclusive, a picture touching the last column would give 640 and fail; the
    // last red column may be 638 at most. The bottom is held the same way to 478.
    EXPECT_LT(box.right, 640);
    EXPECT_LT(box.bottom, 480);
    Keep("run0-1.png");
}

TEST_F(ExtrasRun, AboutFromTheSystemMenu) {
    // UP in the freshly opened system menu has to land on "About..." for the RETURN to open the
    // box.
    Menu(GS_SHOWICONS);
    // The Enter may come during a run of the animation: it waits for the run's end.
    auto r = Run("wait 300\nkey alt+SPACE\nkey UP RETURN\nwait 1100\ndump\nscreenshot " + Path("about.png") +
                 "\nkey RETURN\nwait 500\ndump\nquit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto open = r.out.find("text=\"Corvane Application\"");
    ASSERT_NE(open, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text=\"Version  1.2\""), std::string::npos);
    EXPECT_NE(r.out.find("class=\"button\" text=\"Ok\" id=1"), std::string::npos);
    // The search starts at the echo of the closing key, so the first dump, where the box is open,
    // is left out. The earlier "key UP RETURN" does not match that text.
    EXPECT_EQ(r.out.find("Corvane Application", r.out.find("key RETURN")), std::string::npos)
        << "Ok closed it\n" << r.out;
    Keep("about.png");
}

TEST_F(ExtrasRun, PreferencesInWindows1PopupModeGraysTheSaver) {
    // The menu asks for the saver, so an unchecked box below can only come from the program's own
    // decision.
    Menu(GS_SHOWICONS | GS_SCREENSAVER | GS_POPUP);
    // The 70000 ms after the dialog closes go past the 65535 at which the saver starts in the test
    // above; the program must still answer the script and end with status 0.
    auto r = Run("wait 300\nkey alt+S\nkey P\nwait 100\ndump\nscreenshot " + Path("prefs-popup.png") +
                     "\nkey RETURN\nwait 70000\ndump\nquit\n",
                 "QEL_WINVER=1");
    ASSERT_EQ(r.status, 0) << r.out;
    // The space after 17 keeps longer numbers such as 170 from matching. The first hit is in the
    // dump taken while Preferences is open, and the line is cut out from there so that other
    // controls' states do not count.
    const auto at = r.out.find("id=17 ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(line.find("disabled"), std::string::npos) << line;
    EXPECT_NE(line.find("checked=0"), std::string::npos) << "start-up turned the saver off: " << line;
    Keep("prefs-popup.png");
}

}  // namespace
