// The editor's tables: what it tells the frame and the item list.
#include "tessmar/program.h"

#include "editor/editor.h"
#include "launch/launch.h"
#include "resources/editor/editor_resources.h"

// No class cursor: the main window and the list set their own. The About
// box (system-menu command 301) comes with the About box's subsystem.
const FrameProgram kEditorFrame = {
    .fEditor = TRUE,
    .szProduct = "Tessmar",
    .szMainClass = "Tessmar:Main",
    .szListClass = "Tessmar:Child",
    .szMenu = kTessmarMenu,
    .fClassCursor = FALSE,
    .lpfnList = MYCHILDWNDPROC,
    .RegisterResources = RegisterEditorResources,
    .hooks = {.Command = MyMenuCommand,
              .InitMenu = InitTMMenu,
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
