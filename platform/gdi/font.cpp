// Fonts: logical fonts realised through fontconfig and FreeType, rendered
// without anti-aliasing, with per-font glyph caches.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "platform/gdi/gdi_internal.h"

namespace qel::gdi {

struct RealFont::Impl {
    FT_Face face = nullptr;
    bool synthBold = false;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Bytes 0x80-0x9F of code page 1252; the five holes show as themselves.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned CodePoint(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return c;
}

enum class Kind { Sans, Serif, Mono };

bool IEquals(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

Kind KindOf(const LOGFONT& lf) {
    const char* n = lf.lfFaceName;
    for (const char* m : {"Courier", "Courier New", "Terminal", "Fixedsys", "System Fixed",
                          "Liberation Mono", "DejaVu Sans Mono", "Cousine", "Monospace"})
        if (IEquals(n, m)) return Kind::Mono;
    for (const char* s : {"Tms Rmn", "Times", "Times New Roman", "Roman", "Liberation Serif",
                          "DejaVu Serif", "Tinos", "Serif"})
        if (IEquals(n, s)) return Kind::Serif;
    if (n[0] == '\0' || !(IEquals(n, "Helv") || IEquals(n, "System") || IEquals(n, "Helvetica") ||
                          IEquals(n, "Arial") || IEquals(n, "MS Sans Serif"))) {
        if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
            return Kind::Mono;
        if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Kind::Serif;
    }
    return Kind::Sans;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;    // the file's own weight is bold
    bool italic = false;  // the file's own slant
};

// Asks fontconfig for one family; answers false unless that family itself
// (not a substitute) is installed.
bool MatchFamily(const char* family, bool bold, bool italic, Match* out) {
    static bool inited = [] {
        if (!FcInit()) return false;
        // Hands fontconfig's configuration back at exit, so that leak checks
        // see only our own allocations.
        std::atexit(FcFini);
        return true;
    }();
    if (!inited) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return false;
    bool ok = false;
    FcChar8* fam = nullptr;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
        IEquals(reinterpret_cast<const char*>(fam), family)) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(m, FC_SLANT, 0, &slant);
        out->file = reinterpret_cast<const char*>(file);
        out->index = index;
        out->family = reinterpret_cast<const char*>(fam);
        out->bold = weight >= FC_WEIGHT_DEMIBOLD;
        out->italic = slant != FC_SLANT_ROMAN;
        ok = true;
    }
    FcPatternDestroy(m);
    return ok;
}

bool FindFace(const LOGFONT& lf, bool bold, bool italic, Match* out) {
    static std::map<std::string, std::pair<bool, Match>> cache;
    const Kind kind = KindOf(lf);
    std::string key = std::string(lf.lfFaceName) + "|" + std::to_string(static_cast<int>(kind)) +
                      (bold ? "b" : "") + (italic ? "i" : "");
    auto it = cache.find(key);
    if (it != cache.end()) {
        *out = it->second.second;
        return it->second.first;
    }
    std::vector<std::string> names;
    // A real family asked for by name comes first.
    if (lf.lfFaceName[0]) names.emplace_back(lf.lfFaceName);
    switch (kind) {
    case Kind::Sans: names.insert(names.end(), {"Liberation Sans", "Arimo", "DejaVu Sans"}); break;
    case Kind::Serif: names.insert(names.end(), {"Liberation Serif", "Tinos", "DejaVu Serif"}); break;
    case Kind::Mono: names.insert(names.end(), {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}); break;
    }
    names.insert(names.end(), {"Liberation Sans", "DejaVu Sans"});
    bool found = false;
    for (const std::string& n : names)
        if (MatchFamily(n.c_str(), bold, italic, out)) {
            found = true;
            break;
        }
    if (!found) {
        // Whatever fontconfig gives for a generic name, rather than nothing.
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(
            kind == Kind::Mono ? "monospace" : kind == Kind::Serif ? "serif" : "sans-serif"));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
                out->file = reinterpret_cast<const char*>(file);
                if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
                    out->family = reinterpret_cast<const char*>(fam);
                found = true;
            }
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
    }
    cache[key] = {found, *out};
    return found;
}

struct FontKey {
    std::string file;
    int index, height, width, weight;
    bool italic, synthBold, underline, strike;
    BYTE pitchFamily, charSet;
    auto Tie() const {
        return std::tie(file, index, height, width, weight, italic, synthBold, underline, strike,
                        pitchFamily, charSet);
    }
    bool operator<(const FontKey& o) const { return Tie() < o.Tie(); }
};

std::map<FontKey, std::shared_ptr<RealFont>>& FontCache() {
    static std::map<FontKey, std::shared_ptr<RealFont>> c;
    return c;
}

constexpr int kDefaultCell = 16;
constexpr double kSystemNarrowing = 0.92;

FT_Int32 LoadFlags() { return FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME; }

int AdvanceOf(RealFont& f, unsigned char c) {
    FT_Face face = f.impl->face;
    if (FT_Load_Char(face, CodePoint(c), LoadFlags()) != 0) return 0;
    int adv = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (f.impl->synthBold && adv > 0) ++adv;
    return adv;
}

std::shared_ptr<RealFont> Realize(const LOGFONT& lf) {
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;
    Match m;
    if (!FindFace(lf, wantBold, wantItalic, &m)) return nullptr;
    const Kind kind = KindOf(lf);
    FontKey key{m.file, m.index, lf.lfHeight, lf.lfWidth, lf.lfWeight, wantItalic,
                wantBold && !m.bold, lf.lfUnderline != 0, lf.lfStrikeOut != 0,
                lf.lfPitchAndFamily, lf.lfCharSet};
    auto& cache = FontCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    auto f = std::make_shared<RealFont>();
    f->impl = std::make_shared<RealFont::Impl>();
    if (FT_New_Face(Library(), m.file.c_str(), m.index, &f->impl->face) != 0) return nullptr;
    FT_Face face = f->impl->face;
    f->impl->synthBold = key.synthBold;
    f->face = m.family;

    const double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winA = face->ascender, winD = -face->descender;
    double lineGapExtra = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winA = os2->usWinAscent;
        winD = os2->usWinDescent;
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
            lineGapExtra = hhea->Line_Gap - ((winA + winD) - (hhea->Ascender - hhea->Descender));
    }
    // Positive heights are cells, negative ones the em; ascent + descent is
    // the cell exactly.
    int height = lf.lfHeight == 0 ? kDefaultCell : lf.lfHeight;
    double em;
    int ascent, descent;
    if (height > 0) {
        height = std::min(height, 512);
        em = height * upem / (winA + winD);
        ascent = static_cast<int>(std::lround(winA * height / (winA + winD)));
        descent = height - ascent;
    } else {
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
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                     static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    // The average width weighs the lower-case letters and the space by their
    // frequency in English text, the way the old font tables defined it.
    auto aveAt = [&]() {
        static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                        56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};
        long sum = 0;
        for (int i = 0; i < 27; ++i) sum += weights[i] * AdvanceOf(*f, static_cast<unsigned char>(i < 26 ? 'a' + i : ' '));
        return static_cast<int>((sum + 999) / 1000);  // rounded up: room for the text, never short
    };
    const int reqWidth = std::min(lf.lfWidth, 512);
    if (reqWidth > 0) {
        // A requested average width stretches the face horizontally.
        int natural = std::max(1, aveAt());
        emX = em * reqWidth / natural;
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                         static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    }
    if (wantItalic && !m.italic) {
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }

    TEXTMETRIC& tm = f->tm;
    tm.tmHeight = height;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmInternalLeading = std::max(0, height - static_cast<int>(std::lround(em)));
    tm.tmExternalLeading = std::max(0, static_cast<int>(std::lround(lineGapExtra * em / upem)));
    int maxw = 0;
    for (int c = 0; c < 256; ++c) {
        f->advance[static_cast<std::size_t>(c)] = c < 0x20 ? 0 : AdvanceOf(*f, static_cast<unsigned char>(c));
        maxw = std::max(maxw, f->advance[static_cast<std::size_t>(c)]);
    }
    tm.tmAveCharWidth = reqWidth > 0 ? reqWidth : aveAt();
    if (kind == Kind::Mono) tm.tmAveCharWidth = f->advance['x'];
    tm.tmMaxCharWidth = maxw;
    tm.tmWeight = (m.bold || key.synthBold) ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = wantItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    const BYTE family = kind == Kind::Mono ? FF_MODERN : kind == Kind::Serif ? FF_ROMAN : FF_SWISS;
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    tm.tmPitchAndFamily = static_cast<BYTE>(family | (fixed ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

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

const Glyph& RealFont::GlyphOf(unsigned char c) {
    auto& slot = glyphs[c];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    g.advance = advance[c];
    if (c < 0x20) return g;
    FT_Face face = impl->face;
    if (FT_Load_Char(face, CodePoint(c), LoadFlags()) != 0) return g;
    if (impl->synthBold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.pitch = (g.width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
        if (bm.pitch < 0) src = bm.buffer + static_cast<long>(g.rows - 1 - y) * -bm.pitch;
        std::memcpy(g.bits.data() + static_cast<std::size_t>(y) * g.pitch, src,
                    static_cast<std::size_t>(g.pitch));
    }
    return g;
}

RealFont& FontOfDC(DCObj& dc) {
    FontObj* fo = FontObjOf(dc.st.font);
    if (!fo) fo = FontObjOf(GetStockObject(SYSTEM_FONT));
    if (!fo->real) {
        fo->real = Realize(fo->lf);
        if (!fo->real) {
            // No face at all is a broken installation; an empty font keeps
            // drawing code safe.
            static std::shared_ptr<RealFont> empty = [] {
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

int TextWidth(RealFont& f, const char* s, int n, int charExtra) {
    int w = 0;
    for (int i = 0; i < n; ++i) w += f.advance[static_cast<unsigned char>(s[i])] + charExtra;
    return w;
}

void DrawGlyphs(DCObj& dc, RealFont& f, int devx, int devy, const char* s, int n,
                const RECT* devClip) {
    Target t = TargetOf(dc);
    if (!t.surf || !f.impl->face) return;
    const std::uint32_t px = Decode(t.domain, ColorValue(t.domain, dc.st.textColor));
    RectRegion clip = *t.clip;
    if (devClip) clip.IntersectWith(RectOffset(*devClip, t.origin.x, t.origin.y));
    int penX = devx + t.origin.x;
    const int baseY = devy + t.origin.y + f.tm.tmAscent;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = f.GlyphOf(static_cast<unsigned char>(s[i]));
        if (g.width > 0 && g.rows > 0) {
            const int gx = penX + g.left, gy = baseY - g.top;
            RECT box{static_cast<std::int16_t>(gx), static_cast<std::int16_t>(gy),
                     static_cast<std::int16_t>(gx + g.width), static_cast<std::int16_t>(gy + g.rows)};
            for (const RECT& c : clip.Rects()) {
                RECT r;
                if (!RectIntersect(c, box, &r)) continue;
                AddDirty(t, r);
                for (int y = r.top; y < r.bottom; ++y) {
                    const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(y - gy) * g.pitch;
                    std::uint32_t* row = t.surf->Row(y);
                    for (int x = r.left; x < r.right; ++x) {
                        const int bx = x - gx;
                        if (bits[bx >> 3] & (0x80 >> (bx & 7))) row[x] = px;
                    }
                }
            }
        }
        penX += g.advance + dc.st.charExtra;
    }
}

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

HFONT CreateFontIndirect(const LOGFONT* lpLogFont) {
    if (!lpLogFont) return 0;
    auto f = std::make_unique<FontObj>();
    f->lf = *lpLogFont;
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
    if (lpFacename) std::strncpy(lf.lfFaceName, lpFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !tm) return FALSE;
    *tm = FontOfDC(*dc).tm;
    return TRUE;
}

int GetTextFace(HDC hdc, int nCount, LPSTR lpFacename) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !lpFacename || nCount <= 0) return 0;
    const std::string& face = FontOfDC(*dc).face;
    int n = std::min<int>(nCount - 1, static_cast<int>(face.size()));
    std::memcpy(lpFacename, face.data(), static_cast<std::size_t>(n));
    lpFacename[n] = '\0';
    return n;
}

BOOL GetCharWidth(HDC hdc, WORD wFirstChar, WORD wLastChar, LPINT lpBuffer) {
    DCObj* dc = DCOf(hdc);
    if (!dc || !lpBuffer || wFirstChar > wLastChar || wLastChar > 255) return FALSE;
    RealFont& f = FontOfDC(*dc);
    for (int c = wFirstChar; c <= wLastChar; ++c) *lpBuffer++ = f.advance[static_cast<std::size_t>(c)];
    return TRUE;
}
