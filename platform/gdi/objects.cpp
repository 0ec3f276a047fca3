// The object table, stock objects, pens, brushes, regions and object selection.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {

namespace {

// Handles start above the system colour numbers, because a class background
// of 1 to 20 means "system colour + 1": a brush handle there would be taken
// for a colour.
constexpr std::size_t kFirstHandle = 0x40;

// Owns the objects. A handle is the index of its slot, and a freed slot holds null. The slots
// below kFirstHandle exist but stay empty, so the first object gets handle 0x40. The vector holds
// pointers, so a GdiObject* stays valid while the table grows.
struct Table {
    std::vector<std::unique_ptr<GdiObject>> slots = std::vector<std::unique_ptr<GdiObject>>(kFirstHandle);
    std::size_t next = kFirstHandle;
    int live = 0;
};
Table& ObjectTable() {
    static Table t;
    return t;
}

// Stock handles by stock number. Numbers that EnsureStock does not fill stay 0, which Lookup
// answers with null.
std::array<HGDIOBJ, 17> g_stock{};
HBITMAP g_defaultBitmap = 0;
bool g_stockMade = false;

HPEN MakePen(int style, int width, COLORREF c) {
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->width = width < 1 ? 1 : width;
    p->color = c & 0xFFFFFF;
    return AddObject(std::move(p));
}

HBRUSH MakeSolid(COLORREF c) {
    auto b = std::make_unique<BrushObj>();
    b->style = BS_SOLID;
    b->color = c & 0xFFFFFF;
    return AddObject(std::move(b));
}

}  // namespace

// Takes ownership and answers the new handle. Below 0x10000 slots the object goes at the end;
// after that a freed slot is reused. With none free the object is destroyed and the answer is 0.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> obj) {
    Table& t = ObjectTable();
    // Reuse late: a freed handle comes back only after the others.
    const std::size_t limit = 0xFFFF;
    if (t.slots.size() <= limit) {
        t.slots.push_back(std::move(obj));
        ++t.live;
        return static_cast<HGDIOBJ>(t.slots.size() - 1);
    }
    // Goes on from where the last search stopped and wraps from 0xFFFF to 0x40, so one call looks
    // at each usable slot at most once.
    for (std::size_t n = kFirstHandle; n <= limit; ++n) {
        std::size_t i = t.next;
        t.next = t.next >= limit ? kFirstHandle : t.next + 1;
        if (!t.slots[i]) {
            t.slots[i] = std::move(obj);
            ++t.live;
            return static_cast<HGDIOBJ>(i);
        }
    }
    return 0;
}

// Answers null for 0, for a number past the table and for a freed handle. Once a slot is reused,
// an old handle names the new object.
GdiObject* Lookup(HGDIOBJ h) {
    Table& t = ObjectTable();
    if (h == 0 || h >= t.slots.size()) return nullptr;
    return t.slots[h].get();
}

void FreeObject(HGDIOBJ h) {
    Table& t = ObjectTable();
    if (h && h < t.slots.size() && t.slots[h]) {
        t.slots[h].reset();
        --t.live;
    }
}

// Makes the stock objects first, so the answer does not depend on whether something has used them
// yet. DCs have slots too and are counted.
int LiveObjectCount() {
    EnsureStock();
    int stock = 0;
    for (auto& o : ObjectTable().slots)
        if (o && o->stock) ++stock;
    return ObjectTable().live - stock;
}

// The callback must not add objects: AddObject may grow the vector and break the loop running over
// it.
void ForEachDC(void (*fn)(DCObj&, void*), void* ctx) {
    for (auto& o : ObjectTable().slots)
        if (o && o->type == ObjType::DC) fn(static_cast<DCObj&>(*o), ctx);
}

void EnsureStock() {
    if (g_stockMade) return;
    // Set before the objects are made, so a nested call returns at once instead of starting over.
    g_stockMade = true;
    g_stock[WHITE_BRUSH] = MakeSolid(RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = MakeSolid(RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = MakeSolid(RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = MakeSolid(RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = MakeSolid(RGB(0, 0, 0));
    {
        auto b = std::make_unique<BrushObj>();
        b->style = BS_NULL;
        g_stock[NULL_BRUSH] = AddObject(std::move(b));
    }
    g_stock[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
    g_stock[NULL_PEN] = MakePen(PS_NULL, 1, 0);
    for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                  SYSTEM_FIXED_FONT})
        g_stock[static_cast<std::size_t>(f)] = MakeStockFont(f);
    {
        auto bm = std::make_unique<BitmapObj>();
        bm->surf.Resize(1, 1, 0xFFFFFF);
        bm->surf.dirty.clear();
        g_defaultBitmap = AddObject(std::move(bm));
    }
    // The flag keeps DeleteObject from freeing these and LiveObjectCount from counting them.
    // Unfilled numbers are 0 and are passed over.
    for (HGDIOBJ h : g_stock)
        if (GdiObject* o = Lookup(h)) o->stock = true;
    // The default bitmap has no stock number, so it is marked apart. The flag also lets several
    // memory DCs hold it at once.
    Lookup(g_defaultBitmap)->stock = true;
}

HBITMAP DefaultBitmap() {
    EnsureStock();
    return g_defaultBitmap;
}

void InitDCState(DCState& st) {
    EnsureStock();
    st = DCState{};
    st.pen = g_stock[BLACK_PEN];
    st.brush = g_stock[WHITE_BRUSH];
    st.font = g_stock[SYSTEM_FONT];
}

namespace {

struct SelScan {
    HGDIOBJ h;
    const DCObj* except;
    bool found;
};

bool StateRefers(const DCState& st, HGDIOBJ h) {
    return st.pen == h || st.brush == h || st.font == h || st.bitmap == h;
}

// Whether any DC (its current or a saved state) holds the object.
bool IsSelected(HGDIOBJ h, const DCObj* except = nullptr) {
    SelScan s{h, except, false};
    ForEachDC(
        [](DCObj& dc, void* c) {
            auto* s = static_cast<SelScan*>(c);
            if (&dc == s->except || s->found) return;
            if (StateRefers(dc.st, s->h)) s->found = true;
            // Saved states count as well: one restored after the object was deleted would name a
            // freed slot.
            for (const DCState& st : dc.saved)
                if (StateRefers(st, s->h)) s->found = true;
        },
        &s);
    return s.found;
}

}  // namespace

}  // namespace qel::gdi

using namespace qel::gdi;

HGDIOBJ GetStockObject(int nIndex) {
    EnsureStock();
    if (nIndex < 0 || nIndex >= static_cast<int>(g_stock.size())) return 0;
    return g_stock[static_cast<std::size_t>(nIndex)];
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    // An unknown style falls back to a solid pen, whereas CreateHatchBrush refuses an unknown
    // hatch.
    if (nPenStyle < PS_SOLID || nPenStyle > PS_INSIDEFRAME) nPenStyle = PS_SOLID;
    return MakePen(nPenStyle, nWidth, crColor);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return 0;
    return CreatePen(lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF crColor) { return MakeSolid(crColor); }

HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor) {
    if (nIndex < HS_HORIZONTAL || nIndex > HS_DIAGCROSS) return 0;
    auto b = std::make_unique<BrushObj>();
    b->style = BS_HATCHED;
    b->color = crColor & 0xFFFFFF;
    b->hatch = nIndex;
    return AddObject(std::move(b));
}

// Copies the pixels into the brush, so later drawing on the bitmap does not change it; the handle
// is kept for GetObject to report. A larger bitmap gives its top left 8 x 8 pixels. From a 2 x 2
// bitmap, cell pixel (5, 3) comes from (1, 1) and is stored at 3 * 8 + 5 = 29.
HBRUSH CreatePatternBrush(HBITMAP hBitmap) {
    BitmapObj* bm = BitmapOf(hBitmap);
    // An empty bitmap would make the remainders below divide by zero.
    if (!bm || bm->surf.width == 0 || bm->surf.height == 0) return 0;
    auto b = std::make_unique<BrushObj>();
    b->style = BS_PATTERN;
    b->source = hBitmap;
    b->monoPattern = bm->mono();
    // Smaller bitmaps repeat to fill the 8 x 8 cell.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern[static_cast<std::size_t>(y * 8 + x)] =
                bm->surf.Row(y % bm->surf.height)[x % bm->surf.width] & 0xFFFFFF;
    return AddObject(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is the shared stock brush, so DeleteObject on it answers FALSE.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    default: return 0;
    }
}

BOOL UnrealizeObject(HGDIOBJ hObject) { return Lookup(hObject) ? TRUE : FALSE; }

// Answers the handle that was selected before, so the caller can put it back, or 0 on failure; a
// region gives its kind instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject) {
    DCObj* dc = DCOf(hdc);
    GdiObject* o = Lookup(hObject);
    if (!dc || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->type) {
    case ObjType::Pen: old = dc->st.pen; dc->st.pen = hObject; break;
    case ObjType::Brush: old = dc->st.brush; dc->st.brush = hObject; break;
    case ObjType::Font: old = dc->st.font; dc->st.font = hObject; break;
    // Choosing the bitmap this DC already holds must skip the IsSelected test, which would find
    // this very DC and refuse.
    case ObjType::Bitmap: {
        if (!dc->memory) return 0;
        // A bitmap lives in one memory DC at a time.
        if (!o->stock && hObject != dc->st.bitmap && IsSelected(hObject)) return 0;
        old = dc->st.bitmap;
        dc->st.bitmap = hObject;
        // The DC now draws on another surface, so a clip worked out for the old one cannot be
        // kept.
        dc->InvalidateClip();
        break;
    }
    case ObjType::Region: {
        // Selecting a region sets the clip region; the answer is its kind.
        int kind = SelectClipRgn(hdc, hObject);
        return static_cast<HGDIOBJ>(kind);
    }
    case ObjType::DC: return 0;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ hObject) {
    GdiObject* o = Lookup(hObject);
    if (!o || o->stock || o->type == ObjType::DC) return FALSE;
    // A selected object stays, since a DC would be left with a dead handle.
    if (o->type != ObjType::Region && IsSelected(hObject)) return FALSE;
    FreeObject(hObject);
    return TRUE;
}

int GetObject(HGDIOBJ hObject, int nCount, void* lpObject) {
    GdiObject* o = Lookup(hObject);
    if (!o || nCount < 0) return 0;
    // Copies at most nCount bytes and answers how many; a null buffer asks for the full size
    // instead.
    auto put = [&](const void* src, int size) {
        int n = std::min(nCount, size);
        if (lpObject && n > 0) std::memcpy(lpObject, src, static_cast<std::size_t>(n));
        return lpObject ? n : size;
    };
    switch (o->type) {
    case ObjType::Pen: {
        auto* p = static_cast<PenObj*>(o);
        LOGPEN lp{static_cast<WORD>(p->style), POINT{static_cast<std::int16_t>(p->width), 0},
                  p->color};
        return put(&lp, sizeof lp);
    }
    case ObjType::Brush: {
        auto* b = static_cast<BrushObj*>(o);
        // For a pattern brush the hatch field carries the bitmap handle, where CreateBrushIndirect
        // reads it.
        LOGBRUSH lb{static_cast<WORD>(b->style), b->color,
                    b->style == BS_PATTERN ? static_cast<int>(b->source) : b->hatch};
        return put(&lb, sizeof lb);
    }
    case ObjType::Bitmap: {
        auto* bm = static_cast<BitmapObj*>(o);
        // Rows count in whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words, 4
        // bytes.
        BITMAP b{0, bm->surf.width, bm->surf.height,
                 ((bm->surf.width * bm->bitsPixel + 15) / 16) * 2,
                 static_cast<BYTE>(bm->planes), static_cast<BYTE>(bm->bitsPixel), nullptr};
        return put(&b, sizeof b);
    }
    case ObjType::Font: return put(&static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
    default: return 0;
    }
}

// ---- regions ----

static int RegionKind(const qel::RectRegion& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The corners may come in any order: (30, 5, 10, 20) becomes left 10, top 5, right 30, bottom 20.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_unique<RegionObj>();
    r->rgn.Add(RECT{static_cast<std::int16_t>(std::min(x1, x2)),
                    static_cast<std::int16_t>(std::min(y1, y2)),
                    static_cast<std::int16_t>(std::max(x1, x2)),
                    static_cast<std::int16_t>(std::max(y1, y2))});
    return AddObject(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0;
}

void SetRectRgn(HRGN hRgn, int x1, int y1, int x2, int y2) {
    if (RegionObj* r = RegionOf(hRgn)) {
        // Add alone would join the new rectangle to the old area.
        r->rgn.Clear();
        r->rgn.Add(RECT{static_cast<std::int16_t>(std::min(x1, x2)),
                        static_cast<std::int16_t>(std::min(y1, y2)),
                        static_cast<std::int16_t>(std::max(x1, x2)),
                        static_cast<std::int16_t>(std::max(y1, y2))});
    }
}

static qel::RectRegion Minus(const qel::RectRegion& a, const qel::RectRegion& b) {
    qel::RectRegion out = a;
    for (const RECT& r : b.Rects()) out.Subtract(r);
    return out;
}

static qel::RectRegion Union(const qel::RectRegion& a, const qel::RectRegion& b) {
    qel::RectRegion out = a;
    for (const RECT& r : b.Rects()) out.Add(r);
    return out;
}

// hSrc2 may be 0 for RGN_COPY. On ERROR the destination stays as it was.
int CombineRgn(HRGN hDest, HRGN hSrc1, HRGN hSrc2, int nCombineMode) {
    RegionObj* d = RegionOf(hDest);
    RegionObj* a = RegionOf(hSrc1);
    RegionObj* b = RegionOf(hSrc2);
    if (!d || !a || (nCombineMode != RGN_COPY && !b)) return ERROR;
    // Built apart, because hDest may also be one of the sources.
    qel::RectRegion out;
    switch (nCombineMode) {
    case RGN_AND: out = a->rgn; out.IntersectWith(b->rgn); break;
    case RGN_OR: out = Union(a->rgn, b->rgn); break;
    // Spans 0 to 10 and 5 to 15 leave 0 to 5 and 10 to 15.
    case RGN_XOR: out = Union(Minus(a->rgn, b->rgn), Minus(b->rgn, a->rgn)); break;
    case RGN_DIFF: out = Minus(a->rgn, b->rgn); break;
    case RGN_COPY: out = a->rgn; break;
    default: return ERROR;
    }
    d->rgn = std::move(out);
    return RegionKind(d->rgn);
}

int OffsetRgn(HRGN hRgn, int x, int y) {
    RegionObj* r = RegionOf(hRgn);
    if (!r) return ERROR;
    r->rgn.Offset(x, y);
    return RegionKind(r->rgn);
}

int GetRgnBox(HRGN hRgn, LPRECT lpRect) {
    RegionObj* r = RegionOf(hRgn);
    if (!r || !lpRect) return ERROR;
    *lpRect = r->rgn.Bounds();
    return RegionKind(r->rgn);
}

BOOL PtInRegion(HRGN hRgn, int x, int y) {
    RegionObj* r = RegionOf(hRgn);
    return r && r->rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN hRgn, const RECT* lpRect) {
    RegionObj* r = RegionOf(hRgn);
    if (!r || !lpRect) return FALSE;
    // Tests the rectangles and not the bounds, so a rectangle lying in a gap answers FALSE.
    for (const RECT& x : r->rgn.Rects())
        if (qel::RectIntersect(x, *lpRect, nullptr)) return TRUE;
    return FALSE;
}

// Compares area, not rectangle lists: regions are equal when neither has a part outside the other,
// however they are cut up. Two empty regions are equal.
BOOL EqualRgn(HRGN h1, HRGN h2) {
    RegionObj* a = RegionOf(h1);
    RegionObj* b = RegionOf(h2);
    if (!a || !b) return FALSE;
    return Minus(a->rgn, b->rgn).Empty() && Minus(b->rgn, a->rgn).Empty() ? TRUE : FALSE;
}
