// The editor started inside a test process on a 640 x 480 headless screen
// with a virtual clock, on a menu of the test's own in a directory that is
// drive C:. Input goes in as the display would deliver it, queued before it
// is pumped, so that the nested loops of dialogs find theirs waiting;
// message boxes are answered by the test and recorded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/types.h"
#include "tests/corvane/cfg_fixture.h"

namespace editortest {

struct Sel {
    WORD mode;
    WORD anchor;
    WORD current;
    bool operator==(const Sel&) const = default;
};
inline Sel Caret(WORD k) { return {1, 0xEEEE, k}; }
inline Sel Range(WORD a, WORD c) { return {2, a, c}; }
std::string Describe(const Sel& s);
inline std::ostream& operator<<(std::ostream& o, const Sel& s) { return o << Describe(s); }

// A folder of n program items named "Item 0".. with the keys 'A'...
FolderDef Numbered(const std::string& title, int n);
// Makes item i of f a folder item holding sub.
void SetFolder(FolderDef& f, int i, const FolderDef* sub);

// A dialog control's text, and a window's.
std::string DlgText(HWND hDlg, WORD wId);
std::string WindowText(HWND hwnd);

// The global blocks alive, but loaded resources.
std::size_t GlobalBlocks();

// One step of a modal dialog (EditorTest::OnDialog).
using DialogStep = std::function<void(HWND hDlg)>;

class EditorTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Writes the menu as C:\MENU.CFG (none for nullptr) and starts the
    // editor with the command line given; screen height as given.
    void Start(const CfgDef* menu, const std::string& cmdLine = "C:\\MENU.CFG", int cyScreen = 480);
    // Runs once the screen exists and before the editor starts (input for
    // the start-up's own dialogs is queued there).
    std::function<void()> beforeStart;
    // The editor's own item and settings dialogs; otherwise those the test
    // set before Start (none unless it set some).
    bool realDialogs = false;
    const std::string& Dir() const { return dir_; }

    // Takes what is queued and paints.
    void Pump();
    // Input, queued (Queue...) or queued and pumped. Points are in the
    // list's client coordinates.
    void QueueKey(WORD vk, WORD mods = 0);
    void QueueKeyEvent(WORD vk, bool down);  // one press (again: a repeat) or release
    void QueueType(const std::string& text);
    void Key(WORD vk, WORD mods = 0);
    void Press(POINT pt, WORD mods = 0);
    void Move(POINT pt, WORD mods = 0);
    void Release(POINT pt, WORD mods = 0);
    void Click(POINT pt, WORD mods = 0);
    void DoubleClick(POINT pt, WORD mods = 0);
    // The modifiers alone, held or let go (for commands chosen meanwhile).
    void Hold(WORD mods, bool down);

    // Where rows and gaps are: a row's centre, and a point in gap j
    // (between row j-1 and row j).
    POINT Row(int i) const;
    POINT Gap(int j) const;

    Sel Selection() const;
    // Puts the selection in a state through the list's own positioning.
    void SetSelection(const Sel& s);
    // The item names of the folder shown.
    std::vector<std::string> Names() const;
    std::string CaretText() const;  // "none" or the caret's y in the list

    // The list as it shows now equals the list painted afresh: the marks
    // drawn straight on it (highlights, the caret) are what its painting
    // draws for the state.
    void ExpectShowsAsPainted(const char* what);

    // The next message boxes' answers (IDOK when none is queued), and the
    // texts of all shown so far.
    void Answer(int id) { answers_.push_back(id); }
    std::vector<std::string> boxes;

    // Saving answers the save-as question with this name (relative to C:).
    void SaveAsName(const std::string& name);
    // The editor's command, as the menu would send it.
    void Command(WORD wCmd);

    // Steps for the modal dialogs the editor opens: each runs, in the order
    // given, once a dialog waits for input, with that dialog's handle; it
    // may queue input, post commands, or look. A dialog left waiting when
    // no step is left is a failure and gets Cancel.
    void OnDialog(DialogStep step);
    int StepsLeft() const;
    void ClearSteps();
    // A button's click as the button reports it (posted: a dialog it opens
    // runs after the step).
    static void PostClick(HWND hDlg, WORD wId);
    // Mouse input at screen points, queued.
    void QueueMouse(POINT ptScreen, int nButton);  // 1 down, 0 up, -1 a move (button held when down)

    qel::HeadlessBackend* backend = nullptr;

private:
    std::string dir_;
    std::deque<int> answers_;
    bool heldButton_ = false;
};

}  // namespace editortest
