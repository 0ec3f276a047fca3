// A small program for the headless run of the dialogs: a main window with a
// menu and an accelerator, a dialog with every kind of control made from a
// template, and a message box. What the user entered is printed on standard
// output when the dialog is closed with OK, and the box's answer after it.
#include <cstdio>

#include "platform/entry/entry.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog/dialog.h"
#include "platform/user/menu/accel.h"
#include "platform/user/menu/menu.h"
#include "platform/user/msgbox/msgbox.h"
#include "platform/user/user.h"
#include "tests/platform/user/dialogs/every_control.h"

namespace {

using namespace everyctl;

// The menu and the accelerator table share these values, so either way of choosing reaches
// MainProc as the same WM_COMMAND; CMD_EXIT follows on as 101.
enum : WORD { CMD_DETAILS = 100, CMD_EXIT };

const DialogTemplate kDetails{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 10, 154, 150, "Details", kItems,
                              kItemCount};

const MenuItemTemplate kFile[] = {
    {MF_STRING, CMD_DETAILS, "&Details...\tF2"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CMD_EXIT, "E&xit"},
};
// The 3 counts the entries of kFile, separator included, and must change along with that array.
const MenuItemTemplate kBar[] = {{MF_POPUP, 0, "&File", kFile, 3}};
const MenuTemplate kMenu{kBar, 1};
// The F2 in the menu text is only a label; this entry is what makes the key work. FVIRTKEY has
// VK_F2 compared as a virtual key, not as a character.
const AccelEntry kKeys[] = {{FVIRTKEY, VK_F2, CMD_DETAILS}};
const AccelTable kAccel{kKeys, 1};

void Text(HWND hDlg, int id, char* buf, int size) { GetDlgItemText(hDlg, id, buf, size); }

// Control characters of the multi-line text shown as \r and \n.
void PrintQuoted(const char* label, const char* s) {
    std::printf("%s=\"", label);
    // Escaping the line ends keeps each value on one output line: a, CR, LF, b comes out as a\r\nb
    // between the quotes.
    for (; *s; ++s) {
        if (*s == '\r') std::printf("\\r");
        else if (*s == '\n') std::printf("\\n");
        else std::putchar(*s);
    }
    std::printf("\"\n");
}

// Every WM_COMMAND counts as handled, also notifications from the controls; only OK and Cancel
// close the dialog.
BOOL DetailsProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        everyctl::Init(hDlg, ID_LIST, ID_LEVEL, ID_SMALL, ID_LARGE);
        return TRUE;
    case WM_HSCROLL:
        everyctl::Scroll(hDlg, wParam, lParam, ID_LEVELTEXT);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            char buf[256];
            // One buffer serves all the texts, so each must be printed before the next is fetched.
            Text(hDlg, ID_NAME, buf, sizeof buf);
            PrintQuoted("name", buf);
            Text(hDlg, ID_PASSWORD, buf, sizeof buf);
            PrintQuoted("password", buf);
            std::printf("bold=%d small=%d large=%d\n", IsDlgButtonChecked(hDlg, ID_BOLD),
                        IsDlgButtonChecked(hDlg, ID_SMALL), IsDlgButtonChecked(hDlg, ID_LARGE));
            LONG i = SendDlgItemMessage(hDlg, ID_LIST, LB_GETCURSEL, 0, 0);
            // With nothing selected the index is negative and LB_GETTEXT is skipped; without this
            // the password still in the buffer would be printed as the item.
            buf[0] = 0;
            if (i >= 0) SendDlgItemMessage(hDlg, ID_LIST, LB_GETTEXT, static_cast<WORD>(i), FarPtr(buf));
            PrintQuoted("item", buf);
            Text(hDlg, ID_NOTES, buf, sizeof buf);
            PrintQuoted("notes", buf);
            BOOL ok = FALSE;
            // Reads back the text control that was handed to Scroll; a text that is no number
            // gives level=0.
            std::printf("level=%d\n", GetDlgItemInt(hDlg, ID_LEVELTEXT, &ok, FALSE));
            // Output to a pipe is buffered, so without the flush a reader would not see these
            // lines while the program runs on.
            std::fflush(stdout);
            EndDialog(hDlg, 1);
        } else if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LONG MainProc(HWND h, WORD msg, WORD wp, LONG lp) {
    switch (msg) {
    case WM_COMMAND:
        if (wp == CMD_DETAILS) {
            // Returns only after EndDialog, with the value given there: OK prints dialog=1, Cancel
            // dialog=0. The question follows in both cases.
            int r = DialogBoxIndirect(static_cast<HINSTANCE>(GetWindowWord(h, GWW_HINSTANCE)), &kDetails, h,
                                      DetailsProc);
            std::printf("dialog=%d\n", r);
            int a = MessageBox(h, "Keep these details?", "Dialog Demo", MB_YESNO | MB_ICONQUESTION);
            std::printf("answer=%s\n", a == IDYES ? "yes" : a == IDNO ? "no" : "?");
            std::fflush(stdout);
        } else if (wp == CMD_EXIT) {
            DestroyWindow(h);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

const qel::ProgramUsage kProgramUsage{"qel_dialog_app",
                                      "a dialog of every control kind for the headless backend's tests.", "", "Takes no arguments."};

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // The added 1 keeps a colour index of 0 distinct from having no brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "DialogDemo";
    if (!RegisterClass(&wc)) return 1;
    HWND main = CreateWindow("DialogDemo", "Dialog Demo", WS_OVERLAPPEDWINDOW, 10, 10, 480, 400, 0,
                             LoadMenuIndirect(&kMenu), hInstance, nullptr);
    if (!main) return 1;
    ShowWindow(main, nCmdShow);
    UpdateWindow(main);
    HACCEL accel = LoadAcceleratorsIndirect(&kAccel);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        // A translated key has already been sent to the window as WM_COMMAND, so it must not be
        // dispatched a second time.
        if (TranslateAccelerator(main, accel, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // WM_QUIT carries the value from PostQuitMessage, here 0; a failed start returns 1 instead.
    return m.wParam;
}
