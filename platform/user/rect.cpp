// Rectangle helpers: empty rectangles (right <= left or bottom <= top) never
// contain a point and vanish from unions. Intersection and emptiness are the
// drawing layer's (region.h), which regions use too.
#include "platform/gdi/region.h"
#include "platform/user/rect.h"

using qel::MakeRect;
using qel::RectEmpty;

void SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (r) *r = MakeRect(left, top, right, bottom);
}
void SetRectEmpty(LPRECT r) {
    if (r) *r = RECT{0, 0, 0, 0};
}
void CopyRect(LPRECT d, const RECT* s) {
    if (d && s) *d = *s;
}
void OffsetRect(LPRECT r, int x, int y) {
    if (r) *r = qel::RectOffset(*r, x, y);
}
void InflateRect(LPRECT r, int x, int y) {
    // Negative amounts shrink the rectangle, and too large a one crosses the edges over: a span of
    // 0 to 4 shrunk by 3 becomes 3 to 1, which counts as empty.
    if (r) *r = MakeRect(r->left - x, r->top - y, r->right + x, r->bottom + y);
}
BOOL PtInRect(const RECT* r, POINT p) { return r && qel::RectContains(*r, p.x, p.y); }
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    return qel::RectIntersect(*a, *b, d) ? TRUE : FALSE;
}
// One empty input is enough to succeed; FALSE comes from a null pointer or from two empty inputs,
// and the latter also zero the result.
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (RectEmpty(*a) && RectEmpty(*b)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = qel::RectUnionBounds(*a, *b);
    return TRUE;
}
// The result is built in a local copy and stored last, so d may be the same rectangle as a or b.
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only a full-width or full-height bite leaves a rectangle.
        if (i.left == r.left && i.right == r.right) {
            // Rows 0 to 10 less a full-width bite of 0 to 4 leave 4 to 10. A bite touching neither
            // the top nor the bottom would leave two pieces, so r stays whole.
            if (i.top == r.top) r.top = i.bottom;
            else if (i.bottom == r.bottom) r.bottom = i.top;
        } else if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left) r.left = i.right;
            else if (i.right == r.right) r.right = i.left;
        }
    }
    // When b covers a completely, the step above moved top down to bottom and nothing is left.
    if (RectEmpty(r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    // A null pointer equals nothing, not even another null. Edges are compared as they are, so two
    // empty rectangles with different edges differ.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL IsRectEmpty(const RECT* r) { return !r || RectEmpty(*r); }
