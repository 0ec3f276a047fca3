// Message boxes: a small modal dialog with an icon, a text that wraps, and
// one to three buttons. Without a display (console mode) the box's caption
// and text go to standard error and the default button is the answer.
#pragma once

#include <functional>

#include "platform/types.h"
#include "platform/user/message.h"  // MessageBeep

// Button sets.
constexpr WORD MB_OK = 0x0000;
constexpr WORD MB_OKCANCEL = 0x0001;
constexpr WORD MB_ABORTRETRYIGNORE = 0x0002;
constexpr WORD MB_YESNOCANCEL = 0x0003;
constexpr WORD MB_YESNO = 0x0004;
constexpr WORD MB_RETRYCANCEL = 0x0005;
// Icons.
constexpr WORD MB_ICONHAND = 0x0010;
constexpr WORD MB_ICONSTOP = MB_ICONHAND;
constexpr WORD MB_ICONQUESTION = 0x0020;
constexpr WORD MB_ICONEXCLAMATION = 0x0030;
constexpr WORD MB_ICONASTERISK = 0x0040;
constexpr WORD MB_ICONINFORMATION = MB_ICONASTERISK;
// Default button (the first when none is given).
constexpr WORD MB_DEFBUTTON1 = 0x0000;
constexpr WORD MB_DEFBUTTON2 = 0x0100;
constexpr WORD MB_DEFBUTTON3 = 0x0200;
// Modality.
constexpr WORD MB_APPLMODAL = 0x0000;
constexpr WORD MB_SYSTEMMODAL = 0x1000;
constexpr WORD MB_TASKMODAL = 0x2000;
constexpr WORD MB_NOFOCUS = 0x8000;

constexpr WORD MB_TYPEMASK = 0x000F;
constexpr WORD MB_ICONMASK = 0x00F0;
constexpr WORD MB_DEFMASK = 0x0F00;
constexpr WORD MB_MODEMASK = 0x3000;
constexpr WORD MB_MISCMASK = 0xC000;

// Answers (also the ids of the buttons in dialogs).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// hwndOwner 0: no owner (centred on the screen). lpCaption nullptr: "Error".
// Answers the id of the button chosen, 0 when the box could not be made.
int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, WORD wType);

namespace qel {

// Tests replace every message box with a function that records it and answers
// it; an empty function puts the ordinary boxes back.
using MessageBoxHook = std::function<int(HWND hwndOwner, const char* text, const char* caption, WORD type)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The answer a box of this type gives when nobody can press a button: the
// default button's id.
int DefaultMessageBoxAnswer(WORD wType);

// Internal seam: the windowed box, installed by RegisterStandardControls.
// Without it, and in console mode (platform/console), a box writes to
// standard error instead.
using WindowedMessageBoxFn = int (*)(HWND hwndOwner, const char* text, const char* caption, WORD type);
void SetWindowedMessageBox(WindowedMessageBoxFn fn);

}  // namespace qel
