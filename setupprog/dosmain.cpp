// SETUP at the DOS prompt: the window system's SETUP, else the text-mode
// installer.
#include "platform/entry/entry.h"
#include "setup/dos/dossetup.h"

int DosMain(int argc, char** argv) { return DosSetupMain(argc, argv); }
