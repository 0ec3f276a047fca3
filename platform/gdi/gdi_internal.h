// Inside the drawing layer: the object table, DC state, colour domains and
// the shared pixel helpers. Not for use outside platform/gdi.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace qel::gdi {

enum class ObjType : std::uint8_t { Pen, Brush, Bitmap, Font, Region, DC };

struct GdiObject {
    explicit GdiObject(ObjType t) : type(t) {}
    virtual ~GdiObject() = default;
    ObjType type;
    bool stock = false;
};

struct PenObj : GdiObject {
    PenObj() : GdiObject(ObjType::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : GdiObject {
    BrushObj() : GdiObject(ObjType::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    HBITMAP source = 0;  // what GetObject reports for a pattern brush
    // Pattern brushes: 8 x 8 pixels, row-major; a monochrome pattern holds
    // only 0x000000 and 0xFFFFFF and takes the DC's colours when drawn.
    bool monoPattern = false;
    std::array<std::uint32_t, 64> pattern{};
};

struct BitmapObj : GdiObject {
    BitmapObj() : GdiObject(ObjType::Bitmap) {}
    Surface surf;
    int planes = 1;
    int bitsPixel = 1;
    bool mono() const { return planes == 1 && bitsPixel == 1; }
    int dimX = 0, dimY = 0;
};

struct RealFont;  // font.cpp

struct FontObj : GdiObject {
    FontObj() : GdiObject(ObjType::Font) {}
    LOGFONT lf{};
    std::shared_ptr<RealFont> real;  // made at first use
};

struct RegionObj : GdiObject {
    RegionObj() : GdiObject(ObjType::Region) {}
    RectRegion rgn;
};

// What SaveDC keeps.
struct DCState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;  // memory DCs
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int charExtra = 0;
    int textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    POINT vpOrg{0, 0}, winOrg{0, 0};
    POINT pos{0, 0};
    POINT brushOrg{0, 0};
    bool hasUserClip = false;
    RectRegion userClip;  // device coordinates
};

struct DCObj : GdiObject {
    DCObj() : GdiObject(ObjType::DC) {}
    bool memory = false;
    Surface* surface = nullptr;  // window/screen DCs
    POINT origin{0, 0};          // surface pixels of device (0,0)
    RectRegion baseClip;         // surface pixels (window DCs)
    DCState st;
    std::vector<DCState> saved;

    // Effective clip in surface pixels, recomputed when dirty.
    const RectRegion& Clip();
    void InvalidateClip() { clipValid_ = false; }

private:
    RectRegion clip_;
    bool clipValid_ = false;
    int clipW_ = -1, clipH_ = -1;  // the surface size the clip was made for
};

// ---- object table ----
HGDIOBJ AddObject(std::unique_ptr<GdiObject> obj);
GdiObject* Lookup(HGDIOBJ h);
void FreeObject(HGDIOBJ h);  // no checks
template <class T> T* LookupAs(HGDIOBJ h, ObjType t) {
    GdiObject* o = Lookup(h);
    return o && o->type == t ? static_cast<T*>(o) : nullptr;
}
inline DCObj* DCOf(HDC h) { return LookupAs<DCObj>(h, ObjType::DC); }
inline PenObj* PenOf(HPEN h) { return LookupAs<PenObj>(h, ObjType::Pen); }
inline BrushObj* BrushOf(HBRUSH h) { return LookupAs<BrushObj>(h, ObjType::Brush); }
inline BitmapObj* BitmapOf(HBITMAP h) { return LookupAs<BitmapObj>(h, ObjType::Bitmap); }
inline FontObj* FontObjOf(HFONT h) { return LookupAs<FontObj>(h, ObjType::Font); }
inline RegionObj* RegionOf(HRGN h) { return LookupAs<RegionObj>(h, ObjType::Region); }
void EnsureStock();
HBITMAP DefaultBitmap();  // the stock 1 x 1 monochrome bitmap
void InitDCState(DCState& st);
void ForEachDC(void (*fn)(DCObj&, void*), void* ctx);

// ---- targets and colours ----
// The domain raster operations work in: 4-bit palette indexes on a 16-colour
// display (so that inversion maps palette colours to palette colours, as the
// hardware did), 24-bit RGB in true colour, and 0 / 0xFFFFFF on monochrome.
enum class Domain : std::uint8_t { Mono, Vga, True };

extern const std::array<std::uint32_t, 16> kVgaPalette;  // 0x00RRGGBB
int VgaIndexOfPixel(std::uint32_t px);
std::uint32_t SnapPixel(std::uint32_t px);  // to the display's palette
std::uint32_t RgbToPixel(COLORREF c);       // no snapping
std::uint32_t MonoOfColor(COLORREF c);      // 0 or 0xFFFFFF by brightness

struct Target {
    Surface* surf = nullptr;
    Domain domain = Domain::True;
    bool markDirty = false;
    POINT origin{0, 0};  // surface pixels of device (0,0)
    const RectRegion* clip = nullptr;  // surface pixels
};
Target TargetOf(DCObj& dc);
Domain DomainOfDC(DCObj& dc);
// Colour as a value of the target's domain, and domain values to/from pixels.
std::uint32_t ColorValue(Domain d, COLORREF c);
inline std::uint32_t Encode(Domain d, std::uint32_t px) {
    return d == Domain::Vga ? static_cast<std::uint32_t>(VgaIndexOfPixel(px)) : px & 0xFFFFFFu;
}
inline std::uint32_t Decode(Domain d, std::uint32_t v) {
    return d == Domain::Vga ? kVgaPalette[v & 15] : v & 0xFFFFFFu;
}
inline std::uint32_t DomainMask(Domain d) { return d == Domain::Vga ? 15u : 0xFFFFFFu; }

void AddDirty(Target& t, const RECT& r);

// The ternary raster operation by truth-table index (P 0xF0, S 0xCC, D 0xAA).
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}
inline bool RopUsesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool RopUsesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
inline bool RopUsesDest(std::uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }
// The binary pen mix R2_* as a ternary code with the pen as pattern.
std::uint8_t Rop2ToRop3(int rop2);

// A brush realised for a DC: 64 domain values, or solid.
struct RealBrush {
    bool null = true;
    std::array<std::uint32_t, 64> v{};
    POINT org{0, 0};  // surface pixels of the pattern's origin
    // Pattern cells left alone (the gaps of a hatched brush when TRANSPARENT).
    std::uint64_t holes = 0;
    static int Index(int x, int y, POINT o) { return ((y - o.y) & 7) * 8 + ((x - o.x) & 7); }
    std::uint32_t At(int x, int y) const { return v[static_cast<std::size_t>(Index(x, y, org))]; }
    bool Hole(int x, int y) const { return holes && ((holes >> Index(x, y, org)) & 1); }
};
RealBrush RealizeBrush(DCObj& dc, HBRUSH h);

// Fills a device rectangle (already in device coordinates, not yet clipped)
// with the brush through the ternary code; no source.
void PatFill(DCObj& dc, const RECT& devRect, const RealBrush& b, std::uint8_t code);

// Logical to device.
inline POINT ToDevice(const DCState& st, int x, int y) {
    return POINT{static_cast<std::int16_t>(x - st.winOrg.x + st.vpOrg.x),
                 static_cast<std::int16_t>(y - st.winOrg.y + st.vpOrg.y)};
}
RECT ToDeviceRect(const DCState& st, int l, int t, int r, int b);  // normalised

// ---- fonts (font.cpp) ----
struct Glyph {
    int left = 0, top = 0;  // bitmap offset from the pen position on the baseline
    int width = 0, rows = 0, pitch = 0;
    int advance = 0;
    std::vector<std::uint8_t> bits;  // 1 bit a pixel, MSB first
};
// A realised font. Glyphs are loaded when first measured or drawn.
struct RealFont {
    TEXTMETRIC tm{};
    std::string face;
    int underlinePos = 1, underlineThick = 1;  // below the baseline
    const Glyph& GlyphOf(unsigned char c);
    int Advance(unsigned char c) { return GlyphOf(c).advance; }
    struct Impl;
    std::shared_ptr<Impl> impl;
    std::array<std::unique_ptr<Glyph>, 256> glyphs;
};
RealFont& FontOfDC(DCObj& dc);
int TextWidth(RealFont& f, const char* s, int n, int charExtra);
// Draws text with its cell's top left at device (x, y); no background.
void DrawGlyphs(DCObj& dc, RealFont& f, int devx, int devy, const char* s, int n,
                const RECT* devClip);
HFONT MakeStockFont(int idx);

// fontmatch.cpp: the face that stands for a logical font.
enum class FontKind { Sans, Serif, Mono };
struct FaceMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;    // the file's own weight is bold
    bool italic = false;  // the file's own slant
};
FontKind KindOf(const LOGFONT& lf);
// False when no face at all can be had.
bool FindFace(const LOGFONT& lf, bool bold, bool italic, FaceMatch* out);
// Writes the answers fontconfig gave in this run for the next start (done at
// exit); tests call it themselves.
void SaveFontMatches();
int FontconfigMatchesForTests();
// Forgets the answers in memory, as a new process would start.
void ForgetFontMatchesForTests();

}  // namespace qel::gdi
