// The BIOS and DOS console functions over the open console device.
#include "platform/console/bios.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/console.h"
#include "platform/console/device.h"
#include "platform/console/headless.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "platform/dos/drives.h"

namespace qel::console {
namespace {

// The device and the screen it shows belong together: the functions below change the screen, then
// hand it to the device. A null device means that no console is open.
struct DosConsole {
    std::unique_ptr<ConsoleDevice> device;
    TextScreen screen;
};
DosConsole& Current() {
    static DosConsole c;
    return c;
}

void CloseAtExit() { CloseDosConsole(); }

// Opens the terminal on standard input and output when no console is open, also after a close.
// Opening replaces the screen, so callers fetch the device before they touch Current().screen.
ConsoleDevice& Device() {
    DosConsole& c = Current();
    if (!c.device) OpenDosConsole(OpenTerminalConsole(0, 1));
    return *c.device;
}

}  // namespace

void OpenDosConsole(std::unique_ptr<ConsoleDevice> device) {
    CloseDosConsole();
    static bool registered = false;
    if (!registered) {
        // CloseDosConsole above has already built the static in Current(), so this handler runs
        // before that static is destroyed.
        std::atexit(CloseAtExit);
        registered = true;
    }
    DosConsole& c = Current();
    c.device = std::move(device);
    c.screen = TextScreen();
    // A program on the same terminal has it to itself meanwhile.
    dos::SetForegroundHook([](bool runs) {
        DosConsole& cur = Current();
        if (cur.device) cur.device->ChildRuns(runs, cur.screen);
    });
}

bool OpenDosConsole(const char* scriptPath, std::string* error) {
    if (!scriptPath) {
        OpenDosConsole(OpenTerminalConsole(0, 1));
        return true;
    }
    auto h = std::make_unique<HeadlessConsole>();
    // Loaded before anything is closed: a script that fails to load leaves an open console as it
    // was.
    if (!h->LoadFile(scriptPath, error)) return false;
    OpenDosConsole(std::move(h));
    return true;
}

void CloseDosConsole() {
    DosConsole& c = Current();
    if (!c.device) return;
    // Buffered stdio text goes out while the device is still open.
    std::fflush(nullptr);
    // Moving the device out marks the console closed at once, so a further call, such as the one
    // at exit, returns at the check above.
    std::unique_ptr<ConsoleDevice> device = std::move(c.device);
    device->Close(c.screen);
    dos::SetForegroundHook(nullptr);
    std::fflush(nullptr);
}

const TextScreen& DosScreen() { return Current().screen; }

}  // namespace qel::console

using qel::console::Current;
using qel::console::Device;

void BiosScrollUp(BYTE bLines, BYTE bAttr, BYTE bTop, BYTE bLeft, BYTE bBottom, BYTE bRight) {
    qel::console::ConsoleDevice& d = Device();
    Current().screen.ScrollUp(bLines, bAttr, bTop, bLeft, bBottom, bRight);
    d.VideoChanged(Current().screen);
}

void BiosSetCursor(BYTE bRow, BYTE bCol) {
    qel::console::ConsoleDevice& d = Device();
    Current().screen.SetCursor(bRow, bCol);
    d.VideoChanged(Current().screen);
}

void BiosGetCursor(BYTE* lpbRow, BYTE* lpbCol) {
    Device();
    const qel::console::TextScreen& s = Current().screen;
    if (lpbRow) *lpbRow = static_cast<BYTE>(s.CursorRow());
    if (lpbCol) *lpbCol = static_cast<BYTE>(s.CursorCol());
}

WORD BiosReadKey() {
    qel::console::ConsoleDevice& d = Device();
    if (auto key = d.ReadKey(Current().screen)) return *key;
    // No key can come: the program ends, as a user who left it would end it.
    const int status = d.EndOfKeysStatus();
    if (status == 1) std::fputs("the keyboard has no more keys (end of input); the program ends\n", stderr);
    // exit runs CloseAtExit, so the device is closed on this path too.
    std::exit(status);
}

void SpeakerBeep() { Device().Beep(); }

void DosWriteString(LPCSTR lpsz) {
    if (!lpsz) return;
    qel::console::ConsoleDevice& d = Device();
    qel::console::TextScreen& s = Current().screen;
    bool bell = false;
    for (LPCSTR p = lpsz; *p; ++p) {
        const auto c = static_cast<BYTE>(*p);
        // "A\nB" reaches the screen as A, 0Dh, 0Ah, B, while the device gets the string unchanged
        // below.
        if (c == '\n') s.Put('\r');
        // Put comes first in effect whatever bell holds, as |= does not short-circuit; several
        // bells in one string give one beep.
        bell |= s.Put(c);
    }
    d.Written(s, lpsz);
    if (bell) d.Beep();
}
