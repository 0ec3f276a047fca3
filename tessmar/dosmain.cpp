// TESSMAR at the DOS prompt: the window system started with the editor.
#include "platform/entry/entry.h"
#include "setup/dos/dossetup.h"

int DosMain(int argc, char** argv) { return RunProgramStarter(argc, argv, "TESSMAR", "Tessmar"); }
