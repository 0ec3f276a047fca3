// The item dialogs (16 and 19) and the help screen editor (17) inside a
// test process, driven step by step while they wait for input: what each
// field stores, the password, the icon's colour and the "Default" box, the
// help text's line breaks, the string space's limit and memory shortage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/editor.h"
#include "editor/itemdlg.h"
#include "frame/frame.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/scroll.h"
#include "platform/user/window.h"
#include "resources/editor/editor_resources.h"
#include "store/blocklock.h"
#include "store/fields.h"
#include "store/folderlock.h"
#include "store/store.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::DlgText;
using editortest::EditorTest;
using editortest::WindowText;
using editortest::Range;
using Texts = std::vector<std::string>;

BOOL Checked(HWND hDlg, WORD wId) { return IsDlgButtonChecked(hDlg, wId) != 0; }

// Sends the dialog what a scroll bar would report: the code in wParam, the position in the low
// word of lParam and the bar's handle in the high word.
void Scroll(HWND hDlg, WORD wBar, WORD wCode, WORD wPos = 0) {
    SendMessage(hDlg, WM_HSCROLL, wCode, MAKELONG(wPos, GetDlgItem(hDlg, wBar)));
}

std::vector<BYTE> IconBytes(HANDLE h) {
    BlockLock<BYTE> lp(h);
    // No handle, or a block that cannot be locked, gives an empty vector, which tests read as "no
    // icon".
    return lp ? std::vector<BYTE>(lp.Get(), lp.Get() + ICON_SIZE) : std::vector<BYTE>{};
}

// The first four bytes hold the colour and are left out, so icons of the same shape compare equal
// whatever their colour. The block must hold ICON_SIZE bytes.
std::vector<BYTE> BitsOf(const BYTE* block) { return std::vector<BYTE>(block + 4, block + ICON_SIZE); }

// Items of the test menus.
ItemDef Program(const std::string& name, char key) {
    ItemDef d;
    d.name = name;
    d.key = key;
    return d;
}
// Takes the item by value and returns the changed copy, so calls nest: the innermost field is set
// first. The member pointer picks the field.
ItemDef With(ItemDef d, std::string ItemDef::*field, const std::string& text) {
    d.*field = text;
    return d;
}
ItemDef WithIcon(ItemDef d, COLORREF rgb) {
    d.ownIcon = true;
    d.iconColour = rgb;
    return d;
}

// A test queues its dialog steps, calls Edit, which runs them inside the modal loops, and then
// reads the store through Item and OwnIcon. The steps and the checks after them thus see the same
// folder from both sides of the dialog.
class ItemDialogs : public EditorTest {
protected:
    // realDialogs has to be set before Start, which otherwise puts the test's own dialogs back.
    // top is held by pointer, so the menus are static or at namespace level.
    void StartOn(const FolderDef& top) {
        realDialogs = true;
        def_.top = &top;
        Start(&def_);
    }
    // Reads the store afresh at each call, also from inside a step while the dialog is still open.
    // A failed read fails the test but still returns a default snapshot.
    ItemSnapshot Item(WORD i) {
        FolderLock dir(hCurDir);
        ItemSnapshot s;
        EXPECT_TRUE(dir && dir.Snapshot(i, &s)) << "item " << i;
        return s;
    }
    // The item's own icon block as the folder holds it (empty without one).
    std::vector<BYTE> OwnIcon(WORD i) {
        // An unreadable folder, an index past the end and an item without an icon all come back
        // empty.
        FolderLock dir(hCurDir);
        return dir && i < dir->wItemCount ? IconBytes(dir->entries[i].hIcon) : std::vector<BYTE>{};
    }
    // Selects the one item as a range and sends the command, which returns when the dialog has
    // closed. Steps must be queued before; one left over means that a dialog ended early or never
    // opened, and it is reported here with the item's number.
    void Edit(WORD i) {
        SetSelection(Range(i, i));
        Command(IDM_EDITITEM);
        EXPECT_EQ(StepsLeft(), 0) << "editing item " << i;
    }
    // The pixels of a control as the screen shows them.
    std::vector<std::uint32_t> Pixels(HWND hCtl) {
        // The parent paints first and the control after it, so the control's own drawing is the
        // last on the screen before the picture is taken.
        UpdateWindow(GetParent(hCtl));
        UpdateWindow(hCtl);
        GdiFlush();  // drawn is not yet shown until the queue is empty
        RECT rc;
        GetWindowRect(hCtl, &rc);
        const qel::Surface s = backend->Composite();
        std::vector<std::uint32_t> v;
        // The window rectangle is in screen coordinates, as the surface is, and takes in the
        // control's border.
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) v.push_back(s.Row(y)[x]);
        return v;
    }
    CfgDef def_;
};

// ---- Texts, key and password -------------------------------------------------------------

const FolderDef kTwo = {"Two",
                        {With(Program("Plain", 'P'), &ItemDef::program, "PLAIN.EXE"),
                         With(With(Program("Locked", 'L'), &ItemDef::program, "LOCKED.EXE"), &ItemDef::password,
                              "secret")}};

TEST_F(ItemDialogs, ThePasswordShowsMaskedIsStoredScrambledAndAnEmptyFieldRemovesIt) {
    StartOn(kTwo);
    // Exactly as long as the field allows, so the "xyz" added below must be cut off for the stored
    // bytes to match.
    const std::string k14 = "abcdefghijklmn";
    // The stored password, shown masked; fourteen characters replace it.
    OnDialog([&](HWND hDlg) {
        HWND hPw = GetDlgItem(hDlg, IDC_ITEMPASSWORD);
        EXPECT_TRUE(GetWindowLong(hPw, GWL_STYLE) & ES_PASSWORD);
        EXPECT_EQ(DlgText(hDlg, IDC_ITEMPASSWORD), "secret");
        SetDlgItemText(hDlg, IDC_ITEMPASSWORD, (k14 + "xyz").c_str());  // the field takes 14
        PostClick(hDlg, IDOK);
    });
    Edit(1);
    ItemSnapshot s = Item(1);
    EXPECT_TRUE(s.item.dwFlags & ITEM_PASSWORD);
    BYTE abWant[PASSWORD_FIELD];
    // The expected bytes come from the store's own routine, so the test holds the dialog to that
    // form without spelling out the scrambling.
    StorePassword(k14.c_str(), abWant);
    EXPECT_EQ(0, std::memcmp(s.abPassword, abWant, PASSWORD_FIELD)) << "15 scrambled bytes and a zero";
    EXPECT_TRUE(fModified);

    // Reopened: the same fourteen characters; emptied, the password goes.
    OnDialog([&](HWND hDlg) {
        EXPECT_EQ(DlgText(hDlg, IDC_ITEMPASSWORD), k14);
        SetDlgItemText(hDlg, IDC_ITEMPASSWORD, "");
        PostClick(hDlg, IDOK);
    });
    Edit(1);
    s = Item(1);
    EXPECT_FALSE(s.item.dwFlags & ITEM_PASSWORD);
    // Flag and text reference must go together; checking the flag alone would miss a reference
    // left behind.
    EXPECT_EQ(WORD{s.item.wPassword}, 0);

    // A password whose stored form would hold a zero byte is refused: the
    // dialog stays, nothing changes, and another one is taken.
    HWND hKept = 0;
    OnDialog([&](HWND hDlg) {
        // Kept for the next step, which can then tell the same dialog still waiting from a new one
        // opened in its place.
        hKept = hDlg;
        SetDlgItemText(hDlg, IDC_ITEMNAME, "Renamed");
        // 'a' ^ 'b' is 0x61 ^ 0x62 = 0x03, and 0x03 ^ 0xA6 = 0xA5, so the chain ends in zero for a
        // seed of 0xA5. Another seed would need another last byte.
        SetDlgItemText(hDlg, IDC_ITEMPASSWORD, "ab\xA6");  // seed ^ a ^ b ^ 0xA6 is zero
        PostClick(hDlg, IDOK);
    });
    // Runs because the refused dialog idles again. The message box before it needed no queued
    // answer, since the fixture returns IDOK by default.
    OnDialog([&](HWND hDlg) {
        EXPECT_EQ(hDlg, hKept) << "the dialog stays open";
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_ITEMPASSWORD));
        EXPECT_EQ(Item(0).Name(), "Plain") << "nothing changed yet";
        // The hex escape ends at 't', which is no hex digit. The name is not typed again:
        // "Renamed" from the first try is still in its field and is stored with this Ok.
        SetDlgItemText(hDlg, IDC_ITEMPASSWORD, "\xE9t\xE9");
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    // boxes is not cleared in this test, so this also shows that the two earlier edits raised no
    // message.
    ASSERT_EQ(boxes, (Texts{"This password cannot be stored.  Choose another password."}));
    s = Item(0);
    EXPECT_EQ(s.Name(), "Renamed");
    StorePassword("\xE9t\xE9", abWant);
    EXPECT_EQ(0, std::memcmp(s.abPassword, abWant, PASSWORD_FIELD));
}

TEST_F(ItemDialogs, ProgramDirectoryAndFilesAreStoredInUpperCaseAndNothingElse) {
    StartOn(kTwo);
    // One table serves both ways: typed is what goes into the field, stored is what the folder
    // must hold and what the reopened dialog must show.
    struct Field {
        WORD wId;
        ItemField f;
        const char* typed;
        const char* stored;
    } const fields[] = {
        {IDC_ITEMNAME, F_NAME, "name \xE9", "name \xE9"},
        {IDC_ITEMDESC, F_DESCRIPTION, "a description", "a description"},
        {IDC_ITEMPROGRAM, F_PROGRAM, "c:\\bin\\prog.exe", "C:\\BIN\\PROG.EXE"},
        {IDC_ITEMPARAMS, F_PARAMS, "-x %f", "-x %f"},
        {IDC_ITEMDIR, F_DIRECTORY, "d:\\w\xE9rk", "D:\\W\xE9RK"},  // 'a'..'z' only
        {IDC_ITEMFILES, F_FILES, "*.txt", "*.TXT"},
        {IDC_ITEMPROMPT, F_PROMPT, "choose a file", "choose a file"},
    };
    OnDialog([&](HWND hDlg) {
        for (const Field& f : fields) SetDlgItemText(hDlg, f.wId, f.typed);
        SetDlgItemText(hDlg, IDC_ITEMKEY, "k");
        CheckDlgButton(hDlg, IDC_ASKFILE, 1);
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    const ItemSnapshot s = Item(0);
    for (const Field& f : fields) EXPECT_EQ(s.text[f.f], f.stored) << "field " << f.wId;
    EXPECT_EQ(char{s.item.chKey}, 'k') << "the selection key keeps its case";
    // Compared whole, not bit by bit, so a stray password or folder flag would fail as well.
    EXPECT_EQ(DWORD{s.item.dwFlags}, ITEM_PROGRAM | ITEM_ASKFILE);

    // Reopened, the dialog shows what was stored; the limits hold.
    OnDialog([&](HWND hDlg) {
        for (const Field& f : fields) EXPECT_EQ(DlgText(hDlg, f.wId), f.stored) << "field " << f.wId;
        EXPECT_TRUE(Checked(hDlg, IDC_ASKFILE));
        struct Limit {
            WORD wId;
            std::size_t n;
        } const limits[] = {{IDC_ITEMNAME, 128}, {IDC_ITEMDESC, 128}, {IDC_ITEMKEY, 1}, {IDC_ITEMPASSWORD, 14},
                            {IDC_ITEMPROGRAM, 80}, {IDC_ITEMPARAMS, 128}, {IDC_ITEMDIR, 80},
                            {IDC_ITEMFILES, 12}, {IDC_ITEMPROMPT, 60}};
        for (const Limit& l : limits) {
            // 200 characters exceed the largest limit of 128, so each field has to cut. The Cancel
            // below then throws these texts away.
            SetDlgItemText(hDlg, l.wId, std::string(200, 'x').c_str());
            EXPECT_EQ(DlgText(hDlg, l.wId).size(), l.n) << "field " << l.wId;
        }
        CheckDlgButton(hDlg, IDC_ASKFILE, 0);
        PostClick(hDlg, IDCANCEL);
    });
    Edit(0);
    EXPECT_EQ(Item(0).text[F_NAME], "name \xE9") << "Cancel changes nothing";
}

TEST_F(ItemDialogs, AFolderItemStoresNoProgramFieldsAndItsMenuTitleTitlesItsFolder) {
    static const FolderDef sub = {"Old Title", {Program("Inside", 'I')}};
    // The item is built in place by a lambda, which can name sub without capturing it because sub
    // is static.
    static const FolderDef top = {"Top", {[] {
                                           ItemDef d = Program("Folder", 'F');
                                           d.flags = ITEM_FOLDER;
                                           d.sub = &sub;
                                           return d;
                                       }()}};
    StartOn(top);
    // Noted before the edit: the dialog must leave the sub-folder's place alone, or the item would
    // lose its folder.
    const DWORD dwSubDirPos = Item(0).item.dwSubDirPos;
    OnDialog([&](HWND hDlg) {
        EXPECT_EQ(WindowText(hDlg), "");
        // A handle of 0 means that the control does not exist in this dialog, not that it is
        // disabled or hidden.
        for (WORD wId : {IDC_ITEMPROGRAM, IDC_ITEMPARAMS, IDC_ITEMDIR, IDC_ASKFILE, IDC_ITEMFILES, IDC_ITEMPROMPT})
            EXPECT_EQ(GetDlgItem(hDlg, wId), 0) << "no program field " << wId;
        EXPECT_EQ(DlgText(hDlg, IDC_MENUTITLE), "Old Title");
        SetDlgItemText(hDlg, IDC_ITEMNAME, "Tools");
        SetDlgItemText(hDlg, IDC_MENUTITLE, "New Title");
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    const ItemSnapshot s = Item(0);
    EXPECT_EQ(s.Name(), "Tools");
    EXPECT_EQ(DWORD{s.item.dwFlags}, ITEM_FOLDER);
    EXPECT_EQ(DWORD{s.item.dwSubDirPos}, dwSubDirPos) << "its first four bytes stay the sub-folder's place";
    // The bitwise or is zero only when all three references are zero.
    EXPECT_EQ(s.item.wPrompt | s.item.wFiles | s.item.wDirectory, 0);
    // Ok again with the title as it is: its folder's strings stay as they are.
    const auto subStrings = [] {
        FolderLock dir(hCurDir);
        FolderLock sub(dir->entries[0].hSubDir);
        // Built with an explicit length, because the string space holds many zero-terminated texts
        // and a plain C string would stop at the first zero.
        return std::string(sub.Strings(), sub->wSSSize);
    };
    const std::string before = subStrings();
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
    Edit(0);
    EXPECT_EQ(subStrings(), before);
    // The folder opens under its new title.
    Key(VK_RETURN);
    // The top menu and the folder just opened. Edit had left item 0 selected, and that is the item
    // Enter opens.
    ASSERT_EQ(wTitleLevels, 2);
    auto* node = reinterpret_cast<TitleNode*>(LocalLock(hTitleCur));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->szTitle, "New Title");
    LocalUnlock(hTitleCur);
    // hCurDir is now the sub-folder, so Names lists its one item.
    EXPECT_EQ(Names(), (Texts{"Inside"}));
}

// ---- The icon's colour and "Default" -------------------------------------------------------

TEST_F(ItemDialogs, AColourStepTheDisplayCannotShowChangesNothingElse) {
    // The 16-colour display: (1, 0, 0) and (33, 0, 0) still show black.
    StartOn(kTwo);
    OnDialog([&](HWND hDlg) {
        EXPECT_TRUE(Checked(hDlg, IDC_DEFAULTICON));
        const auto before = Pixels(GetDlgItem(hDlg, IDC_PREVIEW));
        // From 0, the line step adds 1 and the page step 32, which gives the 33 checked below; the
        // tracking message to 200 must not count.
        Scroll(hDlg, IDC_RED, SB_LINEDOWN);
        Scroll(hDlg, IDC_RED, SB_PAGEDOWN);
        Scroll(hDlg, IDC_RED, SB_THUMBTRACK, 200);  // tracking changes nothing
        EXPECT_EQ(GetScrollPos(GetDlgItem(hDlg, IDC_RED), SB_CTL), 33);
        EXPECT_TRUE(Checked(hDlg, IDC_DEFAULTICON));
        // Checked while the dialog is open: an unseen colour step must not turn the default icon
        // into one of the item's own.
        EXPECT_EQ(hWorkIcon, 0) << "no icon is made";
        UpdateWindow(hDlg);
        EXPECT_EQ(Pixels(GetDlgItem(hDlg, IDC_PREVIEW)), before);
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    EXPECT_TRUE(OwnIcon(0).empty());
    EXPECT_EQ(DWORD{Item(0).item.dwIconPos}, 0u);

    // A step that shows: the default icon becomes the item's own, coloured.
    OnDialog([&](HWND hDlg) {
        const auto before = Pixels(GetDlgItem(hDlg, IDC_PREVIEW));
        // 200 lies nearest to full blue among the 16 colours, so 255 is what gets stored. The red
        // bar is at 0 again because the first edit kept no colour, so a line up has nowhere to go.
        Scroll(hDlg, IDC_BLUE, SB_THUMBPOSITION, 200);
        Scroll(hDlg, IDC_RED, SB_LINEUP);  // clamped at 0
        EXPECT_EQ(GetScrollPos(GetDlgItem(hDlg, IDC_RED), SB_CTL), 0);
        EXPECT_FALSE(Checked(hDlg, IDC_DEFAULTICON));
        UpdateWindow(hDlg);
        EXPECT_NE(Pixels(GetDlgItem(hDlg, IDC_PREVIEW)), before);
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    const auto icon = OwnIcon(0);
    ASSERT_EQ(icon.size(), ICON_SIZE);
    COLORREF rgb;
    std::memcpy(&rgb, icon.data(), 4);
    EXPECT_EQ(rgb, RGB(0, 0, 255)) << "the nearest colour the display shows";
    // Only the colour differs from the built-in icon; its shape must be carried over bit for bit.
    EXPECT_EQ(BitsOf(icon.data()), BitsOf(abProgramIconBlock));
}

TEST_F(ItemDialogs, DefaultPutsTheOwnIconAsideUncheckingBringsItBackAndOkWithItDropsIt) {
    static const FolderDef top = {
        "Top", {WithIcon(Program("Coloured", 'C'), RGB(0, 128, 0))}};
    StartOn(top);
    const auto original = OwnIcon(0);
    // Guards the comparisons below: with an empty original, a lost icon would compare as equal.
    ASSERT_EQ(original.size(), ICON_SIZE);
    OnDialog([&](HWND hDlg) {
        HWND hPreview = GetDlgItem(hDlg, IDC_PREVIEW);
        UpdateWindow(hDlg);
        const auto own = Pixels(hPreview);
        EXPECT_FALSE(Checked(hDlg, IDC_DEFAULTICON));
        EXPECT_EQ(GetScrollPos(GetDlgItem(hDlg, IDC_GREEN), SB_CTL), 128);
        // Sent, not posted, so the toggle has taken effect when the next line looks at it, all
        // within one step.
        SendMessage(hDlg, WM_COMMAND, IDC_DEFAULTICON, MAKELONG(GetDlgItem(hDlg, IDC_DEFAULTICON), BN_CLICKED));
        EXPECT_TRUE(Checked(hDlg, IDC_DEFAULTICON));
        // With the default icon the bars show black, whatever the icon put aside had; unchecking
        // must bring back the 128.
        EXPECT_EQ(GetScrollPos(GetDlgItem(hDlg, IDC_GREEN), SB_CTL), 0);
        UpdateWindow(hDlg);
        EXPECT_NE(Pixels(hPreview), own) << "the built-in icon in black";
        SendMessage(hDlg, WM_COMMAND, IDC_DEFAULTICON, MAKELONG(GetDlgItem(hDlg, IDC_DEFAULTICON), BN_CLICKED));
        EXPECT_FALSE(Checked(hDlg, IDC_DEFAULTICON));
        EXPECT_EQ(GetScrollPos(GetDlgItem(hDlg, IDC_GREEN), SB_CTL), 128);
        UpdateWindow(hDlg);
        EXPECT_EQ(Pixels(hPreview), own) << "the own icon and its colour again";
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    EXPECT_EQ(OwnIcon(0), original);

    // "Default" and Ok: the item is drawn with the built-in icon again.
    OnDialog([&](HWND hDlg) {
        // Posted messages keep their order, so the box is toggled before Ok reads it.
        PostClick(hDlg, IDC_DEFAULTICON);
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    EXPECT_TRUE(OwnIcon(0).empty());
    EXPECT_EQ(DWORD{Item(0).item.dwIconPos}, 0u);
    EXPECT_EQ(DWORD{Item(0).entry.dwIconPos}, 0u) << "nothing reads the old icon from the file again";
    ExpectShowsAsPainted("after the icon went");
}

TEST_F(ItemDialogs, EditOnTheDefaultIconStartsFromTheBuiltInOneAndItsCancelKeepsNone) {
    StartOn(kTwo);
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_EDITICON); });
    // The icon editor is nested in the item dialog. The step after this one gets the item dialog
    // again, since it is the one that waits once the editor has closed.
    OnDialog([&](HWND hIconDlg) {
        EXPECT_EQ(WindowText(hIconDlg), "Icon Editor");
        // Compares the bits alone, so the check does not depend on the colour the editor starts
        // with.
        EXPECT_EQ(BitsOf(IconBytes(hTempEditIcon).data()), BitsOf(abProgramIconBlock));
        PostClick(hIconDlg, IDCANCEL);
    });
    OnDialog([&](HWND hDlg) {
        EXPECT_TRUE(Checked(hDlg, IDC_DEFAULTICON));
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    EXPECT_TRUE(OwnIcon(0).empty());

    // Cleared and kept: an empty icon of the item's own.
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_EDITICON); });
    OnDialog([&](HWND hIconDlg) {
        PostClick(hIconDlg, IDC_CLEAR);
        PostClick(hIconDlg, IDOK);
    });
    OnDialog([&](HWND hDlg) {
        EXPECT_FALSE(Checked(hDlg, IDC_DEFAULTICON));
        PostClick(hDlg, IDOK);
    });
    Edit(0);
    const auto icon = OwnIcon(0);
    ASSERT_EQ(icon.size(), ICON_SIZE);
    // 64 bytes are sixteen rows of four bytes, one bit a cell; a set bit is background, so 0xFF
    // throughout is an empty icon.
    EXPECT_EQ(BitsOf(icon.data()), std::vector<BYTE>(64, 0xFF));
    ExpectShowsAsPainted("with an empty icon");
}

// ---- The help screen ---------------------------------------------------------------------------

TEST_F(ItemDialogs, HelpTextKeepsItsParagraphsAndTheWrappedLinesBreaks) {
    static const FolderDef top = {"Top", {With(Program("Helped", 'H'), &ItemDef::help, "Old help")}};
    StartOn(top);
    const std::string first =
        "This paragraph is long enough to be wrapped by the edit control at least once, and more "
        "likely twice or three times";
    // Written, kept by the help editor, shown again on reopening, and all
    // of it dropped by the item dialog's Cancel.
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
    OnDialog([&](HWND hHelp) {
        EXPECT_EQ(WindowText(hHelp), "Help Screen Editor");
        EXPECT_EQ(DlgText(hHelp, IDC_HELPTEXT), "Old help");
        EXPECT_EQ(GetFocus(), GetDlgItem(hHelp, IDC_HELPTEXT));
        // The click is posted and the text queued as keys. The text expected in the next step has
        // nothing left of "Old help", so the click has to be taken ahead of the typing.
        PostClick(hHelp, IDC_CLEAR);
        QueueType(first);
        QueueKey(VK_RETURN);  // a new line, not the end of the dialog
        QueueType("Second");
    });
    // A step of its own, because the keys are handled only after the step that queued them has
    // returned to the dialog's loop.
    OnDialog([&](HWND hHelp) {
        EXPECT_EQ(DlgText(hHelp, IDC_HELPTEXT), first + "\r\nSecond");
        PostClick(hHelp, IDC_HELPOK);
    });
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
    OnDialog([&](HWND hHelp) {
        EXPECT_EQ(DlgText(hHelp, IDC_HELPTEXT), first + "\r\nSecond") << "the text of this dialog, line breaks out";
        PostClick(hHelp, IDC_HELPOK);
    });
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDCANCEL); });
    Edit(0);
    // The help editor's Ok handed the text only to the item dialog; the folder is written at that
    // dialog's own Ok.
    EXPECT_EQ(Item(0).text[F_HELP], "Old help");

    // Kept with Ok: CR LF where Enter was typed, CR CR LF where the edit
    // wrapped.
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
    OnDialog([&](HWND hHelp) {
        SetDlgItemText(hHelp, IDC_HELPTEXT, (first + "\r\nSecond").c_str());
        PostClick(hHelp, IDC_HELPOK);
    });
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
    Edit(0);
    std::string help = Item(0).text[F_HELP];
    // Where the lines wrap depends on the edit's width and font, so the test asks for at least one
    // soft break and does not fix its place.
    EXPECT_NE(help.find("\r\r\n"), std::string::npos) << help;
    EXPECT_NE(help.find("\r\nSecond"), std::string::npos) << help;
    // Takes out each CR CR LF, three characters at a time, until none is found. What remains must
    // be the text as it was set, with its one hard break.
    for (std::size_t at; (at = help.find("\r\r\n")) != std::string::npos;) help.erase(at, 3);
    EXPECT_EQ(help, first + "\r\nSecond");

    // The stored text opens without the soft breaks and wraps anew.
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
    OnDialog([&](HWND hHelp) {
        EXPECT_EQ(DlgText(hHelp, IDC_HELPTEXT), first + "\r\nSecond");
        PostClick(hHelp, IDCANCEL);
    });
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDCANCEL); });
    Edit(0);
}

TEST_F(ItemDialogs, TheHelpEditKeepsItsSelectionWhileTheFocusIsElsewhere) {
    static const FolderDef top = {"Top", {With(Program("Helped", 'H'), &ItemDef::help, "0123456789 abcdefghij")}};
    StartOn(top);
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
    OnDialog([&](HWND hHelp) {
        HWND hEdit = GetDlgItem(hHelp, IDC_HELPTEXT);
        // Start in the low word, end in the high word: characters 3 up to, but not including, 7,
        // which is "3456".
        SendMessage(hEdit, EM_SETSEL, 0, MAKELONG(3, 7));
        // Four presses make the full round, so adding or removing a tab stop in this dialog
        // changes the number needed; the focus check in the next step would show it.
        QueueKey(VK_TAB);  // to Ok, and round again to the edit
        QueueKey(VK_TAB);
        QueueKey(VK_TAB);
        QueueKey(VK_TAB);
    });
    OnDialog([&](HWND hHelp) {
        HWND hEdit = GetDlgItem(hHelp, IDC_HELPTEXT);
        EXPECT_EQ(GetFocus(), hEdit);
        // The reply is packed the same way: 7 * 65536 + 3 = 458755.
        EXPECT_EQ(static_cast<DWORD>(SendMessage(hEdit, EM_GETSEL, 0, 0)), static_cast<DWORD>(MAKELONG(3, 7)));
        PostClick(hHelp, IDCANCEL);
    });
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDCANCEL); });
    Edit(0);
}

TEST_F(ItemDialogs, ClosingTheHelpAndIconEditorsAsksAndTheAnswerDecides) {
    static const FolderDef top = {"Top", {With(Program("Helped", 'H'), &ItemDef::help, "Old")}};
    StartOn(top);
    struct Case {
        WORD wOpen;    // the item dialog's button
        int nAnswer;
        bool fStays;   // Cancel: the editor stays open
        bool fKept;    // Yes: as its Ok
    } const cases[] = {
        {IDC_HELPSCREEN, IDYES, false, true}, {IDC_HELPSCREEN, IDNO, false, false},
        {IDC_HELPSCREEN, IDCANCEL, true, false}, {IDC_EDITICON, IDYES, false, true},
        {IDC_EDITICON, IDNO, false, false}, {IDC_EDITICON, IDCANCEL, true, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that exactly one question per closing can be asserted below.
        boxes.clear();
        const bool fHelp = c.wOpen == IDC_HELPSCREEN;
        OnDialog([&](HWND hDlg) { PostClick(hDlg, c.wOpen); });
        // The steps refer to c and fHelp of this round by reference. That holds because Edit runs
        // them before the round ends.
        OnDialog([&](HWND hEditor) {
            if (fHelp) SetDlgItemText(hEditor, IDC_HELPTEXT, "New");
            else SendDlgItemMessage(hEditor, IDC_ICONGRID, WM_USER + 1, 0, 0);
            Answer(c.nAnswer);
            // Posted, so the question comes up after this step has returned, with its answer
            // already queued.
            PostMessage(hEditor, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        // Only a Cancel leaves the editor waiting. Queued in the other cases, this step would go
        // to the item dialog and cancel it, and the Ok step would be left over.
        if (c.fStays) OnDialog([&](HWND hEditor) { PostClick(hEditor, IDCANCEL); });
        OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
        Edit(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], fHelp ? "Save changes to help screen?" : "Save changes to icon?");
        if (fHelp) EXPECT_EQ(Item(0).text[F_HELP], c.fKept ? "New" : "Old") << c.nAnswer;
        else EXPECT_EQ(OwnIcon(0).empty(), !c.fKept) << c.nAnswer;
        // Back to the state of the start for the next case.
        if (!c.fKept) continue;
        // A kept change would make the next case start from another state. The help text is typed
        // back through its editor; the icon goes by checking "Default".
        if (fHelp) {
            OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_HELPSCREEN); });
            OnDialog([&](HWND hHelp) {
                SetDlgItemText(hHelp, IDC_HELPTEXT, "Old");
                PostClick(hHelp, IDC_HELPOK);
            });
        } else {
            OnDialog([&](HWND hDlg) { PostClick(hDlg, IDC_DEFAULTICON); });
        }
        OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
        Edit(0);
    }
}

// ---- The string space's limit, and memory ------------------------------------------------------

TEST_F(ItemDialogs, TextsMayFillTheStringSpaceTo65535BytesAndNotOneMore) {
    // A folder of much help text, packed once by an edit, so that its string
    // space ends as packing leaves it.
    static const FolderDef top = {
        "Top", {With(Program("Bulk", 'B'), &ItemDef::help, std::string(65400, 'h')), Program("Edited", 'E')}};
    StartOn(top);
    OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
    Edit(1);
    // Read after the edit has packed the folder. The edited item's present texts are part of this
    // size and are not subtracted below, so they still count against the limit.
    const WORD wSize = [] {
        FolderLock dir(hCurDir);
        return dir->wSSSize;
    }();
    // Each text with its zero: the name, the description, no password, and
    // the five empty program fields.
    const int nName = 65535 - wSize - (1 + 1 + 5) - 1;
    // The result must fit the name field, which cuts at 128, or the limit could not be reached by
    // the name alone. The 65400 bytes of help are chosen to bring it into that range, so the two
    // numbers belong together.
    ASSERT_GT(nName, 0);
    ASSERT_LE(nName, 128);
    HWND hKept = 0;
    OnDialog([&](HWND hDlg) {
        hKept = hDlg;
        SetDlgItemText(hDlg, IDC_ITEMNAME, std::string(nName + 1, 'n').c_str());
        PostClick(hDlg, IDOK);
    });
    OnDialog([&](HWND hDlg) {
        EXPECT_EQ(hDlg, hKept) << "one byte too many: the dialog stays";
        EXPECT_EQ(Item(1).Name(), "Edited");
        SetDlgItemText(hDlg, IDC_ITEMNAME, std::string(nName, 'n').c_str());
        PostClick(hDlg, IDOK);
    });
    Edit(1);
    EXPECT_EQ(boxes, (Texts{"Too much text for item.  Edit and try again."}));
    EXPECT_EQ(Item(1).Name(), std::string(nName, 'n'));
    // The neighbour's long text must survive the refused try as well as the edit that filled the
    // space.
    EXPECT_EQ(Item(0).text[F_HELP].size(), 65400u);
}

TEST_F(ItemDialogs, ShortOfMemoryTheDialogEndsAsCancelledAndLeavesNothingBehind) {
    static const FolderDef top = {
        "Top", {WithIcon(With(Program("Coloured", 'C'), &ItemDef::help, "Old"), RGB(255, 0, 0))}};
    StartOn(top);
    const auto globals = editortest::GlobalBlocks;
    const auto icon = OwnIcon(0);
    int failures = 0;
    for (unsigned nth = 1; nth <= 8; ++nth) {
        // Taken anew in each round, just before the edit it is compared with.
        const std::size_t blocks = globals();
        boxes.clear();
        // A new help text and a new name, then Ok; the nth allocation from
        // the opening on fails. The dialogs go as far as they get.
        bool fHelped = false;
        // The failing allocation decides how many dialogs open, so one step queued three times
        // chooses by what it meets. Undisturbed, it opens the help editor, fills it and ends with
        // the rename.
        const editortest::DialogStep driver = [&](HWND hDlg) {
            if (WindowText(hDlg) == "Help Screen Editor") {
                SetDlgItemText(hDlg, IDC_HELPTEXT, "New");
                PostClick(hDlg, IDC_HELPOK);
            } else if (!fHelped) {
                // Set before the help editor opens: if that fails, the item dialog waits again and
                // the next step goes on to the rename instead of trying help once more. The queued
                // copies share the flag by reference.
                fHelped = true;
                PostClick(hDlg, IDC_HELPSCREEN);
            } else {
                SetDlgItemText(hDlg, IDC_ITEMNAME, "Renamed");
                PostClick(hDlg, IDOK);
            }
        };
        for (int i = 0; i < 3; ++i) OnDialog(driver);
        // Selected before the fault is armed, so that allocations made for the selection do not
        // use up the count.
        SetSelection(Range(0, 0));
        qel::mem::FailAllocation(nth);
        // Not through Edit, which would select again with the fault armed and would insist that no
        // step is left.
        Command(IDM_EDITITEM);
        // Cleared before the checks, whose own allocations could otherwise meet the fault.
        qel::mem::ClearFaults();
        // A dialog that failed early leaves steps behind; they must not reach the next round's
        // dialogs or the check in TearDown.
        ClearSteps();
        EXPECT_TRUE(qel::mem::LockedBlocks().empty()) << "allocation " << nth;
        // Holds for both outcomes: neither a cancelled edit nor a completed one may leave more
        // global blocks than there were.
        EXPECT_EQ(globals(), blocks) << "allocation " << nth;
        const ItemSnapshot s = Item(0);
        // The name tells the outcomes apart, since the rename is the last thing typed before Ok.
        if (s.Name() == "Coloured") {
            // The dialog ended as cancelled: the item as it was.
            ++failures;
            ASSERT_FALSE(boxes.empty()) << "allocation " << nth;
            // A search for the last match at or before position 0 finds the text only at the very
            // start, so this tests the beginning and allows words after it.
            EXPECT_EQ(boxes.back().rfind("Insufficient memory.", 0), 0u) << boxes.back();
            EXPECT_EQ(s.text[F_HELP], "Old") << "allocation " << nth;
            EXPECT_EQ(OwnIcon(0), icon) << "allocation " << nth;
            continue;
        }
        // Not reached, or short afterwards (the help editor, the packing):
        // the edit stands as far as it went. Put the item back.
        EXPECT_EQ(s.Name(), "Renamed");
        // Name and help go back through the dialogs, now without a fault, because the next round
        // compares against "Coloured" and "Old".
        OnDialog([&](HWND hDlg) {
            SetDlgItemText(hDlg, IDC_ITEMNAME, "Coloured");
            PostClick(hDlg, IDC_HELPSCREEN);
        });
        OnDialog([&](HWND hHelp) {
            SetDlgItemText(hHelp, IDC_HELPTEXT, "Old");
            PostClick(hHelp, IDC_HELPOK);
        });
        OnDialog([&](HWND hDlg) { PostClick(hDlg, IDOK); });
        Edit(0);
    }
    // At least two of the eight rounds must have ended as cancelled. Otherwise the counted
    // allocations no longer fall inside the dialog, and the loop would pass without testing the
    // shortage.
    EXPECT_GT(failures, 1) << "the allocations of the dialog were not reached";
}

}  // namespace
