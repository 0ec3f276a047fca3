/*
 * Does rectangle arithmetic and builds regions from it. A region is a list of rectangles that
 * share no pixel, with right and bottom edges exclusive. Subtract and IntersectWith fill a fresh
 * list and swap it in, so the old one stays whole while it is read. Add works the other way round:
 * it cuts the newcomer against the stored rectangles and appends what is left.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace qel {

static std::int16_t S16(int v) { return static_cast<std::int16_t>(v); }

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool RectIntersect(const RECT& a, const RECT& b, RECT* out) {
    // Built in a local before out is written, so out may point at a or b, as FillDev does in
    // text.cpp. Rectangles that only touch give left == right and count as disjoint.
    RECT r{S16(std::max(a.left, b.left)), S16(std::max(a.top, b.top)),
           S16(std::min(a.right, b.right)), S16(std::min(a.bottom, b.bottom))};
    if (RectEmpty(r)) {
        if (out) *out = RECT{0, 0, 0, 0};
        return false;
    }
    if (out) *out = r;
    return true;
}

RECT RectUnionBounds(const RECT& a, const RECT& b) {
    // An empty operand is skipped rather than merged, so Bounds can start from a zero rectangle
    // without pulling the origin into the result.
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return RECT{S16(std::min(a.left, b.left)), S16(std::min(a.top, b.top)),
                S16(std::max(a.right, b.right)), S16(std::max(a.bottom, b.bottom))};
}

RECT RectOffset(const RECT& r, int dx, int dy) {
    return RECT{S16(r.left + dx), S16(r.top + dy), S16(r.right + dx), S16(r.bottom + dy)};
}

RECT RectRegion::Bounds() const {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : rects_) b = RectUnionBounds(b, r);
    return b;
}

bool RectRegion::Contains(int x, int y) const {
    for (const RECT& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Pieces of r outside cut (up to four).
static void SubtractOne(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    RECT i;
    if (!RectIntersect(r, cut, &i)) {
        out.push_back(r);
        return;
    }
    // The bands above and below take the full width, the side pieces only the rows of i, so no two
    // pieces overlap. With r = (0,0,10,10) and cut = (2,3,5,6) they are (0,0,10,3), (0,6,10,10),
    // (0,3,2,6) and (5,3,10,6).
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
}

void RectRegion::Add(const RECT& r) {
    // Without this an empty rectangle would be stored when the region has none yet.
    if (RectEmpty(r)) return;
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects_) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) SubtractOne(p, have, next);
        pieces.swap(next);
        // Already covered in full, so the region stays as it is.
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void RectRegion::Subtract(const RECT& r) {
    if (RectEmpty(r)) return;
    std::vector<RECT> next;
    for (const RECT& have : rects_) SubtractOne(have, r, next);
    rects_.swap(next);
}

void RectRegion::IntersectWith(const RECT& r) {
    std::vector<RECT> next;
    for (const RECT& have : rects_) {
        RECT i;
        if (RectIntersect(have, r, &i)) next.push_back(i);
    }
    rects_.swap(next);
}

void RectRegion::IntersectWith(const RectRegion& other) {
    std::vector<RECT> next;
    for (const RECT& a : rects_)
        for (const RECT& b : other.rects_) {
            RECT i;
            // Both lists are free of overlap, so the pairwise intersections are too and need no
            // further cutting.
            if (RectIntersect(a, b, &i)) next.push_back(i);
        }
    rects_.swap(next);
}

void RectRegion::Offset(int dx, int dy) {
    for (RECT& r : rects_) r = RectOffset(r, dx, dy);
}

}  // namespace qel
