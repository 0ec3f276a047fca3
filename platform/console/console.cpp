/*
 * Holds one process-wide flag, off at start, that tells whether console mode is on.
 */
#include "platform/console/console.h"

namespace qel::console {
namespace {
bool g_consoleMode = false;
}  // namespace

void EnterConsoleMode() { g_consoleMode = true; }
void LeaveConsoleMode() { g_consoleMode = false; }
bool InConsoleMode() { return g_consoleMode; }

}  // namespace qel::console
