// Fonts: logical fonts realised through FreeType (the faces found by
// fontmatch.cpp), rendered without anti-aliasing, with per-font glyph caches
// filled as glyphs are first measured or drawn. One FreeType face per font
// file; each realised font has a size of its own on it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {

namespace {

// The library handle is made on the first call and kept for the whole process. Nothing calls
// FT_Done_FreeType, so faces still held by static caches can be closed while statics are being
// destroyed.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// One open font file, shared by every font realised from it. FreeType reads
// it through read calls rather than a mapping of the whole file: it keeps
// the few tables it needs and reads each glyph when it is loaded.
struct SharedFace {
    FT_StreamRec stream{};
    FT_Face face = nullptr;
    // A descriptor of -1 means no open file; the stream record starts zeroed, and 0 would be a
    // valid descriptor to close. FreeType keeps the address of stream, so the struct has to stay
    // where it was allocated while face is open.
    SharedFace() { stream.descriptor.value = -1; }
    ~SharedFace() {
        if (face) FT_Done_Face(face);  // closes the stream
        else if (stream.descriptor.value >= 0) close(static_cast<int>(stream.descriptor.value));
    }
};

// pread takes its own offset, so reads do not depend on a file position. A short count at the end
// of the file or on an error tells FreeType that the read failed; an interrupted call is simply
// repeated.
unsigned long ReadFontFile(FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const int fd = static_cast<int>(s->descriptor.value);
    if (count == 0) return offset <= s->size ? 0 : 1;  // a seek: non-zero fails it
    unsigned long got = 0;
    while (got < count) {
        ssize_t n = pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<unsigned long>(n);
    }
    return got;
}

// Resetting the descriptor to -1 keeps the destructor of SharedFace from closing it a second time
// when FT_Open_Face has failed and already closed the stream.
void CloseFontFile(FT_Stream s) {
    if (s->descriptor.value >= 0) close(static_cast<int>(s->descriptor.value));
    s->descriptor.value = -1;
}

std::shared_ptr<SharedFace> OpenFace(const std::string& file, int index) {
    // The entries are weak: a face stays open only while some realised font holds it, and a later
    // request for an expired entry opens the file again.
    static std::map<std::pair<std::string, int>, std::weak_ptr<SharedFace>> open;
    auto& slot = open[{file, index}];
    if (auto f = slot.lock()) return f;
    auto f = std::make_shared<SharedFace>();
    // The global scope is spelled out because the static map above is also called open.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    // From here the descriptor belongs to f, so the early return below needs no close of its own.
    f->stream.descriptor.value = fd;
    f->stream.size = static_cast<unsigned long>(st.st_size);
    f->stream.read = ReadFontFile;
    f->stream.close = CloseFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &f->stream;
    if (FT_Open_Face(Library(), &args, index, &f->face) != 0) {
        f->face = nullptr;  // the stream is closed by FreeType or by the destructor
        return nullptr;
    }
    slot = f;
    return f;
}

}  // namespace

// One realised size on a shared face. The destructor body runs before the members are destroyed,
// so the size is released while shared still keeps its face open.
struct RealFont::Impl {
    std::shared_ptr<SharedFace> shared;
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool synthBold = false;
    bool sheared = false;
    // The face's current size and slant are this font's.
    void Activate() const {
        FT_Activate_Size(size);
        // The matrix is in 16.16 fixed point: 0x3800 / 0x10000 is 0.21875, so a point 16 pixels
        // above the baseline moves 3.5 pixels to the right. The transform sits on the shared face,
        // so an upright font has to clear it with a null matrix or it would inherit another font's
        // slant.
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face, sheared ? &shear : nullptr, nullptr);
    }
    ~Impl() {
        if (size) FT_Done_Size(size);
    }
};

namespace {

// Bytes 0x80-0x9F of code page 1252; the five holes show as themselves.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80-0x9F the code page agrees with the first 256 Unicode values, so the byte is its own
// code point. Byte 0x80 takes entry 0 and becomes 0x20AC.
unsigned CodePoint(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return c;
}

bool IEquals(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

struct FontKey {
    std::string file;
    int index, height, width, weight;
    bool italic, synthBold, underline, strike;
    BYTE pitchFamily, charSet;
    // The tuple holds references, so comparing two keys copies no file name; fields are compared
    // in the order listed.
    auto Tie() const {
        return std::tie(file, index, height, width, weight, italic, synthBold, underline, strike,
                        pitchFamily, charSet);
    }
    bool operator<(const FontKey& o) const { return Tie() < o.Tie(); }
};

// Holds strong references and nothing erases them, so a realised font, its glyphs and its open
// face last until the process ends.
std::map<FontKey, std::shared_ptr<RealFont>>& FontCache() {
    static std::map<FontKey, std::shared_ptr<RealFont>> c;
    return c;
}

constexpr int kDefaultCell = 16;
constexpr double kSystemNarrowing = 0.92;

// Measuring and drawing load with the same flags, so the hinted advance used for layout is the one
// the drawn glyph has.
FT_Int32 LoadFlags() { return FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME; }

// The advance of the glyph just loaded, in whole pixels.
int LoadedAdvance(const RealFont::Impl& impl) {
    // Advances come in 1/64 pixel; adding 32 rounds to the nearest whole one: 7.5 pixels is 480,
    // and (480 + 32) >> 6 is 8. Synthetic bold adds the column by which GlyphOf thickens the
    // outline, but a zero advance stays zero.
    int adv = static_cast<int>((impl.face->glyph->advance.x + 32) >> 6);
    if (impl.synthBold && adv > 0) ++adv;
    return adv;
}

// Character 127, the placeholder of password boxes, is no glyph in the
// faces we use; it shows as the solid block of the period's system font, as
// wide as a digit (less a column, so that each one counts) and as high as a
// capital.
constexpr unsigned char kSolidBlock = 0x7F;

// If the digit fails to load the glyph stays empty; if only the capital fails it keeps its advance
// and draws nothing. With a digit 9 pixels wide the block is 8 wide and one byte a row.
void MakeSolidBlock(const RealFont::Impl& impl, Glyph& g) {
    FT_Face face = impl.face;
    if (FT_Load_Char(face, '0', LoadFlags()) != 0) return;
    // Must be read before 'H' is loaded, since both loads use the face's single glyph slot.
    g.advance = LoadedAdvance(impl);
    if (FT_Load_Char(face, 'H', LoadFlags()) != 0) return;
    g.top = std::max(1, static_cast<int>((face->glyph->metrics.horiBearingY + 32) >> 6));
    // As many rows as the top is high, so the block stands exactly on the baseline.
    g.rows = g.top;
    g.width = std::max(1, g.advance - 1);
    g.pitch = (g.width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.bits[static_cast<std::size_t>(y) * g.pitch + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// Finds the face, then returns the cached font or sizes a new one and derives its metrics. Returns
// null when no face is found or it cannot be opened; such failures are not cached, as the font
// enters the cache only at the very end.
std::shared_ptr<RealFont> Realize(const LOGFONT& lf) {
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;
    FaceMatch m;
    if (!FindFace(lf, wantBold, wantItalic, &m)) return nullptr;
    const FontKind kind = KindOf(lf);
    FontKey key{m.file, m.index, lf.lfHeight, lf.lfWidth, lf.lfWeight, wantItalic,
                wantBold && !m.bold, lf.lfUnderline != 0, lf.lfStrikeOut != 0,
                lf.lfPitchAndFamily, lf.lfCharSet};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    auto shared = OpenFace(m.file, m.index);
    if (!shared) return nullptr;
    auto f = std::make_shared<RealFont>();
    f->impl = std::make_shared<RealFont::Impl>();
    RealFont::Impl& impl = *f->impl;
    impl.shared = shared;
    impl.face = shared->face;
    // A new size object is not current until activated, and FT_Set_Char_Size works on the current
    // one. Without the Activate below, the sizing would alter another font's size on the same
    // face.
    if (FT_New_Size(impl.face, &impl.size) != 0) {
        impl.size = nullptr;
        return nullptr;
    }
    impl.Activate();
    FT_Face face = impl.face;
    // Set before anything is measured, because LoadedAdvance widens by it.
    impl.synthBold = key.synthBold;
    f->face = m.family;

    const double upem = face->units_per_EM ? face->units_per_EM : 2048;
    // The face's descender is negative below the baseline; winD is kept as a positive distance.
    double winA = face->ascender, winD = -face->descender;
    double lineGapExtra = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winA = os2->usWinAscent;
        winD = os2->usWinDescent;
        // The part of the line gap not already covered by the taller Windows cell. With winA +
        // winD of 2400, an hhea extent of 2300 and a gap of 150, 50 units remain; a negative
        // result is later cut to 0.
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
            lineGapExtra = hhea->Line_Gap - ((winA + winD) - (hhea->Ascender - hhea->Descender));
    }
    // Positive heights are cells, negative ones the em; ascent + descent is
    // the cell exactly.
    int height = lf.lfHeight == 0 ? kDefaultCell : lf.lfHeight;
    double em;
    int ascent, descent;
    // For a height of 16 with upem 2048, winA 1854 and winD 434, em is 16 * 2048 / 2288 = 14.32,
    // ascent rounds to 13 and descent takes the remaining 3. Rounding descent separately could
    // miss the requested cell by a pixel.
    if (height > 0) {
        height = std::min(height, 512);
        em = height * upem / (winA + winD);
        ascent = static_cast<int>(std::lround(winA * height / (winA + winD)));
        descent = height - ascent;
    } else {
        // Here the em is given and the cell follows: with the same face, -13 gives ascent 12,
        // descent 3 and a cell of 15.
        em = std::min(-height, 512);
        ascent = static_cast<int>(std::lround(winA * em / upem));
        descent = static_cast<int>(std::lround(winD * em / upem));
        height = ascent + descent;
    }
    if (em < 1) em = 1;
    // The period's system font was narrower than the sans-serif faces that
    // stand in for it; at their own width its labels overflow the dialogs
    // laid out in its units.
    double emX = IEquals(lf.lfFaceName, "System") ? em * kSystemNarrowing : em;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so em goes in as pixels.
    // Horizontal and vertical sizes are separate so that the width can change without touching the
    // height.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                     static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    // The average width weighs the lower-case letters and the space by their
    // frequency in English text, the way the old font tables defined it.
    auto aveAt = [&](bool keep) {
        // The weights, for a to z and then the space, add up to 1000, which is why the sum is
        // divided by 1000.
        static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                        56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};
        long sum = 0;
        for (int i = 0; i < 27; ++i) {
            const auto c = static_cast<unsigned char>(i < 26 ? 'a' + i : ' ');
            int adv = 0;
            // With keep the advance goes through the font's glyph cache; without it the glyph is
            // loaded and forgotten. The trial measurement before stretching must not be kept, or
            // glyphs of the wrong width would stay in the cache.
            if (keep) adv = f->Advance(c);
            else if (FT_Load_Char(face, CodePoint(c), LoadFlags()) == 0) adv = LoadedAdvance(impl);
            sum += weights[i] * adv;
        }
        // A mean of 6.2 pixels sums to 6200, and 7199 / 1000 gives 7; an exact 7 stays 7.
        return static_cast<int>((sum + 999) / 1000);  // rounded up: room for the text, never short
    };
    // Zero or a negative width leaves the face at its natural proportions.
    const int reqWidth = std::min(lf.lfWidth, 512);
    if (reqWidth > 0) {
        // A requested average width stretches the face horizontally.
        int natural = std::max(1, aveAt(false));
        emX = em * reqWidth / natural;
        // Only the horizontal size changes, so the ascent and descent worked out above remain
        // valid.
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                         static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    }
    // Size and slant are final from here on, so the glyph cache may be filled by the metrics
    // below. An upright face standing in for an italic is slanted; one that is already italic is
    // not slanted twice.
    impl.sheared = wantItalic && !m.italic;
    impl.Activate();

    TEXTMETRIC& tm = f->tm;
    tm.tmHeight = height;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    // The part of the cell above the em: a cell of 16 with em 14.32 leaves 2.
    tm.tmInternalLeading = std::max(0, height - static_cast<int>(std::lround(em)));
    tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(lineGapExtra * em / upem)));
    tm.tmAveCharWidth = reqWidth > 0 ? reqWidth : aveAt(true);
    // A monospaced kind reports the advance of 'x' in place of either value above.
    if (kind == FontKind::Mono) tm.tmAveCharWidth = f->Advance('x');
    // The face's widest glyph at this size, from its metrics: no glyph need
    // be loaded for it, and no character is wider.
    tm.tmMaxCharWidth = std::max(tm.tmAveCharWidth,
                                 static_cast<int>((FT_MulFix(face->max_advance_width, face->size->metrics.x_scale) + 63) >> 6) +
                                     (impl.synthBold ? 1 : 0));
    // Reports the weight actually shown, bold or normal, not the number asked for.
    tm.tmWeight = (m.bold || key.synthBold) ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = wantItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    const BYTE family = kind == FontKind::Mono ? FF_MODERN : kind == FontKind::Serif ? FF_ROMAN : FF_SWISS;
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    // The low pitch bit has an inverted sense in Windows: set means variable pitch.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | (fixed ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    // The position is negative below the baseline, so it is negated into pixels downwards. At em
    // 14.32 and upem 2048, -217 gives 2, which descent 3 just allows. The inner max keeps the
    // upper bound from falling below 1, as std::clamp requires.
    f->underlinePos = std::clamp(
        static_cast<int>(std::lround(-face->underline_position * em / upem)), 1, std::max(1, descent - 1));
    f->underlineThick = std::max(1, static_cast<int>(std::lround(face->underline_thickness * em / upem)));
    cache[key] = f;
    return f;
}

LOGFONT DefaultLogFont() {
    LOGFONT lf{};
    lf.lfHeight = kDefaultCell;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "System");
    return lf;
}

}  // namespace

// Builds the glyph on first use. The slot is filled before anything can fail, so a character that
// cannot be loaded or rendered is remembered as it stands and not tried again at each use.
const Glyph& RealFont::GlyphOf(unsigned char c) {
    auto& slot = glyphs[c];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    if (c < 0x20 || !impl->face) return g;
    FT_Face face = impl->face;
    // Other fonts may share this face and have left their own size or slant on it.
    impl->Activate();
    if (c == kSolidBlock) {
        MakeSolidBlock(*impl, g);
        return g;
    }
    if (FT_Load_Char(face, CodePoint(c), LoadFlags()) != 0) return g;
    g.advance = LoadedAdvance(*impl);
    // 64 units widen the outline by one pixel, horizontally only, matching the extra column in
    // LoadedAdvance. It has to happen between loading and rendering; an embedded bitmap has no
    // outline to thicken.
    if (impl->synthBold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
    // On failure the advance is already set, so the character keeps its space but draws nothing.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // Rows are packed to whole bytes, 9 pixels taking 2. FreeType's rows may be padded further, so
    // they are copied one at a time.
    g.pitch = (g.width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
        // A negative pitch means the bottom row is stored first: of 10 rows, row 0 is then read
        // from stored row 9.
        if (bm.pitch < 0) src = bm.buffer + static_cast<long>(g.rows - 1 - y) * -bm.pitch;
        std::memcpy(g.bits.data() + static_cast<std::size_t>(y) * g.pitch, src,
                    static_cast<std::size_t>(g.pitch));
    }
    return g;
}

// Realises the selected font on first need and keeps it on the font object. A handle that is no
// font falls back to the system stock font.
RealFont& FontOfDC(DCObj& dc) {
    FontObj* fo = FontObjOf(dc.st.font);
    if (!fo) fo = FontObjOf(GetStockObject(SYSTEM_FONT));
    if (!fo->real) {
        fo->real = Realize(fo->lf);
        if (!fo->real) {
            // No face at all is a broken installation; an empty font keeps
            // drawing code safe.
            static std::shared_ptr<RealFont> empty = [] {
                // Its impl exists but has a null face, which GlyphOf and DrawGlyphs test for; the
                // ascent and descent add up to kDefaultCell.
                auto f = std::make_shared<RealFont>();
                f->impl = std::make_shared<RealFont::Impl>();
                f->tm.tmHeight = kDefaultCell;
                f->tm.tmAscent = 13;
                f->tm.tmDescent = 3;
                return f;
            }();
            fo->real = empty;
        }
    }
    return *fo->real;
}

// charExtra is added after every character, the last included, just as DrawGlyphs moves its pen,
// so measured and drawn runs agree.
int TextWidth(RealFont& f, const char* s, int n, int charExtra) {
    int w = 0;
    for (int i = 0; i < n; ++i) w += f.Advance(static_cast<unsigned char>(s[i])) + charExtra;
    return w;
}

// devx and devy give the top left of the text cell, not the baseline; the ascent is added to reach
// that.
void DrawGlyphs(DCObj& dc, RealFont& f, int devx, int devy, const char* s, int n,
                const RECT* devClip) {
    Target t = TargetOf(dc);
    if (!t.surf || !f.impl->face) return;
    const std::uint32_t px = Decode(t.domain, ColorValue(t.domain, dc.st.textColor));
    // A copy, so that narrowing it by devClip leaves the DC's own clip as it was.
    RectRegion clip = *t.clip;
    if (devClip) clip.IntersectWith(RectOffset(*devClip, t.origin.x, t.origin.y));
    int penX = devx + t.origin.x;
    const int baseY = devy + t.origin.y + f.tm.tmAscent;
    // What the run changed, one rectangle for the whole run: pixels already
    // of the text's colour need not show again, and one rectangle is less to
    // present than one a glyph.
    RECT changed{32767, 32767, -32768, -32768};
    for (int i = 0; i < n; ++i) {
        const Glyph& g = f.GlyphOf(static_cast<unsigned char>(s[i]));
        if (g.width > 0 && g.rows > 0) {
            const int gx = penX + g.left, gy = baseY - g.top;
            RECT box{static_cast<std::int16_t>(gx), static_cast<std::int16_t>(gy),
                     static_cast<std::int16_t>(gx + g.width), static_cast<std::int16_t>(gy + g.rows)};
            for (const RECT& c : clip.Rects()) {
                RECT r;
                if (!RectIntersect(c, box, &r)) continue;
                for (int y = r.top; y < r.bottom; ++y) {
                    const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(y - gy) * g.pitch;
                    std::uint32_t* row = t.surf->Row(y);
                    for (int x = r.left; x < r.right; ++x) {
                        const int bx = x - gx;
                        // The leftmost pixel is the highest bit: bx 10 is byte 1, mask 0x20. On a
                        // surface with coverage, pixels already of the colour are written too.
                        if (!(bits[bx >> 3] & (0x80 >> (bx & 7))) || (row[x] == px && !t.surf->coverage)) continue;
                        row[x] = px;
                        changed.left = std::min<std::int16_t>(changed.left, static_cast<std::int16_t>(x));
                        // Right and bottom are exclusive, hence the + 1.
                        changed.right = std::max<std::int16_t>(changed.right, static_cast<std::int16_t>(x + 1));
                        changed.top = std::min<std::int16_t>(changed.top, static_cast<std::int16_t>(y));
                        changed.bottom = std::max<std::int16_t>(changed.bottom, static_cast<std::int16_t>(y + 1));
                    }
                }
            }
        }
        // The pen moves for blank and clipped glyphs as well, so the rest of the run keeps its
        // place.
        penX += g.advance + dc.st.charExtra;
    }
    AddDirty(t, changed);
}

// Starts from the bold system font and changes only what differs, so an index not listed also
// yields the system font.
HFONT MakeStockFont(int idx) {
    LOGFONT lf = DefaultLogFont();
    switch (idx) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: break;
    case ANSI_VAR_FONT:
        lf.lfHeight = 13;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Helv");
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        lf.lfCharSet = idx == OEM_FIXED_FONT ? OEM_CHARSET : ANSI_CHARSET;
        std::strcpy(lf.lfFaceName, idx == SYSTEM_FIXED_FONT ? "System Fixed" : "Courier");
        break;
    }
    return CreateFontIndirect(&lf);
}

}  // namespace qel::gdi

using namespace qel;
using namespace qel::gdi;

// Only stores the description; no face is looked for until FontOfDC first needs the font. A null
// pointer gives handle 0.
HFONT CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (!lpLogFont) return 0;
    auto f = std::make_unique<FontObj>();
    f->lf = *lpLogFont;
    // The caller's name may fill the whole array; the forced terminator keeps later string
    // comparisons inside it.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return AddObject(std::move(f));
}

HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                 BYTE cItalic, BYTE cUnderline, BYTE cStrikeOut, BYTE cCharSet,
                 BYTE cOutputPrecision, BYTE cClipPrecision, BYTE cQuality,
                 BYTE cPitchAndFamily, LPCSTR lpFacename) {
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = cItalic;
    lf.lfUnderline = cUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = cCharSet;
    lf.lfOutPrecision = cOutputPrecision;
    lf.lfClipPrecision = cClipPrecision;
    lf.lfQuality = cQuality;
    lf.lfPitchAndFamily = cPitchAndFamily;
    // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
    // terminated. A null name stays empty, and the pitch and family bits then choose the kind of
    // face.
    if (lpFacename) std::strncpy(lf.lfFaceName, lpFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !tm) return FALSE;
    *tm = FontOfDC(*dc).tm;
    return TRUE;
}

// Gives the family of the face found, which may differ from the name asked for. The result
// excludes the terminator: with nCount 5, "Arimo" is cut to "Arim" and 4 is returned.
int GetTextFace(HDC hdc, int nCount, LPSTR lpFacename) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !lpFacename || nCount <= 0) return 0;
    const std::string& face = FontOfDC(*dc).face;
    int n = std::min<int>(nCount - 1, static_cast<int>(face.size()));
    std::memcpy(lpFacename, face.data(), static_cast<std::size_t>(n));
    lpFacename[n] = '\0';
    return n;
}

// Both ends are included, so lpBuffer needs room for wLastChar - wFirstChar + 1 values.
BOOL GetCharWidth(HDC hdc, WORD wFirstChar, WORD wLastChar, LPINT lpBuffer) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !lpBuffer || wFirstChar > wLastChar || wLastChar > 255) return FALSE;
    RealFont& f = FontOfDC(*dc);
    for (int c = wFirstChar; c <= wLastChar; ++c) *lpBuffer++ = f.Advance(static_cast<unsigned char>(c));
    return TRUE;
}
