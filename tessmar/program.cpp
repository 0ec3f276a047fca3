// The editor's tables: what it tells the frame and the item list.
#include "tessmar/program.h"

#include "about/about.h"
#include "editor/editor.h"
#include "launch/launch.h"
#include "resources/editor/editor_resources.h"

namespace {

void RegisterTessmarResources(HINSTANCE hInstance) {
    RegisterEditorResources(hInstance);
    RegisterAboutResources(hInstance, kAboutTessmar);
}

// System-menu command 301: dialog 10.
void EditorAboutBox(HWND hwnd) { AboutBox(hInst, hwnd, kAboutTessmar); }

}  // namespace

// No class cursor: the main window and the list set their own.
const FrameProgram kEditorFrame = {
    .fEditor = TRUE,
    .szProduct = "Tessmar",
    .szMainClass = "Tessmar:Main",
    .szListClass = "Tessmar:Child",
    .szMenu = kTessmarMenu,
    .fClassCursor = FALSE,
    .lpfnList = MYCHILDWNDPROC,
    .RegisterResources = RegisterTessmarResources,
    .hooks = {.Command = MyMenuCommand,
              .InitMenu = InitTMMenu,
              .AboutBox = EditorAboutBox,
              .FolderShown = EditTitleFolderShown,
              .Close = EditorClose,
              .QueryEndSession = EditorQueryEndSession,
              .MouseMove = EditorMouseMove},
};

// The list is an editing surface: clicks and keys move the selection;
// Enter and double clicks edit, open or start the selected item; the
// chosen row is not shown inverted and items ask no passwords.
const ItemListBehaviour kEditorList = {
    .KeyDown = EditKeyDown,
    .Enter = EditEnter,
    .ButtonDown = EditButtonDown,
    .DoubleClick = EditDoubleClick,
    .SetPosition = SetListPosition,
    .Message = EditListMessage,
    .BeforePaint = EditBeforePaint,
    .PaintState = EditPaintState,
    .fShowChoice = FALSE,
    .fItemPasswords = FALSE,
    .RunProgram = RunItem,
    .FolderShown = EditFolderShown,
    .GoUp = GoBackFolder,
};
