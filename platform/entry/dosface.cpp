// The DOS face of a program that has none of its own (the MS-DOS
// Executive, test programs): it says so and ends. A program's own DosMain
// takes its place at link time, since this file is only taken from the
// library when nothing else defines DosMain.
#include "platform/console/bios.h"
#include "platform/entry/entry.h"
#include "platform/kernel/strings.h"

int DosMain(int, char**) {
    char szText[200];
    wsprintf(szText, "\n%s runs under the window system only.\n", static_cast<LPCSTR>(kProgramUsage.name));
    DosWriteString(szText);
    return 1;
}
