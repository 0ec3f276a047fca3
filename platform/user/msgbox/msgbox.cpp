// MessageBox dispatch: the test hook, the console path and the windowed box.
#include "platform/user/msgbox/msgbox.h"

#include <cstdio>
#include <string>

#include "platform/console/console.h"

namespace qel {
namespace {

// A local static is built on first use, so the hook can be set even while other files' globals are
// being initialised.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// While this is null, boxes go to standard error.
WindowedMessageBoxFn g_windowed = nullptr;

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetWindowedMessageBox(WindowedMessageBoxFn fn) { g_windowed = fn; }

// A 0 in the table marks a button the set lacks. For 0x0101 the set is 1 and the default 1, giving
// IDCANCEL; 0x0201 points at an empty slot and falls back to IDOK.
int DefaultMessageBoxAnswer(WORD wType) {
    static const int kButtons[][3] = {
        {IDOK, 0, 0},                   // MB_OK
        {IDOK, IDCANCEL, 0},            // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, 0},               // MB_YESNO
        {IDRETRY, IDCANCEL, 0},         // MB_RETRYCANCEL
    };
    int set = wType & MB_TYPEMASK;
    // The mask lets through 6 to 15, which have no row in the table.
    if (set > MB_RETRYCANCEL) set = MB_OK;
    int def = (wType & MB_DEFMASK) >> 8;
    if (def > 2 || kButtons[set][def] == 0) def = 0;
    return kButtons[set][def];
}

}  // namespace qel

int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, WORD wType) {
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    // The hook comes first, so it also catches boxes in console mode.
    if (auto& hook = qel::Hook()) return hook(hwndOwner, text, caption, wType);
    if (!qel::console::InConsoleMode() && qel::g_windowed)
        return qel::g_windowed(hwndOwner, text, caption, wType);
    std::string line = std::string(caption) + ": " + text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return qel::DefaultMessageBoxAnswer(wType);
}
