// main(): backend, display, standard controls, DOS hooks, then WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/backends/headless/headless.h"
#include "platform/entry/entry.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"
#ifdef QEL_HAVE_X11
#include "platform/backends/x11/x11_backend.h"
#endif
#ifdef QEL_HAVE_DOS
#include "platform/dos/cmdline.h"
#include "platform/dos/drives.h"
#endif
#ifdef QEL_HAVE_CONTROLS
#include "platform/user/controls/register.h"
#endif

namespace {

std::string BaseName(const char* path) {
    std::string p = path ? path : "program";
    std::size_t slash = p.find_last_of('/');
    if (slash != std::string::npos) p = p.substr(slash + 1);
    return p;
}

bool ParseScreen(const char* s, int& w, int& h) {
    if (!s || !*s) return true;
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(s, "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X') || a < 64 || b < 64 ||
        a > 4096 || b > 4096)
        return false;
    w = a;
    h = b;
    return true;
}

#ifndef QEL_HAVE_DOS
std::string JoinArgs(int argc, char** argv) {
    std::string s;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) s += ' ';
        s += argv[i];
    }
    return s;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string prog = BaseName(argc > 0 ? argv[0] : nullptr);
    const char* backendName = std::getenv("QEL_BACKEND");
    const char* script = std::getenv("QEL_SCRIPT");
    if (script && !*script) script = nullptr;
    std::string name = backendName ? backendName : "";
    if (name.empty() && script) name = "headless";

    int width = 640, height = 480;
    if (!ParseScreen(std::getenv("QEL_SCREEN"), width, height)) {
        std::fprintf(stderr, "%s: QEL_SCREEN must be WIDTHxHEIGHT, for example 640x480\n", prog.c_str());
        return 1;
    }
    const char* tc = std::getenv("QEL_TRUECOLOR");
    bool trueColor = tc && *tc && std::strcmp(tc, "0") != 0;
    // Under a script each block transfer takes this many microseconds of the
    // virtual clock, so that drawing loops timed by the clock come to an end.
    unsigned long blitCost = 100;
    if (const char* c = std::getenv("QEL_BLTCOST"); c && *c) {
        char* end = nullptr;
        blitCost = std::strtoul(c, &end, 10);
        if (*end || blitCost > 1000000) {
            std::fprintf(stderr, "%s: QEL_BLTCOST must be a number of microseconds up to 1000000\n", prog.c_str());
            return 1;
        }
    }

    std::unique_ptr<qel::Backend> backend;
    std::string displayId;
    if (name == "headless") {
        auto h = std::make_unique<qel::HeadlessBackend>(width, height, trueColor);
        if (script) {
            std::string err;
            if (!h->LoadScript(script, &err)) {
                std::fprintf(stderr, "%s: %s\n", prog.c_str(), err.c_str());
                return 3;
            }
        }
        displayId = "headless:" + std::to_string(getpid());
        backend = std::move(h);
    } else if (name.empty() || name == "x11") {
        if (script) {
            std::fprintf(stderr, "%s: QEL_SCRIPT runs on the headless backend only\n", prog.c_str());
            return 1;
        }
#ifdef QEL_HAVE_X11
        backend = qel::CreateX11Backend();
        const char* d = std::getenv("DISPLAY");
        displayId = d ? d : "";
#endif
        if (!backend) {
            std::fprintf(stderr, "%s: cannot open a display; set QEL_BACKEND=headless to run without one\n",
                         prog.c_str());
            return 1;
        }
    } else {
        std::fprintf(stderr, "%s: unknown QEL_BACKEND \"%s\" (headless or x11)\n", prog.c_str(), name.c_str());
        return 1;
    }
    qel::gdi::SetDisplay(backend->ScreenWidth(), backend->ScreenHeight(), backend->TrueColor());
    if (script) qel::gdi::SetBlitCost(static_cast<std::uint32_t>(blitCost));
    qel::SetCurrentBackend(std::move(backend));

#ifdef QEL_HAVE_DOS
    qel::dos::SetProgramStartedHook([](int pid, WORD show) {
        qel::Backend* b = qel::CurrentBackend();
        if (!b) return;
        qel::BackendWindow beside = 0;
        if (qel::user::Window* w = qel::user::Find(GetActiveWindow())) beside = w->bw;
        b->ProgramStarted(pid, show, beside);
    });
    std::string cmdLine = DosCommandLine(argc, argv);
#else
    std::string cmdLine = JoinArgs(argc, argv);
#endif
#ifdef QEL_HAVE_CONTROLS
    qel::RegisterStandardControls();
#endif
    // (Without the controls module no standard control classes exist.)

    HINSTANCE prev = qel::DetectPrevInstance(prog.c_str(), displayId);
    std::string buf = cmdLine;
    buf.push_back('\0');
    int status = WinMain(qel::ThisInstance(), prev, buf.data(), SW_SHOWNORMAL);
#ifndef NDEBUG
    qel::mem::ReportLeaksAtExit();
#endif
    std::fflush(nullptr);
    return status;
}
