// The text console: how a program runs without a display.
//
// Console mode is for command-line tools: no display is opened, and a
// message box writes its caption and text to standard error and answers
// with its default button.
//
// The DOS console is the screen and keyboard of a program's DOS face
// (bios.h): the terminal (terminal.h), or under a script the headless
// console (headless.h).
#pragma once

#include <memory>
#include <string>

namespace qel::console {

class ConsoleDevice;
class TextScreen;

// Puts the process in console mode, before anything asks for a message box.
void EnterConsoleMode();
// Back to windowed message boxes (tests that entered console mode).
void LeaveConsoleMode();
bool InConsoleMode();

// Opens the DOS console: the headless console playing the script at
// scriptPath, or with nullptr the terminal of standard input and output.
// False (why in *error) when the script cannot be read. The console is
// closed at the program's end (exit handlers), or by CloseDosConsole.
bool OpenDosConsole(const char* scriptPath, std::string* error);
// The same with a device of the caller's (tests).
void OpenDosConsole(std::unique_ptr<ConsoleDevice> device);
// The terminal as it was, the script's last lines; the screen starts
// blank again at the next opening.
void CloseDosConsole();
// The screen of the DOS console (a blank one when none is open).
const TextScreen& DosScreen();

}  // namespace qel::console
