// The pointer: cursor images made into X cursors at the scale (cached), the
// hidden cursor, the pointer's position, and the keys and buttons down now.
#include "platform/backends/x11/x11_keys.h"
#include "platform/backends/x11/x11_private.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/user/message.h"

namespace qel::x11 {

::Cursor X11Backend::CursorFor(const CursorImage& img) {
    // The image's bytes are the key, so equal images share one X cursor, and SetCursor can tell by
    // the handle that nothing changed.
    std::string key(reinterpret_cast<const char*>(&img), sizeof img);
    if (auto it = cursorCache_.find(key); it != cursorCache_.end()) return it->second;
    const int k = scale_, size = 32 * k, stride = (size + 7) / 8;
    std::vector<char> src(static_cast<std::size_t>(stride) * size), mask(src.size());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The image's masks have 4 bytes a row, leftmost pixel in the high bit: x 10, y 1 is
            // bit 5 of byte 5.
            int byte = y * 4 + x / 8, bit = 7 - x % 8;
            bool a = (img.andMask[byte] >> bit) & 1, xo = (img.xorMask[byte] >> bit) & 1;
            // AND 1 XOR 0 is transparent; inverting pixels show black.
            bool m = !a || xo, white = xo && !a;
            // Each image pixel becomes a block of k by k, so at scale 2 the cursor is 64 pixels
            // wide with 8 bytes a row.
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    int px = x * k + i, py = y * k + j;
                    std::size_t at = static_cast<std::size_t>(py) * stride + px / 8;
                    char b = static_cast<char>(1 << (px % 8));  // bitmap data: LSB first
                    if (m) mask[at] |= b;
                    if (white) src[at] |= b;
                }
        }
    Pixmap ps = XCreateBitmapFromData(dpy_, root_, src.data(), size, size);
    Pixmap pm = XCreateBitmapFromData(dpy_, root_, mask.data(), size, size);
    XColor fg{}, bg{};
    // Set source bits are drawn in the white foreground; the background stays at zero, black.
    fg.red = fg.green = fg.blue = 0xFFFF;
    fg.flags = bg.flags = DoRed | DoGreen | DoBlue;
    ::Cursor c = XCreatePixmapCursor(dpy_, ps, pm, &fg, &bg,
                                     static_cast<unsigned>(std::clamp(img.hotX, 0, 31) * k + k / 2),
                                     static_cast<unsigned>(std::clamp(img.hotY, 0, 31) * k + k / 2));
    // The server keeps what the cursor needs, so the pixmaps can go at once.
    XFreePixmap(dpy_, ps);
    XFreePixmap(dpy_, pm);
    cursorCache_[key] = c;
    return c;
}

void X11Backend::ApplyCursor() {
    ::Cursor c = cursorVisible_ ? current_ : blank_;
    for (auto& [id, w] : windows_) XDefineCursor(dpy_, w.xw, c);
    if (overlay_) XDefineCursor(dpy_, overlay_, c);
    // An active grab shows its own cursor whatever the windows define. The call replaces the
    // grab's event mask too, so the mask is given again in full.
    if (grabbed_)
        XChangeActivePointerGrab(dpy_, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, c,
                                 CurrentTime);
    XFlush(dpy_);
}

void X11Backend::SetCursor(const CursorImage* image) {
    ::Cursor c = image ? CursorFor(*image) : Arrow();
    if (c == current_) return;
    // Remembered even while the pointer is hidden: ApplyCursor then keeps the blank one, and
    // ShowCursor(true) brings this one up.
    current_ = c;
    ApplyCursor();
}

void X11Backend::ShowCursor(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    ApplyCursor();
}

void X11Backend::SetCursorPos(POINT pt) {
    // Aims at the middle of the scaled pixel: x 10 at scale 3 goes to 31, which GetCursorPos
    // divides back to 10.
    XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, pt.x * scale_ + scale_ / 2, pt.y * scale_ + scale_ / 2);
    XFlush(dpy_);
}

POINT X11Backend::GetCursorPos() const {
    ::Window r, c;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
    return POINT{static_cast<std::int16_t>(FloorDiv(rx, scale_)), static_cast<std::int16_t>(FloorDiv(ry, scale_))};
}

bool X11Backend::AsyncKeyDown(WORD vk) const {
    // The key map holds no mouse buttons, so the pointer's state is asked. X numbers the middle
    // button 2 and the right one 3.
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
        ::Window r, c;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
        unsigned bit = vk == VK_LBUTTON ? Button1Mask : vk == VK_RBUTTON ? Button3Mask : Button2Mask;
        return (mask & bit) != 0;
    }
    // One bit for each keycode: keycode 38 is bit 6 of byte 4.
    char keys[32];
    XQueryKeymap(dpy_, keys);
    for (std::uint32_t ks : VkToKeysyms(vk)) {
        // One virtual key may stand for several symbols, and any of them held is enough. A symbol
        // that no key produces gives keycode 0 and is skipped.
        KeyCode kc = XKeysymToKeycode(dpy_, ks);
        if (kc && (keys[kc / 8] >> (kc % 8)) & 1) return true;
    }
    return false;
}

}  // namespace qel::x11
