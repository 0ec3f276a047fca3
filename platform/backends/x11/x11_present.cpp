// Pixels on the screen: each window's image (shared memory where the server
// offers it) filled from its surface at the scale and shown where it changed,
// and the full-screen overlay of the screen DC with the grabs that hold the
// input while it shows.
#include "platform/backends/x11/x11_private.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/user/rect.h"

namespace qel::x11 {

// ---- Images -----------------------------------------------------------------

Image::~Image() { Release(); }

void Image::Release() {
    if (!image_) return;
    if (shmAttached_) {
        XShmDetach(dpy_, &info_);
        XSync(dpy_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(info_.shmaddr);
    } else {
        XDestroyImage(image_);  // frees the pixel data too
    }
    image_ = nullptr;
    shmAttached_ = false;
    width_ = height_ = 0;
}

bool Image::Resize(Display* dpy, Visual* visual, int depth, bool useShm, int w, int h) {
    if (image_ && w == width_ && h == height_) return true;
    Release();
    if (w <= 0 || h <= 0) return false;
    dpy_ = dpy;
    if (useShm) {
        image_ = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                 &info_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image_) {
            info_.shmid = shmget(IPC_PRIVATE,
                                 static_cast<std::size_t>(image_->bytes_per_line) * h,
                                 IPC_CREAT | 0600);
            void* addr = info_.shmid >= 0 ? shmat(info_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (addr != reinterpret_cast<void*>(-1)) {
                info_.shmaddr = image_->data = static_cast<char*>(addr);
                info_.readOnly = False;
                XSync(dpy, False);
                g_lastXError = 0;
                Status ok = XShmAttach(dpy, &info_);
                XSync(dpy, False);
                shmctl(info_.shmid, IPC_RMID, nullptr);  // goes once both sides detach
                if (ok && g_lastXError == 0) {
                    shmAttached_ = true;
                } else {
                    shmdt(addr);
                }
            } else if (info_.shmid >= 0) {
                shmctl(info_.shmid, IPC_RMID, nullptr);
            }
            if (!shmAttached_) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
    if (!image_) {
        image_ = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!image_) return false;
        image_->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image_->bytes_per_line), h));
        if (!image_->data) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
    }
    width_ = w;
    height_ = h;
    return true;
}

// ---- Presenting -------------------------------------------------------------

void X11Backend::BlitScaled(Image& img, const Surface& s, const RECT& rIn) {
    XImage* xi = img.get();
    int l = std::max<int>(0, rIn.left), t = std::max<int>(0, rIn.top);
    int r = std::min<int>({rIn.right, s.width, img.width() / scale_});
    int b = std::min<int>({rIn.bottom, s.height, img.height() / scale_});
    if (l >= r || t >= b) return;
    const bool hostLittle = [] {
        std::uint32_t one = 1;
        unsigned char c;
        std::memcpy(&c, &one, 1);
        return c == 1;
    }();
    bool fast = xi->bits_per_pixel == 32 && xi->red_mask == 0xFF0000 && xi->green_mask == 0xFF00 &&
                xi->blue_mask == 0xFF && (xi->byte_order == LSBFirst) == hostLittle;
    const int k = scale_;
    for (int y = t; y < b; ++y) {
        const std::uint32_t* src = s.Row(y);
        if (fast) {
            auto* dst = reinterpret_cast<std::uint32_t*>(xi->data + static_cast<std::size_t>(y * k) * xi->bytes_per_line);
            if (k == 1) {
                std::memcpy(dst + l, src + l, static_cast<std::size_t>(r - l) * 4);
            } else {
                for (int x = l; x < r; ++x) std::fill_n(dst + x * k, k, src[x] & 0xFFFFFF);
            }
            for (int j = 1; j < k; ++j)
                std::memcpy(xi->data + static_cast<std::size_t>(y * k + j) * xi->bytes_per_line + l * k * 4,
                            reinterpret_cast<char*>(dst) + l * k * 4, static_cast<std::size_t>(r - l) * k * 4);
        } else {
            auto channel = [](std::uint32_t v8, unsigned long mask) -> unsigned long {
                if (!mask) return 0;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                unsigned long max = mask >> shift;
                return ((v8 * max + 127) / 255) << shift;
            };
            for (int x = l; x < r; ++x) {
                std::uint32_t p = src[x];
                unsigned long pix = channel((p >> 16) & 0xFF, xi->red_mask) |
                                    channel((p >> 8) & 0xFF, xi->green_mask) |
                                    channel(p & 0xFF, xi->blue_mask);
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) XPutPixel(xi, x * k + i, y * k + j, pix);
            }
        }
    }
}

void X11Backend::ShowImage(::Window xw, Image& img, int x, int y, int w, int h) {
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, img.width() - x);
    h = std::min(h, img.height() - y);
    if (w <= 0 || h <= 0) return;
    if (img.shm())
        XShmPutImage(dpy_, xw, gc_, img.get(), x, y, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), False);
    else
        XPutImage(dpy_, xw, gc_, img.get(), x, y, x, y, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
}

void X11Backend::Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) {
    Win* win = Find(w);
    if (!win || s.width <= 0 || s.height <= 0) return;
    bool fresh = win->image.width() != s.width * scale_ || win->image.height() != s.height * scale_;
    if (!win->image.Resize(dpy_, visual_, depth_, shmAvailable_, s.width * scale_, s.height * scale_))
        return;
    std::vector<RECT> rects = dirty;
    // A new image holds nothing yet: all of it must come from the surface.
    if (fresh) rects = {MakeRectClamped(0, 0, s.width, s.height)};
    for (const RECT& r : rects) BlitScaled(win->image, s, r);
    if (win->visible) {
        for (const RECT& r : rects)
            ShowImage(win->xw, win->image, r.left * scale_, r.top * scale_,
                      (r.right - r.left) * scale_, (r.bottom - r.top) * scale_);
    }
    // The server must have read shared memory before we draw into it again.
    if (win->image.shm()) XSync(dpy_, False);
    else XFlush(dpy_);
}

// ---- The screen overlay -----------------------------------------------------

void X11Backend::GrabForOverlay() {
    if (!overlayShown_ || grabbed_) return;
    ::Cursor c = cursorVisible_ ? current_ : blank_;
    int kb = XGrabKeyboard(dpy_, overlay_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pt = XGrabPointer(dpy_, overlay_, False,
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                          GrabModeAsync, None, c, CurrentTime);
    if (kb == GrabSuccess && pt == GrabSuccess) {
        grabbed_ = true;
        captureGrabbed_ = false;  // the overlay's grab replaced it
    } else {
        // Someone holds a grab; try again on the next drawing.
        if (kb == GrabSuccess) XUngrabKeyboard(dpy_, CurrentTime);
        if (pt == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
    }
}

void X11Backend::PresentScreen(const Surface& s, const std::vector<RECT>& dirty) {
    if (s.width <= 0 || s.height <= 0) return;
    if (!overlay_) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(dpy_, screen_);
        a.cursor = cursorVisible_ ? current_ : blank_;
        a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask | VisibilityChangeMask;
        overlay_ = XCreateWindow(dpy_, root_, 0, 0, static_cast<unsigned>(physW_),
                                 static_cast<unsigned>(physH_), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &a);
        XStoreName(dpy_, overlay_, "screen");
    }
    bool fresh = overlayImage_.width() != s.width * scale_ || overlayImage_.height() != s.height * scale_;
    if (!overlayImage_.Resize(dpy_, visual_, depth_, shmAvailable_, s.width * scale_, s.height * scale_))
        return;
    std::vector<RECT> rects = dirty;
    if (fresh) rects = {MakeRectClamped(0, 0, s.width, s.height)};
    for (const RECT& r : rects) BlitScaled(overlayImage_, s, r);
    overlayRaises_ = 0;
    if (overlayShown_ && overlayObscured_) RaiseOverlay();
    if (!overlayShown_) {
        XMapRaised(dpy_, overlay_);
        overlayShown_ = true;
        overlayObscured_ = false;
        // Shown anew: everything, not only what changed.
        rects = {MakeRectClamped(0, 0, s.width, s.height)};
    }
    GrabForOverlay();
    for (const RECT& r : rects)
        ShowImage(overlay_, overlayImage_, r.left * scale_, r.top * scale_,
                  (r.right - r.left) * scale_, (r.bottom - r.top) * scale_);
    if (overlayImage_.shm()) XSync(dpy_, False);
    else XFlush(dpy_);
}

void X11Backend::RaiseOverlay() {
    ++overlayRaises_;
    overlayObscured_ = false;
    XRaiseWindow(dpy_, overlay_);
    XFlush(dpy_);
}

void X11Backend::HideScreen() {
    if (!overlayShown_) return;
    if (grabbed_) {
        XUngrabKeyboard(dpy_, CurrentTime);
        XUngrabPointer(dpy_, CurrentTime);
        grabbed_ = false;
    }
    XUnmapWindow(dpy_, overlay_);
    overlayShown_ = false;
    if (capture_) GrabForCapture();
    XFlush(dpy_);
}

}  // namespace qel::x11
