// The text console: how a program runs without a display. Console mode is for
// command-line tools: no display is opened, and a message box writes its
// caption and text to standard error and answers with its default button.
#pragma once

namespace qel::console {

// Puts the process in console mode, before anything asks for a message box.
void EnterConsoleMode();
// Back to windowed message boxes (tests that entered console mode).
void LeaveConsoleMode();
bool InConsoleMode();

}  // namespace qel::console
