// Regions as lists of non-overlapping rectangles: clipping and update areas.
#pragma once

#include <vector>

#include "platform/types.h"

namespace qel {

bool RectEmpty(const RECT& r);
bool RectIntersect(const RECT& a, const RECT& b, RECT* out);
RECT RectUnionBounds(const RECT& a, const RECT& b);
RECT RectOffset(const RECT& r, int dx, int dy);

class RectRegion {
public:
    RectRegion() = default;
    explicit RectRegion(const RECT& r) { Add(r); }

    // Checking the list is enough because Add, Subtract and IntersectWith store no empty
    // rectangle.
    bool Empty() const { return rects_.empty(); }
    // Refers to the live list: Add may reallocate it and Subtract or IntersectWith replace its
    // storage, so finish iterating before changing the region.
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;
    bool Contains(int x, int y) const;

    void Clear() { rects_.clear(); }
    void Add(const RECT& r);            // union
    void Subtract(const RECT& r);
    void IntersectWith(const RECT& r);
    void IntersectWith(const RectRegion& other);
    void Offset(int dx, int dy);

private:
    std::vector<RECT> rects_;
};

}  // namespace qel
