// Message boxes: the default answers, the console path, the test hook and
// the windowed box answered from scripted keys.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/file.h"

#include "tests/platform/user/dialogs/dialogs_fixture.h"

using namespace dlgtest;

namespace {

// Pairs a box's type flags with the id its default button returns.
struct DefaultCase {
    WORD type;
    int answer;
};

TEST(MessageBoxDefaults, TheDefaultButtonAnswers) {
    // The default flag counts buttons in their order on the box: for Abort, Retry, Ignore the
    // second is Retry. The icon and modality flags in the last case leave the answer as it is.
    const DefaultCase cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
        {MB_OK | MB_ICONHAND | MB_SYSTEMMODAL, IDOK},
    };
    for (const auto& c : cases) EXPECT_EQ(qel::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBoxConsole, WithoutADisplayTheBoxGoesToStandardError) {
    // With no windowed box set, MessageBox writes its text to standard error and answers with the
    // default button without waiting for input.
    qel::SetWindowedMessageBox(nullptr);
    testing::internal::CaptureStderr();
    int a = MessageBox(0, "Disk full.", "Setup", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONHAND);
    int b = MessageBox(0, "No caption.", nullptr, MB_YESNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, IDCANCEL);
    EXPECT_EQ(b, IDYES);
    // The line is caption, colon, text. A null caption becomes "Error", as the second box shows.
    EXPECT_NE(err.find("Setup: Disk full.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Error: No caption.\n"), std::string::npos) << err;
}

// A command-line tool has no display to put a box on, windowed box or not.
TEST_F(DlgTest, InConsoleModeTheBoxGoesToStandardError) {
    qel::console::EnterConsoleMode();
    testing::internal::CaptureStderr();
    // The box has a real owner window here, and console mode still wins over it.
    int a = MessageBox(Parent(), "Menu file damaged.", "corvane-cfg", MB_YESNO | MB_DEFBUTTON2);
    std::string err = testing::internal::GetCapturedStderr();
    // Console mode is left before the checks, so a failure can't carry it into the tests that
    // follow.
    qel::console::LeaveConsoleMode();
    EXPECT_EQ(a, IDNO);
    EXPECT_NE(err.find("corvane-cfg: Menu file damaged.\n"), std::string::npos) << err;
    EXPECT_EQ(FindWindow(WC_DIALOG, nullptr), 0);
}

TEST_F(DlgTest, TheHookReplacesEveryBox) {
    std::vector<std::string> seen;
    // The caption is turned into a string without a null check. That works because MessageBox has
    // already put "Error" in place of a null one, as seen[1] shows.
    qel::SetMessageBoxHook([&](HWND owner, const char* text, const char* caption, WORD type) {
        seen.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
        return IDNO;
    });
    HWND p = Parent();
    EXPECT_EQ(MessageBox(p, "Save changes?", "Tessmar", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // The hook's answer comes back as it is, even IDNO for a box that has no No button.
    EXPECT_EQ(MessageBox(0, "x", nullptr, MB_OK), IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Tessmar|Save changes?|" + std::to_string(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(seen[1], "Error|x|0");
    // No window was made for them.
    EXPECT_EQ(FindWindow(WC_DIALOG, nullptr), 0);
}

// One scripted run: the box type, the keys played into it and the id expected back.
struct KeyCase {
    const char* name;
    WORD type;
    const char* script;
    int answer;
};

class MessageBoxKeys : public DlgTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageBoxKeys, ScriptedKeysAnswer) {
    const KeyCase& c = GetParam();
    HWND p = Parent();
    // The script has to be set before the box is shown, because MessageBox returns just when a
    // button has been chosen.
    Script(c.script);
    int r = MessageBox(p, "The quick brown fox jumps over the lazy dog.", "Question", c.type);
    EXPECT_EQ(r, c.answer) << scriptOut;
    // The owner works again afterwards.
    EXPECT_TRUE(IsWindowEnabled(p));
}

// Escape answers OK on a box with a single button and Cancel where there is one. Yes/No has
// neither, so the Escape is ignored and the Y after it answers. Tab moves from Yes to No before
// Enter, and a mnemonic works with or without Alt.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxKeys,
    ::testing::Values(KeyCase{"EnterOk", MB_OK, "key RETURN\n", IDOK},
                      KeyCase{"EscapeOnOkOnly", MB_OK, "key ESCAPE\n", IDOK},
                      KeyCase{"EscapeCancels", MB_OKCANCEL, "key ESCAPE\n", IDCANCEL},
                      KeyCase{"DefaultSecond", MB_OKCANCEL | MB_DEFBUTTON2, "key RETURN\n", IDCANCEL},
                      KeyCase{"TabThenEnter", MB_YESNOCANCEL, "key TAB\nkey RETURN\n", IDNO},
                      KeyCase{"MnemonicNo", MB_YESNO | MB_ICONQUESTION, "key N\n", IDNO},
                      KeyCase{"MnemonicRetry", MB_RETRYCANCEL | MB_ICONEXCLAMATION, "key R\n", IDRETRY},
                      KeyCase{"EscapeIgnoredWithoutCancel", MB_YESNO, "key ESCAPE\nkey Y\n", IDYES},
                      KeyCase{"AltMnemonic", MB_ABORTRETRYIGNORE | MB_ICONHAND, "key alt+I\n", IDIGNORE}),
    [](const auto& info) { return std::string(info.param.name); });

// While a box is up, a timer of the owner notes the box's rectangle.
RECT g_boxRect;
// Kept global because NoteBox is a plain function and can't see the test's locals.
HWND g_owner;
// Runs from the box's own message loop. The rectangle is stored just when a window other than the
// owner is active, and the timer then stops itself, so each box gets one look.
WORD NoteBox(HWND, WORD, int, DWORD) {
    HWND box = GetActiveWindow();
    if (box && box != g_owner) GetWindowRect(box, &g_boxRect);
    KillTimer(g_owner, 1);
    return 0;
}

TEST_F(DlgTest, TheBoxSizesToItsTextAndCentresOnItsOwner) {
    HWND p = Parent();
    g_owner = p;
    RECT pr;
    GetWindowRect(p, &pr);
    std::string longText;
    for (int i = 0; i < 50; ++i) longText += "word ";
    RECT boxes[2];
    const char* texts[2] = {"Short.", longText.c_str()};
    for (int i = 0; i < 2; ++i) {
        // Cleared for each box, so a timer that missed leaves a width of 0 and not the size of the
        // box before.
        g_boxRect = RECT{};
        // Enter comes after 50 ms and the timer after 10, so the box is still up when its
        // rectangle is read.
        Script("wait 50\nkey RETURN\n");
        SetTimer(p, 1, 10, NoteBox);
        EXPECT_EQ(MessageBox(p, texts[i], "Info", MB_OK | MB_ICONASTERISK), IDOK) << scriptOut;
        boxes[i] = g_boxRect;
    }
    int sw = boxes[0].right - boxes[0].left, lw = boxes[1].right - boxes[1].left;
    int sh = boxes[0].bottom - boxes[0].top, lh = boxes[1].bottom - boxes[1].top;
    ASSERT_GT(sw, 0);
    EXPECT_GT(lw, sw);
    EXPECT_GT(lh, sh);  // the long text wrapped onto several lines
    // The long text has 250 characters, so the width is expected to stop at a limit and the height
    // to grow in its place.
    EXPECT_LE(lw, 640);
    int ownerMid = (pr.left + pr.right) / 2, boxMid = (boxes[0].left + boxes[0].right) / 2;
    // Halving whole numbers can drop half a pixel on either side, so the centres may differ by 1.
    EXPECT_LE(std::abs(ownerMid - boxMid), 1);
}



// OpenFile's OF_PROMPT on a removable drive asks through a message box once
// the controls are registered; Cancel (also the default) gives up.
TEST_F(DlgTest, TheInsertDiskPromptIsAMessageBox) {
    // A writable array, because mkdtemp puts the real name over the X characters.
    char tmpl[] = "/tmp/qel-disk-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string floppy = std::string(tmpl) + "/floppy";  // missing: no disk in the drive
    qel::dos::SetDrive('A', floppy, true);
    std::vector<std::string> seen;
    // The hook holds this by reference, so setting it to IDOK later changes what the same hook
    // does.
    int answer = IDCANCEL;
    qel::SetMessageBoxHook([&](HWND, const char* text, const char* caption, WORD type) {
        seen.push_back(std::string(caption) + "|" + text);
        EXPECT_EQ(type & MB_TYPEMASK, MB_OKCANCEL);
        EXPECT_EQ(qel::DefaultMessageBoxAnswer(type), IDCANCEL);
        // Plays the user putting in the disk: the drive's directory and file appear while the
        // prompt is up, before OpenFile tries again.
        if (answer == IDOK) {
            mkdir(floppy.c_str(), 0755);
            std::ofstream(floppy + "/menu.cfg") << "disk";
        }
        return answer;
    });
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("A:\\MENU.CFG", &of, OF_READ | OF_PROMPT), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_CANCELLED);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Insert Disk|Insert the disk into drive A:, then choose OK.");
    answer = IDOK;
    HFILE h = OpenFile("A:\\MENU.CFG", &of, OF_READ | OF_PROMPT);
    EXPECT_NE(h, HFILE_ERROR);
    if (h != HFILE_ERROR) _lclose(h);
    // One more prompt than before: after OK the second try found the file and did not ask again.
    EXPECT_EQ(seen.size(), 2u);
    // The drive is unmapped before the directory behind it is deleted.
    qel::dos::ResetDrives();
    std::filesystem::remove_all(tmpl);
}

}  // namespace
