// Another program of the platform for the message tests: one window titled
// by its first argument, which answers and sends as the tests ask, and says
// what it was asked in $PEER_OUT. "refuse" as the second argument: it does
// not let the session end.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/entry/entry.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/peer.h"

namespace {

bool g_refuse = false;

void Log(const std::string& line) {
    if (const char* path = std::getenv("PEER_OUT")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
}

LONG PeerProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
    case WM_COMMAND:
        Log("command " + std::to_string(wParam));
        switch (wParam) {
        case PEER_DOUBLE: return lParam * 2;
        case PEER_HANG:
            for (;;) pause();  // reads nothing: hung
        case PEER_DIE: _exit(0);
        case PEER_ASK_BACK:
            // Sends to the test's window while the test waits for this answer.
            return SendMessage(FindWindow(nullptr, PEER_TESTER), WM_COMMAND, PEER_TESTER_CMD, 0) + 1;
        default: return 0;
        }
    case WM_QUERYENDSESSION:
        Log("query");
        return g_refuse ? 0 : 1;
    case WM_ENDSESSION:
        Log(wParam ? "end yes" : "end no");
        return 0;
    case WM_DESTROY:
        Log("destroy");
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

const qel::ProgramUsage kProgramUsage{"x11_peer", "the other program of the X11 message tests.", "[TITLE]",
                                      "Takes its window's title."};

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
    char title[128] = "Peer";
    char extra[32] = "";
    std::sscanf(lpCmdLine, "%127s %31s", title, extra);
    g_refuse = std::strcmp(extra, "refuse") == 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Peer";
    if (!RegisterClass(&wc)) return 1;
    HWND h = CreateWindow("Peer", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 40, 200, 120, 0, 0, hInstance, nullptr);
    if (!h) return 1;
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    Log("exit");
    return 0;
}
