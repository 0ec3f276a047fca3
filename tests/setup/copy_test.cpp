// SETUP's copy run as a user runs it, in the test's process: the whole
// copy with dates and permissions kept; the overwrite question answered
// each way; Cancel in the status dialog; the directory typed in lower
// case, with a trailing backslash, or nested below a missing directory;
// the disk missing; Quit and Cancel; a full disk, a failed read and no
// memory for the copy.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/setup/setup_fixture.h"

namespace {

using setuptest::Box;
using setuptest::DiskFile;
using setuptest::ReadHost;
namespace fs = std::filesystem;

class SetupCopy : public setuptest::SetupTest {};

constexpr char kDefaultDir[] = "WINDOWS/CORVANE";

TEST_F(SetupCopy, TheWholeCopyKeepsEveryFilesBytesDateAndPermissions) {
    EXPECT_EQ(Run(Install()), SETUP_INSTALLED);
    EXPECT_FALSE(scriptRanOut) << echo;
    for (const DiskFile& f : files) ExpectCopied(Target(kDefaultDir), f);
    ExpectNoTemporaryFiles(Target(kDefaultDir));
    // One message: the end, owned by the main window, with its icon.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Installation complete.");
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(IsWindow(boxes[0].owner)) << "the main window went at the end";
    // The status dialog named each file as it came.
    ASSERT_EQ(screen->statusTexts.size(), files.size());
    EXPECT_EQ(screen->statusTexts[0], "Copying A:\\CORVANE.EXE to C:\\WINDOWS\\CORVANE\\CORVANE.EXE");
    EXPECT_EQ(screen->statusTexts[5], "Copying A:\\-README-.WRI to C:\\WINDOWS\\CORVANE\\-README-.WRI");
}

TEST_F(SetupCopy, TheProposedDirectoryWorksWithoutAWindowsDirectoryYet) {
    // A fresh home has no WINDOWS directory: the platform's Windows
    // directory is made when SETUP starts, so the proposal needs one level.
    fs::remove_all(Target("WINDOWS"));
    EXPECT_EQ(Run(Install()), SETUP_INSTALLED);
    for (const DiskFile& f : files) ExpectCopied(Target(kDefaultDir), f);
}

TEST_F(SetupCopy, TheOverwriteQuestionKeepsReplacesOrStops) {
    const struct {
        int nAnswer;
        bool fReplaced;     // CORVANE.CFG, which was there
        bool fLaterCopied;  // the files after it
        const char* szEnd;
        int nExit;
    } cases[] = {
        {IDNO, false, true, "Installation complete.", SETUP_INSTALLED},
        {IDYES, true, true, "Installation complete.", SETUP_INSTALLED},
        {IDCANCEL, false, false, "Installation was not completed.", SETUP_NOTINSTALLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nAnswer);
        fs::remove_all(Target("WINDOWS"));
        fs::create_directories(Target(kDefaultDir));
        const std::string old = Target(kDefaultDir) + "/CORVANE.CFG";
        std::ofstream(old, std::ios::binary) << "the user's own menu";
        boxes.clear();
        answer = [&](const Box& b) { return b.text.rfind("Overwrite", 0) == 0 ? c.nAnswer : IDOK; };
        EXPECT_EQ(Run(Install()), c.nExit);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Overwrite existing C:\\WINDOWS\\CORVANE\\CORVANE.CFG?");
        EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL);
        EXPECT_EQ(boxes[0].caption, "Setup");
        EXPECT_EQ(boxes[1].text, c.szEnd);
        EXPECT_EQ(ReadHost(old), c.fReplaced ? files[1].data : "the user's own menu");
        ExpectCopied(Target(kDefaultDir), files[0]);
        EXPECT_EQ(fs::exists(Target(kDefaultDir) + "/TESSMAR.EXE"), c.fLaterCopied);
        ExpectNoTemporaryFiles(Target(kDefaultDir));
        qel::user::ResetForTests();
        qel::RegisterStandardControls();
    }
}

TEST_F(SetupCopy, CancelInTheStatusDialogLetsTheFileFinishAndStartsNoOther) {
    // The click comes while a file is copied (the copy looks at its
    // messages before each file, and a line of the script runs at such a
    // look that finds nothing).
    EXPECT_EQ(Run(Install("", "click @#2 5 5\n")), SETUP_NOTINSTALLED);
    EXPECT_FALSE(scriptRanOut) << echo;
    // The files up to the one being copied are whole; none after it began.
    std::size_t k = 0;
    while (k < files.size() && fs::exists(Target(kDefaultDir) + "/" + files[k].name)) ExpectCopied(Target(kDefaultDir), files[k++]);
    ASSERT_GE(k, 1u);
    ASSERT_LT(k, files.size());
    for (std::size_t i = k; i < files.size(); ++i)
        EXPECT_FALSE(fs::exists(Target(kDefaultDir) + "/" + files[i].name)) << files[i].name;
    ExpectNoTemporaryFiles(Target(kDefaultDir));
    ASSERT_EQ(screen->statusTexts.size(), k);
    EXPECT_NE(screen->statusTexts.back().find(files[k - 1].name), std::string::npos);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Installation was not completed.");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(hDlgStatus, 0) << "the status dialog is gone";
}

TEST_F(SetupCopy, TheTypedDirectoryIsTakenInUpperCaseWithOneBackslashBeforeEachName) {
    fs::create_directories(Target("THERE"));
    const struct {
        const char* typed;
        const char* dir;   // szTargetDir
        const char* host;  // where the files land
    } cases[] = {
        {"c:\\newdir", "C:\\NEWDIR", "NEWDIR"},
        {"c:\\fresh\\", "C:\\FRESH\\", "FRESH"},
        {"C:\\THERE\\", "C:\\THERE\\", "THERE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        screen->statusTexts.clear();
        EXPECT_EQ(Run(Install(c.typed)), SETUP_INSTALLED);
        EXPECT_STREQ(szTargetDir, c.dir);
        for (const DiskFile& f : files) ExpectCopied(Target(c.host), f);
        ASSERT_FALSE(screen->statusTexts.empty());
        EXPECT_EQ(screen->statusTexts[0], std::string("Copying A:\\CORVANE.EXE to C:\\") + c.host + "\\CORVANE.EXE");
        qel::user::ResetForTests();
        qel::RegisterStandardControls();
    }
    // Made in upper case: the lower-case name was never a directory.
    EXPECT_FALSE(fs::exists(Target("newdir")));
}

TEST_F(SetupCopy, ANestedDirectoryBelowAMissingOneIsRefusedAndTheProposalComesBack) {
    EXPECT_EQ(Run(Install("c:\\no\\such\\place")), SETUP_FAILED);
    ASSERT_EQ(boxes.size(), 1u) << "no closing message";
    EXPECT_EQ(boxes[0].text, "Couldn't create \"C:\\NO\\SUCH\\PLACE\" directory");
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_FALSE(fs::exists(Target("NO")));
    EXPECT_STREQ(szTargetDir, "C:\\WINDOWS\\CORVANE");
    EXPECT_TRUE(screen->statusTexts.empty()) << "no status dialog";
    // The directory dialog proposes the initial directory again.
    screen->LoadScriptText("dump\nkey ESCAPE\n");
    echo.clear();
    screen->SetOutput([this](const std::string& s) { echo += s; }, [this](const std::string& s) { echo += s; });
    hwndSetup = 0;
    EXPECT_EQ(DialogBox(hSetupInst, MAKEINTRESOURCE(DLG_SETUPCOPY), 0, DLGCOPY), 0);
    EXPECT_NE(echo.find("text=\"C:\\\\WINDOWS\\\\CORVANE\" id=3"), std::string::npos) << echo;
}

TEST_F(SetupCopy, AMissingDiskIsAskedForUntilItIsInOrTheUserGivesUp) {
    fs::remove_all(diskDir);
    fs::create_directories(diskDir);
    int nAsked = 0;
    answer = [&](const Box& b) {
        if (b.text.rfind("Please put", 0) != 0) return IDOK;
        // The second time the disk is in.
        if (++nAsked == 2) PutDisk(diskDir);
        return IDOK;
    };
    EXPECT_EQ(Run(Install()), SETUP_INSTALLED);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Please put the Corvane Program Disk in Drive A:");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONSTOP);
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    EXPECT_EQ(boxes[2].text, "Installation complete.");
    for (const DiskFile& f : files) ExpectCopied(Target(kDefaultDir), f);

    // Cancel ends it without the closing message; the directory is made.
    fs::remove_all(Target("WINDOWS/CORVANE"));
    fs::remove_all(diskDir);
    qel::user::ResetForTests();
    qel::RegisterStandardControls();
    boxes.clear();
    answer = [](const Box&) { return IDCANCEL; };
    EXPECT_EQ(Run(Install()), SETUP_NOTINSTALLED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please put the Corvane Program Disk in Drive A:");
    EXPECT_TRUE(fs::is_empty(Target(kDefaultDir)));
}

TEST_F(SetupCopy, QuitAndCancelEndWithoutAMessage) {
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"Quit in the introduction", "wait 6000\nclick @#2 5 5\nwait 600000\n"},
        {"Escape in the introduction", "wait 6000\nkey ESCAPE\nwait 600000\n"},
        {"Cancel in the directory dialog", "wait 6000\nkey RETURN\nclick @#2 5 5\nwait 600000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_EQ(Run(c.script), SETUP_NOTINSTALLED);
        EXPECT_FALSE(scriptRanOut) << echo;
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(fs::exists(Target(kDefaultDir)));
        qel::user::ResetForTests();
        qel::RegisterStandardControls();
    }
}

TEST_F(SetupCopy, AnEmptyDirectoryCannotBeConfirmed) {
    const std::string script =
        "wait 6000\nkey RETURN\nkey DELETE\ndump\nkey RETURN\ndump\ntype c:\\d\ndump\nkey ESCAPE\nwait 600000\n";
    EXPECT_EQ(Run(script), SETUP_NOTINSTALLED);
    // The dumps: OK disabled, still disabled after Enter, enabled again.
    std::vector<std::string> oks;
    std::istringstream in(echo);
    for (std::string line; std::getline(in, line);)
        if (line.find("text=\"OK\" id=1") != std::string::npos) oks.push_back(line);
    ASSERT_EQ(oks.size(), 3u) << echo;
    EXPECT_NE(oks[0].find("disabled"), std::string::npos);
    EXPECT_NE(oks[1].find("disabled"), std::string::npos) << "Enter did not end the dialog";
    EXPECT_EQ(oks[2].find("disabled"), std::string::npos);
}

TEST_F(SetupCopy, AFullDiskIsToldForEachFileAndLeavesNoPartOfOne) {
    // Room for the first program and 10 bytes more; the old menu that was
    // there keeps its contents.
    fs::create_directories(Target(kDefaultDir));
    const std::string oldCfg = Target(kDefaultDir) + "/CORVANE.CFG";
    std::ofstream(oldCfg, std::ios::binary) << "the user's own menu";
    answer = [](const Box& b) { return b.text.rfind("Overwrite", 0) == 0 ? IDYES : IDOK; };
    qel::dos::SetFreeSpaceLimit('C', files[0].data.size() + 10);
    EXPECT_EQ(Run(Install()), SETUP_FAILED);
    ExpectCopied(Target(kDefaultDir), files[0]);
    EXPECT_EQ(ReadHost(oldCfg), "the user's own menu");
    // The empty file needs no room; the others are not there at all.
    ExpectCopied(Target(kDefaultDir), files[4]);
    for (const char* name : {"TESSMAR.EXE", "SAMPLE.TXT", "-README-.WRI"})
        EXPECT_FALSE(fs::exists(Target(kDefaultDir) + "/" + name)) << name;
    ExpectNoTemporaryFiles(Target(kDefaultDir));
    const std::vector<std::string> expected = {
        "Overwrite existing C:\\WINDOWS\\CORVANE\\CORVANE.CFG?",
        "Couldn't write C:\\WINDOWS\\CORVANE\\CORVANE.CFG file.",
        "Couldn't write C:\\WINDOWS\\CORVANE\\TESSMAR.EXE file.",
        "Couldn't write C:\\WINDOWS\\CORVANE\\SAMPLE.TXT file.",
        "Couldn't write C:\\WINDOWS\\CORVANE\\-README-.WRI file.",
        "Installation was not completed.",
    };
    EXPECT_EQ(Texts(), expected);
    for (std::size_t i = 1; i + 1 < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, "Setup");
        EXPECT_EQ(boxes[i].owner, boxes[0].owner) << "owned by the status dialog";
    }
}

TEST_F(SetupCopy, AReadThatFailsPartWayIsToldAndTheFileIsNotKept) {
    // The first program's third piece cannot be read; the fault is one
    // place on the disk, so the other files copy.
    qel::dos::SetReadFault('A', 100000);
    EXPECT_EQ(Run(Install()), SETUP_FAILED);
    EXPECT_FALSE(fs::exists(Target(kDefaultDir) + "/CORVANE.EXE"));
    for (std::size_t i = 1; i < files.size(); ++i) ExpectCopied(Target(kDefaultDir), files[i]);
    ExpectNoTemporaryFiles(Target(kDefaultDir));
    const std::vector<std::string> expected = {"Couldn't read A:\\CORVANE.EXE file.",
                                               "Installation was not completed."};
    EXPECT_EQ(Texts(), expected);
}

TEST_F(SetupCopy, NoMemoryForTheBufferEndsTheCopyBeforeItStarts) {
    screen->LoadScriptText("wait 4000\n");  // the first paint, not timer 2
    screen->SetOutput([this](const std::string& s) { echo += s; }, [this](const std::string& s) { echo += s; });
    screen->SetFinishHandler([](int) {});
    ASSERT_TRUE(SetupStart(qel::ThisInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL));
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    qel::mem::FailAllocation(1);
    EXPECT_EQ(CopyFiles(hwndSetup), SETUP_FAILED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not enough memory for copy");
    EXPECT_EQ(boxes[0].owner, hwndSetup);
    EXPECT_TRUE(screen->statusTexts.empty());
    EXPECT_TRUE(fs::is_empty(Target(kDefaultDir))) << "the directory is made, nothing copied";
    DestroyWindow(hwndSetup);
    SetupEnd();
}

}  // namespace
