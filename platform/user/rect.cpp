// Rectangle helpers: empty rectangles (right <= left or bottom <= top) never
// contain a point and vanish from unions.
#include <algorithm>

#include "platform/user/rect.h"

namespace {
std::int16_t S16(int v) { return static_cast<std::int16_t>(v); }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

void SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{S16(left), S16(top), S16(right), S16(bottom)};
}
void SetRectEmpty(LPRECT r) {
    if (r) *r = RECT{0, 0, 0, 0};
}
void CopyRect(LPRECT d, const RECT* s) {
    if (d && s) *d = *s;
}
void OffsetRect(LPRECT r, int x, int y) {
    if (!r) return;
    *r = RECT{S16(r->left + x), S16(r->top + y), S16(r->right + x), S16(r->bottom + y)};
}
void InflateRect(LPRECT r, int x, int y) {
    if (!r) return;
    *r = RECT{S16(r->left - x), S16(r->top - y), S16(r->right + x), S16(r->bottom + y)};
}
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (Empty(*a) && Empty(*b)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (Empty(*a)) {
        *d = *b;
        return TRUE;
    }
    if (Empty(*b)) {
        *d = *a;
        return TRUE;
    }
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only a full-width or full-height bite leaves a rectangle.
        if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        } else if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        }
    }
    if (Empty(r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL IsRectEmpty(const RECT* r) { return !r || Empty(*r); }
