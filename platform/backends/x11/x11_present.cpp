// Pixels on the screen. Where the server has RENDER, each window keeps a
// pixmap of its logical size on the server: the program sends logical pixels
// only, straight from its surface, and the server scales them onto the window
// and answers exposures by itself (at scale 1 a plain copy does). Elsewhere,
// each window's image is made here at the scale (shared memory where the
// server offers it). And the full-screen overlay of the screen DC, with the
// grabs that hold the input while it shows.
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

namespace {

bool HostLittleEndian() {
    std::uint32_t one = 1;
    unsigned char c;
    std::memcpy(&c, &one, 1);
    return c == 1;
}

// The most bytes a part of the surface's rows is sent in at once.
constexpr int kMaxBandBytes = 64 * 1024;

// The logical rectangle r held to the surface and the canvas.
bool ClipTo(const RECT& r, int w, int h, int& l, int& t, int& rr, int& b) {
    l = std::max<int>(0, r.left);
    t = std::max<int>(0, r.top);
    rr = std::min<int>(r.right, w);
    b = std::min<int>(r.bottom, h);
    return l < rr && t < b;
}

}  // namespace

void X11Backend::ChooseMode() {
    // The surface's pixels (0x00RRGGBB words) go to the server as they are
    // when its format for our depth is that too.
    bool direct = false;
    int n = 0;
    if (XPixmapFormatValues* f = XListPixmapFormats(dpy_, &n)) {
        for (int i = 0; i < n; ++i)
            if (f[i].depth == depth_ && f[i].bits_per_pixel == 32) direct = true;
        XFree(f);
    }
    direct = direct && visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
             visual_->blue_mask == 0xFF && (ImageByteOrder(dpy_) == LSBFirst) == HostLittleEndian();
    const bool forceImage = std::getenv("QEL_X11_NORENDER") != nullptr;
    int event, error;
    if (direct && !forceImage && scale_ == 1) {
        mode_ = PresentMode::Copy;
    } else if (direct && !forceImage && XRenderQueryExtension(dpy_, &event, &error) &&
               (renderFormat_ = XRenderFindVisualFormat(dpy_, visual_)) != nullptr) {
        mode_ = PresentMode::Render;
    } else {
        mode_ = PresentMode::Image;
        int major, minor;
        Bool pixmaps;
        shmAvailable_ = std::getenv("QEL_X11_NOSHM") == nullptr &&
                        XShmQueryVersion(dpy_, &major, &minor, &pixmaps);
        if (shmAvailable_) shmCompletion_ = XShmGetEventBase(dpy_) + ShmCompletion;
    }
}

bool X11Backend::MakeCanvas(::Window xw, Canvas& c, int w, int h) {
    if (c.width == w && c.height == h) return false;
    ReleaseCanvas(c);
    if (w <= 0 || h <= 0) return false;
    if (mode_ == PresentMode::Image) {
        if (!c.image.Resize(dpy_, visual_, depth_, shmAvailable_, w * scale_, h * scale_)) return false;
    } else {
        c.pixmap = XCreatePixmap(dpy_, root_, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                 static_cast<unsigned>(depth_));
        if (mode_ == PresentMode::Render) {
            c.source = XRenderCreatePicture(dpy_, c.pixmap, renderFormat_, 0, nullptr);
            XTransform t{{{XDoubleToFixed(1.0 / scale_), 0, 0},
                          {0, XDoubleToFixed(1.0 / scale_), 0},
                          {0, 0, XDoubleToFixed(1)}}};
            XRenderSetPictureTransform(dpy_, c.source, &t);
            XRenderSetPictureFilter(dpy_, c.source, FilterNearest, nullptr, 0);
            c.target = XRenderCreatePicture(dpy_, xw, renderFormat_, 0, nullptr);
        }
    }
    c.width = w;
    c.height = h;
    return true;
}

void X11Backend::ReleaseCanvas(Canvas& c) {
    if (c.target) XRenderFreePicture(dpy_, c.target);
    if (c.source) XRenderFreePicture(dpy_, c.source);
    if (c.pixmap) XFreePixmap(dpy_, c.pixmap);
    c.target = c.source = 0;
    c.pixmap = 0;
    c.image.Release();
    c.width = c.height = 0;
    c.filled = false;
}

void X11Backend::FillCanvas(Canvas& c, const Surface& s, const RECT& r) {
    int l, t, rr, b;
    if (!ClipTo(r, std::min(s.width, c.width), std::min(s.height, c.height), l, t, rr, b)) return;
    if (mode_ == PresentMode::Image) {
        AwaitImage(c.image);
        BlitScaled(c.image, s, MakeRect(l, t, rr, b));
        return;
    }
    // The surface itself, seen as an image: no copy on this side.
    XImage xi{};
    xi.width = s.width;
    xi.height = s.height;
    xi.format = ZPixmap;
    xi.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(s.pixels.data()));
    xi.byte_order = ImageByteOrder(dpy_);
    xi.bitmap_unit = 32;
    xi.bitmap_bit_order = BitmapBitOrder(dpy_);
    xi.bitmap_pad = 32;
    xi.depth = depth_;
    xi.bytes_per_line = s.width * 4;
    xi.bits_per_pixel = 32;
    xi.red_mask = visual_->red_mask;
    xi.green_mask = visual_->green_mask;
    xi.blue_mask = visual_->blue_mask;
    if (!XInitImage(&xi)) return;
    if (2 * (rr - l) >= s.width && s.width <= c.width) {
        // Whole rows: Xlib sends them straight from the surface.
        XPutImage(dpy_, c.pixmap, gc_, &xi, 0, t, 0, t, static_cast<unsigned>(s.width),
                  static_cast<unsigned>(b - t));
        return;
    }
    // Part of each row is copied into a buffer of Xlib's own first, which it
    // keeps at its largest: in bands, that stays small.
    const int band = std::max(1, kMaxBandBytes / (4 * (rr - l)));
    for (int y = t; y < b; y += band)
        XPutImage(dpy_, c.pixmap, gc_, &xi, l, y, l, y, static_cast<unsigned>(rr - l),
                  static_cast<unsigned>(std::min(band, b - y)));
}

void X11Backend::ShowCanvas(::Window xw, Canvas& c, int x, int y, int w, int h) {
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, c.width * scale_ - x);
    h = std::min(h, c.height * scale_ - y);
    if (w <= 0 || h <= 0 || !c.filled) return;
    const auto uw = static_cast<unsigned>(w), uh = static_cast<unsigned>(h);
    switch (mode_) {
    case PresentMode::Render:
        // The source is seen at the scale: its coordinates are the window's.
        XRenderComposite(dpy_, PictOpSrc, c.source, None, c.target, x, y, 0, 0, x, y, uw, uh);
        break;
    case PresentMode::Copy:
        XCopyArea(dpy_, c.pixmap, xw, gc_, x, y, uw, uh, x, y);
        break;
    case PresentMode::Image:
        if (c.image.shm()) {
            XShmPutImage(dpy_, xw, gc_, c.image.get(), x, y, x, y, uw, uh, True);
            ++c.image.pending;
        } else {
            XPutImage(dpy_, xw, gc_, c.image.get(), x, y, x, y, uw, uh);
        }
        break;
    }
}

void X11Backend::PresentCanvas(::Window xw, Canvas& c, const Surface& s, const std::vector<RECT>& dirty,
                               bool show) {
    std::vector<RECT> rects = dirty;
    // A new canvas holds nothing yet: all of it must come from the surface.
    if (MakeCanvas(xw, c, s.width, s.height) || !c.filled) rects = {MakeRectClamped(0, 0, s.width, s.height)};
    if (!c.width) return;
    for (const RECT& r : rects) FillCanvas(c, s, r);
    c.filled = true;
    if (show) {
        for (const RECT& r : rects)
            ShowCanvas(xw, c, r.left * scale_, r.top * scale_, (r.right - r.left) * scale_,
                       (r.bottom - r.top) * scale_);
    }
    // Nothing waits for the server: a put has taken the pixels with it, and
    // shared memory is written again only after the server said it is done.
    XFlush(dpy_);
}

void X11Backend::AwaitImage(Image& img) {
    if (img.pending <= 0) return;
    // A put still out: after a round trip every put of ours has been done
    // and said so (one the server refused says nothing at all, so waiting
    // for its word could last for ever). Their words are taken from the queue.
    struct Want {
        int type;
        ShmSeg seg;
    } want{shmCompletion_, img.segment()};
    auto match = [](Display*, XEvent* e, XPointer p) -> Bool {
        auto* w = reinterpret_cast<Want*>(p);
        return e->type == w->type && reinterpret_cast<XShmCompletionEvent*>(e)->shmseg == w->seg;
    };
    XSync(dpy_, False);
    XEvent e;
    while (XCheckIfEvent(dpy_, &e, match, reinterpret_cast<XPointer>(&want))) {
    }
    img.pending = 0;
}

void X11Backend::ImageDone(const XEvent& e) {
    ShmSeg seg = reinterpret_cast<const XShmCompletionEvent&>(e).shmseg;
    auto done = [seg](Image& img) {
        if (img.shm() && img.segment() == seg && img.pending > 0) --img.pending;
    };
    done(overlayCanvas_.image);
    for (auto& [id, w] : windows_) done(w.canvas.image);
}

void X11Backend::BlitScaled(Image& img, const Surface& s, const RECT& rIn) {
    XImage* xi = img.get();
    int l = std::max<int>(0, rIn.left), t = std::max<int>(0, rIn.top);
    int r = std::min<int>({rIn.right, s.width, img.width() / scale_});
    int b = std::min<int>({rIn.bottom, s.height, img.height() / scale_});
    if (l >= r || t >= b) return;
    bool fast = xi->bits_per_pixel == 32 && xi->red_mask == 0xFF0000 && xi->green_mask == 0xFF00 &&
                xi->blue_mask == 0xFF && (xi->byte_order == LSBFirst) == HostLittleEndian();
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

void X11Backend::Present(BackendWindow w, const Surface& s, const std::vector<RECT>& dirty) {
    Win* win = Find(w);
    if (!win || s.width <= 0 || s.height <= 0) return;
    PresentCanvas(win->xw, win->canvas, s, dirty, win->visible);
    if (!win->visible) return;
    // A window mapped while the program draws without waiting (an effect
    // holds the loop) is exposed meanwhile: answered here from the canvas,
    // it shows whole before the program reads its events again.
    XEvent e;
    bool exposed = false;
    while (XCheckTypedWindowEvent(dpy_, win->xw, kXExposeEvent, &e)) {
        exposed = onScreen_ = true;
        ShowCanvas(win->xw, win->canvas, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
    }
    if (exposed) XFlush(dpy_);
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
    overlayRaises_ = 0;
    if (overlayShown_ && overlayObscured_) RaiseOverlay();
    if (!overlayShown_) {
        XMapRaised(dpy_, overlay_);
        overlayShown_ = true;
        overlayObscured_ = false;
        // What it held when it last showed is not what the screen DC has now.
        overlayCanvas_.filled = false;
    }
    GrabForOverlay();
    // Shown anew, its window is exposed: everything shows then.
    PresentCanvas(overlay_, overlayCanvas_, s, dirty, true);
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
    SettleFocus();
    XFlush(dpy_);
}

void X11Backend::SettleFocus() {
    ::Window xw = None;
    int revert = 0;
    XGetInputFocus(dpy_, &xw, &revert);
    const BackendWindow now = FromX(xw);
    if (now == active_) return;
    BackendEvent ev;
    ev.time = Ticks();
    if (active_) {
        if (auto xic = xics_.find(active_); xic != xics_.end()) XUnsetICFocus(xic->second);
        ev.kind = BackendEvent::Kind::Deactivate;
        ev.window = active_;
        PushEvent(ev);
    }
    active_ = now;
    if (now) {
        if (auto xic = xics_.find(now); xic != xics_.end()) XSetICFocus(xic->second);
        ev.kind = BackendEvent::Kind::Activate;
        ev.window = now;
        PushEvent(ev);
    }
}

}  // namespace qel::x11
