// The shell's tables: what it tells the frame and the item list.
#include "corvane/program.h"
#include "about/about.h"
#include "launch/launch.h"
#include "resources/corvane/corvane_resources.h"

namespace {

void RegisterShellResources(HINSTANCE hInstance) {
    RegisterCorvaneResources(hInstance);
    RegisterAboutResources(hInstance, kAboutCorvane);
}

void ShellAboutBox(HWND hwnd) { AboutBox(hInst, hwnd, kAboutCorvane); }

}  // namespace

const FrameProgram kShellFrame = {
    .fEditor = FALSE,
    .szProduct = "Corvane",
    .szMainClass = "Corvane:Main",
    .szListClass = "Corvane:Child",
    .szMenu = kCorvaneMenu,
    .fClassCursor = TRUE,
    .lpfnList = MYCHILDWNDPROC,
    .RegisterResources = RegisterShellResources,
    .hooks = {.Command = ShellCommand,
              .InitMenu = FindExecutive,
              .AboutBox = ShellAboutBox,
              .OpenedFromIcon = CensusOnOpen,
              .CensusTimer = AutoZoom},
};

// Clicks and selection keys choose; the chosen row shows inverted; items
// ask their passwords; program items start.
const ItemListBehaviour kShellList = {
    .KeyDown = ListKeyDown,
    .ButtonDown = ChooseItemAt,
    .PaintState = PaintChosenItem,
    .fShowChoice = TRUE,
    .fItemPasswords = TRUE,
    .RunProgram = RunItem,
    .GoUp = GoBackFolder,
};
