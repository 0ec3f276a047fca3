// A small program for the headless run: a main window with a child window,
// a timer that counts in the caption, and some drawing. Typing q closes it
// (WinMain then answers 5); typing c counts the block transfers that fit in
// half a second.
#include <cstdio>

#include "platform/entry/entry.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/user.h"

namespace {

int ticks = 0;

LONG MainProc(HWND h, WORD msg, WORD wp, LONG lp) {
    switch (msg) {
    case WM_TIMER: {
        ++ticks;
        char title[32];
        std::snprintf(title, sizeof title, "Demo ticks=%d", ticks);
        SetWindowText(h, title);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r{20, 20, 100, 80};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        char text[32];
        int n = std::snprintf(text, sizeof text, "ticks=%d", ticks);
        TextOut(dc, 20, 100, text, n);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CHAR:
        if (wp == 'q') DestroyWindow(h);
        if (wp == 'c') {
            // A loop that times itself against the clock: how many block
            // transfers fit in half a second.
            HDC dc = GetDC(h);
            DWORD start = GetCurrentTime();
            long n = 0;
            while (GetCurrentTime() - start < 500) {
                PatBlt(dc, 0, 0, 8, 8, DSTINVERT);
                ++n;
            }
            ReleaseDC(h, dc);
            std::printf("transfers=%ld\n", n);
            std::fflush(stdout);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(5); return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

LONG ChildProc(HWND h, WORD msg, WORD wp, LONG lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, blue);
        DeleteObject(blue);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

const qel::ProgramUsage kProgramUsage{"qel_demo_app",
                                      "a small program for the headless backend's tests.", "", "Takes no arguments."};

int WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Demo:Main";
    if (!RegisterClass(&wc)) return 0;
    wc.lpfnWndProc = ChildProc;
    wc.hIcon = 0;
    wc.lpszClassName = "Demo:Child";
    if (!RegisterClass(&wc)) return 0;
    HWND main = CreateWindow("Demo:Main", "Demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 400, 300, 0, 0,
                             hInstance, nullptr);
    CreateWindow("Demo:Child", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 200, 40, 120, 80, main, 7, hInstance, nullptr);
    ShowWindow(main, nCmdShow);
    UpdateWindow(main);
    SetTimer(main, 1, 500, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return m.wParam;
}
