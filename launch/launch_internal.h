// What the launch's own files share.
#pragma once

#include "platform/types.h"

// The main window's caption, or the product word while there is none.
void MainCaption(LPSTR lpOut, int cbOut);
// String wString formatted with lpArg in a message box owned by the focus
// window, with the main window's caption.
void LaunchMessage(WORD wString, LPCSTR lpArg, WORD wStyle);
// The same with the caption lpCaption.
void LaunchMessageCaptioned(WORD wString, LPCSTR lpArg, WORD wStyle, LPCSTR lpCaption);
// An internal error: a failed lock of a block that must exist.
void LaunchLockError(LPCSTR lpText);
// RunProgram's work: answers the DOS error of the start (0 when it
// started), for the caller that tells why on standard error.
WORD StartProgram(LPCSTR lpProgram, LPCSTR lpTail, WORD wShow);
// The lines on standard error for an item that did not start and for an
// item's directory that is not there.
void ReportNotStarted(LPCSTR lpItem, LPCSTR lpProgram);
void ReportMissingDirectory(LPCSTR lpItem, LPCSTR lpDirectory, WORD wError);
// The line for a typed command (Run... or Load..., lpCommand) whose
// program was found but did not start.
void ReportCommandNotStarted(LPCSTR lpCommand, LPCSTR lpProgram);
