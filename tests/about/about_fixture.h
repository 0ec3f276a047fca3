// The About box and the effects on a headless screen that records what each
// present showed, with the virtual clock and a block-transfer cost that
// plays a fast or a slow machine.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/bitmap.h"
#include "platform/backends/headless/headless.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/png.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/register.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/rect.h"
#include "platform/user/user.h"
#include "platform/user/window.h"
#include "platform/user/wm_internal.h"

namespace abouttest {

// Presents and waits, as they happen.
class Recorder : public qel::HeadlessBackend {
public:
    Recorder() : HeadlessBackend(640, 480, true) {}
    std::function<void(const qel::Surface&)> onPresent;
    std::function<void()> onWait;
    void Present(qel::BackendWindow w, const qel::Surface& s, const std::vector<RECT>& dirty) override {
        HeadlessBackend::Present(w, s, dirty);
        if (onPresent) onPresent(s);
    }
    bool WaitEvent(qel::BackendEvent& ev, std::optional<DWORD> deadline) override {
        if (onWait) onWait();
        return HeadlessBackend::WaitEvent(ev, deadline);
    }
};

// A rectangle of a surface, as the screen showed it.
struct Frame {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    bool operator==(const Frame& o) const { return w == o.w && h == o.h && px == o.px; }
};

inline Frame Cut(const qel::Surface& s, const RECT& r) {
    Frame f;
    f.w = r.right - r.left;
    f.h = r.bottom - r.top;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            f.px.push_back(x >= 0 && y >= 0 && x < s.width && y < s.height ? s.Row(y)[x] & 0xFFFFFF : 0);
    return f;
}

// A monochrome picture as a program draws it on the screen: its black
// pixels in crText, its white ones in the window's colour.
inline Frame Rendered(HBITMAP hbm, COLORREF crText) {
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    HDC hdcScreen = GetDC(0);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    HBITMAP hbmColour = CreateCompatibleBitmap(hdcScreen, bm.bmWidth, bm.bmHeight);
    HGDIOBJ old = SelectObject(hdc, hbmColour);
    SetTextColor(hdc, crText);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    DrawBitmap(hdc, hbm, 0, 0);
    SelectObject(hdc, old);
    Frame f = Cut(*qel::gdi::SurfaceOfBitmap(hbmColour), qel::MakeRect(0, 0, bm.bmWidth, bm.bmHeight));
    DeleteObject(hbmColour);
    DeleteDC(hdc);
    ReleaseDC(0, hdcScreen);
    return f;
}

// Writes frames side by side, enlarged, for a person to look at.
inline void WriteStrip(const std::vector<Frame>& frames, const std::string& name, int scale = 3) {
    if (frames.empty()) return;
    mkdir(SHOTS_DIR, 0777);
    const int gap = 4;
    qel::Surface s;
    s.Resize(static_cast<int>(frames.size()) * (frames[0].w * scale + gap), frames[0].h * scale, 0x808080);
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (int y = 0; y < frames[i].h * scale; ++y)
            for (int x = 0; x < frames[i].w * scale; ++x)
                s.Row(y)[static_cast<int>(i) * (frames[0].w * scale + gap) + x] = frames[i].at(x / scale, y / scale);
    qel::WritePng(s, std::string(SHOTS_DIR) + "/" + name);
}

inline LONG PlainProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Screen : public ::testing::Test {
protected:
    Recorder* backend = nullptr;
    HWND hwnd = 0;

    void SetUp() override {
        qel::clock::UseVirtual(100000);
        auto b = std::make_unique<Recorder>();
        backend = b.get();
        qel::gdi::SetDisplay(640, 480, true);
        qel::SetCurrentBackend(std::move(b));
        qel::RegisterStandardControls();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = 1;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "AboutTest";
        RegisterClass(&wc);
        hwnd = CreateWindow("AboutTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 1, nullptr);
        Pump();
    }
    void TearDown() override {
        backend->onPresent = nullptr;
        backend->onWait = nullptr;
        qel::gdi::SetBlitCost(0);
        qel::mem::ClearFaults();
        qel::user::ResetForTests();
        qel::SetCurrentBackend(nullptr);
        qel::clock::UseReal();
    }
    void Pump() {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // Records each present that changed r of the window's surface.
    void RecordChanges(const RECT& r, std::vector<Frame>* frames) {
        qel::user::PresentAll();
        backend->onPresent = [this, r, frames](const qel::Surface& s) {
            Frame f = Cut(s, r);
            if (frames->empty() ? !(f == last_) : !(f == frames->back())) frames->push_back(f);
        };
        last_ = Cut(*qel::user::Find(hwnd)->surface, r);
    }

private:
    Frame last_;
};

}  // namespace abouttest
