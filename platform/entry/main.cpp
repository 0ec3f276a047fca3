// main(): backend, display, standard controls, DOS hooks, then WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backends/headless/headless.h"
#include "platform/backends/x11/x11_backend.h"
#include "platform/console/console.h"
#include "platform/dos/cmdline.h"
#include "platform/dos/drives.h"
#include "platform/entry/entry.h"
#include "platform/entry/executive.h"
#include "platform/gdi/dc_internal.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/module.h"
#include "platform/user/controls/register.h"
#include "platform/user/user.h"
#include "platform/user/wm_internal.h"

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

// What opening a backend takes from the environment.
struct BackendSettings {
    const std::string& prog;
    int width, height;   // QEL_SCREEN
    bool trueColor;      // QEL_TRUECOLOR
    const char* script;  // QEL_SCRIPT; nullptr: none
    bool dosFaceInstead;  // no display: the DOS face rather than a complaint
};

// An opened backend, with the display id that tells copies of a program on
// one display from copies on another. Without a backend `status` is the exit
// status; the reason has been told on standard error.
struct OpenedBackend {
    std::unique_ptr<qel::Backend> backend;
    std::string displayId;
    int status = 1;
    bool dosFace = false;  // none opened: the program's DOS face runs
};

OpenedBackend OpenHeadless(const BackendSettings& s) {
    OpenedBackend o;
    auto h = std::make_unique<qel::HeadlessBackend>(s.width, s.height, s.trueColor);
    if (s.script) {
        std::string err;
        if (!h->LoadScript(s.script, &err)) {
            std::fprintf(stderr, "%s: %s\n", s.prog.c_str(), err.c_str());
            o.status = 3;
            return o;
        }
    }
    // Each headless run is a display of its own.
    o.displayId = "headless:" + std::to_string(getpid());
    o.backend = std::move(h);
    return o;
}

OpenedBackend OpenX11(const BackendSettings& s) {
    OpenedBackend o;
    if (s.script) {
        std::fprintf(stderr, "%s: QEL_SCRIPT runs on the headless backend only\n", s.prog.c_str());
        return o;
    }
    o.backend = qel::CreateX11Backend();
    if (!o.backend && s.dosFaceInstead) {
        o.dosFace = true;
        return o;
    }
    if (!o.backend) {
        std::fprintf(stderr, "%s: cannot open a display; set QEL_BACKEND=headless to run without one\n",
                     s.prog.c_str());
        return o;
    }
    const char* d = std::getenv("DISPLAY");
    o.displayId = d ? d : "";
    return o;
}

// QEL_BACKEND's values. A shared display has other programs on it (the
// MS-DOS Executive among them); a headless one is the process's own.
struct BackendChoice {
    const char* name;
    OpenedBackend (*open)(const BackendSettings&);
    bool shared;
};
constexpr BackendChoice kBackends[] = {
    {"headless", OpenHeadless, false},
    {"x11", OpenX11, true},
};
// Without QEL_BACKEND: the user's display, or headless under a script.
constexpr const char* kDefaultBackend = "x11";
constexpr const char* kScriptBackend = "headless";
// QEL_BACKEND's name for the DOS face, which opens no display.
constexpr const char* kDosFace = "dos";

const BackendChoice* FindBackend(const std::string& name) {
    for (const BackendChoice& c : kBackends)
        if (name == c.name) return &c;
    return nullptr;
}

std::string BackendNames() {
    std::string names;
    for (const BackendChoice& c : kBackends) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names + " or " + kDosFace;
}

// The show command the program that started this one passed down
// (QEL_CMDSHOW, 0..9), else SW_SHOWNORMAL. It is not handed on further.
int CmdShowFromEnvironment(const std::string& prog) {
    int show = SW_SHOWNORMAL;
    if (const char* s = std::getenv("QEL_CMDSHOW"); s && *s) {
        char* end = nullptr;
        long v = std::strtol(s, &end, 10);
        if (*end || v < 0 || v > 9)
            std::fprintf(stderr, "%s: QEL_CMDSHOW must be a show command from 0 to 9; showing normally\n",
                         prog.c_str());
        else
            show = static_cast<int>(v);
    }
    unsetenv("QEL_CMDSHOW");
    return show;
}

// The DOS face: the DOS console (headless under a script, else the
// terminal), then the program's DosMain with a DOS program's arguments.
int RunDosFace(int argc, char** argv, const std::string& prog, const char* script) {
    std::string error;
    if (!qel::console::OpenDosConsole(script, &error)) {
        std::fprintf(stderr, "%s: %s\n", prog.c_str(), error.c_str());
        return 3;
    }
    std::vector<std::string> words;
    char szSelf[260];
    words.emplace_back(GetModuleFileName(qel::ThisInstance(), szSelf, sizeof szSelf) ? szSelf : prog.c_str());
    for (std::string& w : DosArguments(argc, argv)) words.push_back(std::move(w));
    std::vector<char*> dosArgv;
    for (std::string& w : words) dosArgv.push_back(w.data());
    dosArgv.push_back(nullptr);
    unsetenv("QEL_CMDSHOW");
    const int status = DosMain(static_cast<int>(words.size()), dosArgv.data());
    qel::console::CloseDosConsole();
    std::fflush(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (qel::AnswerUsageOption(argc, argv, kProgramUsage)) return 0;
    std::string prog = BaseName(argc > 0 ? argv[0] : nullptr);
    const char* backendName = std::getenv("QEL_BACKEND");
    const char* script = std::getenv("QEL_SCRIPT");
    if (script && !*script) script = nullptr;
    std::string name = backendName ? backendName : "";
    if (name.empty()) name = script ? kScriptBackend : kDefaultBackend;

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

    if (name == kDosFace) return RunDosFace(argc, argv, prog, script);
    // Started at the DOS prompt: no display, a terminal, nothing asked for.
    const bool dosFaceInstead = (!backendName || !*backendName) && !script && isatty(0) && isatty(1);
    const BackendChoice* choice = FindBackend(name);
    if (!choice) {
        std::fprintf(stderr, "%s: unknown QEL_BACKEND \"%s\" (%s)\n", prog.c_str(), name.c_str(),
                     BackendNames().c_str());
        return 1;
    }
    OpenedBackend opened = choice->open(BackendSettings{prog, width, height, trueColor, script, dosFaceInstead});
    if (opened.dosFace) return RunDosFace(argc, argv, prog, nullptr);
    if (!opened.backend) return opened.status;
    qel::Backend& backend = *opened.backend;
    qel::gdi::SetDisplay(backend.ScreenWidth(), backend.ScreenHeight(), backend.TrueColor());
    if (script) qel::gdi::SetBlitCost(static_cast<std::uint32_t>(blitCost));
    qel::SetCurrentBackend(std::move(opened.backend));

    // The display places a started program, beside the active window when asked.
    qel::dos::SetProgramStartedHook([](int pid, WORD show) {
        qel::Backend* b = qel::CurrentBackend();
        if (!b) return;
        qel::BackendWindow beside = 0;
        if (qel::user::Window* w = qel::user::Find(GetActiveWindow())) beside = w->bw;
        b->ProgramStarted(pid, show, beside);
    });
    qel::RegisterStandardControls();

    HINSTANCE prev = qel::DetectPrevInstance(prog.c_str(), opened.displayId);
    if (choice->shared && !prev) StartExecutiveIfNone(prog, opened.displayId, *qel::CurrentBackend());
    std::string cmdLine = DosCommandLine(argc, argv);
    cmdLine.push_back('\0');
    const int nCmdShow = CmdShowFromEnvironment(prog);
    int status = WinMain(qel::ThisInstance(), prev, cmdLine.data(), nCmdShow);
#ifndef NDEBUG
    qel::mem::ReportLeaksAtExit();
#endif
    std::fflush(nullptr);
    return status;
}
