// What a launch tells on standard error where the screen says nothing (a
// program that does not start) or says only the directory's DOS name: the
// item or command, the DOS name, the host path tried and why.
#include "launch/launch_internal.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/kernel/diag.h"

#include <string>

namespace {

void ReportExecFailure(const std::string& what, LPCSTR lpProgram) {
    const qel::dos::ExecFailure& f = qel::dos::LastExecFailure();
    const std::string host = f.host.empty() ? "" : " (" + f.host + ")";
    qel::diag::Line("%s did not start: program %s%s: %s", what.c_str(),
                    lpProgram && *lpProgram ? lpProgram : "(none)", host.c_str(),
                    f.reason.empty() ? qel::dos::ErrorText(f.error) : f.reason.c_str());
}

}  // namespace

void ReportNotStarted(LPCSTR lpItem, LPCSTR lpProgram) {
    ReportExecFailure(std::string("item \"") + (lpItem ? lpItem : "") + "\"", lpProgram);
}

void ReportCommandNotStarted(LPCSTR lpCommand, LPCSTR lpProgram) {
    ReportExecFailure(std::string("a command of ") + (lpCommand ? lpCommand : ""), lpProgram);
}

void ReportMissingDirectory(LPCSTR lpItem, LPCSTR lpDirectory, WORD wError) {
    std::string host;
    WORD wIgnored = 0;
    qel::dos::DosToHostPath(lpDirectory ? lpDirectory : "", host, wIgnored);
    if (!host.empty()) host = " (" + host + ")";
    qel::diag::Line("item \"%s\" did not start: directory %s%s: %s", lpItem ? lpItem : "",
                    lpDirectory ? lpDirectory : "", host.c_str(), qel::dos::ErrorText(wError));
}
