// Diagnostics for the person running a program: one line on standard error
// for what the screen does not show (a program that did not start, a menu
// file that would not open), so that nothing fails without a word.
#pragma once

namespace qel::diag {

// Writes "<program>: " and the formatted text as one line to standard error.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qel::diag
