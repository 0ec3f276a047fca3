// Drive A: for a disk that is a directory: SETUP started from a copy of
// the distribution disk installs from there, unless A: is set up already.
#include "platform/dos/cmdline.h"
#include "platform/dos/drives.h"
#include "platform/dos/paths.h"
#include "platform/kernel/module.h"
#include "platform/kernel/strings.h"
#include "setup/files.h"

#include <string>

void UseProgramDirectoryAsDriveA() {
    const auto a = qel::dos::GetDrive('A');
    if (!a || a->assigned) return;
    char szPath[260];
    if (!GetModuleFileName(qel::ThisInstance(), szPath, sizeof szPath)) return;
    std::string disk = szPath;
    const std::size_t slash = disk.find_last_of('\\');
    if (slash == std::string::npos) return;
    disk.resize(slash + 1);
    std::string host;
    WORD wError = 0;
    if (!qel::dos::DosToHostPath(disk + "CORVANE.EXE", host, wError, true)) return;
    host.resize(host.find_last_of('/'));
    qel::dos::SetDrive('A', host.empty() ? "/" : host, true);
}
