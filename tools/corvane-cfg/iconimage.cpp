// Icon pictures: PNG and SVG files read into pixels, and a picture reduced
// to the menu's icon: one colour and a 32 x 16 shape.
#include "tools/corvane-cfg/icons.h"

#include "platform/gdi/png.h"

#include <sys/stat.h>

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <librsvg/rsvg.h>

namespace cfgtool {

namespace {

// Icons are small; anything bigger is not one (and must not eat the
// machine).
constexpr off_t kMaxFileBytes = 4 << 20;
constexpr int kMaxPngSide = 4096;
constexpr int kIconWidth = 32, kIconHeight = 16;

std::uint32_t Pack(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}
int A(std::uint32_t p) { return static_cast<int>(p >> 24); }
int R(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

bool EndsWith(const std::string& s, const char* e) {
    const std::string t = e;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool ReadPng(const std::string& path, Rgba& out, std::string& why) {
    if (!qel::ReadPngArgb(path, kMaxPngSide, &out.width, &out.height, &out.pixels)) {
        why = "not a readable PNG file";
        return false;
    }
    return true;
}

// A library's message on one line.
std::string OneLine(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool RenderSvg(const std::string& path, int side, Rgba& out, std::string& why) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!h) {
        why = std::string("not a readable SVG file") + (err ? ": " + OneLine(err->message) : "");
        if (err) g_error_free(err);
        return false;
    }
    double w = 0, hgt = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0 || hgt <= 0) w = hgt = side;
    // The picture's proportions within side x side.
    const double scale = std::min(side / w, side / hgt);
    const int cw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int ch = std::max(1, static_cast<int>(std::lround(hgt * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(cw), static_cast<double>(ch)};
    const bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    if (!ok) {
        why = std::string("the SVG file cannot be drawn") + (err ? ": " + OneLine(err->message) : "");
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.width = cw;
    out.height = ch;
    out.pixels.resize(static_cast<std::size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Cairo keeps premultiplied native-endian ARGB.
            const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            const int a = A(p);
            auto un = [a](int c) { return a ? std::min(255, c * 255 / a) : 0; };
            out.pixels[static_cast<std::size_t>(y) * cw + x] = Pack(a, un(R(p)), un(G(p)), un(B(p)));
        }
    cairo_surface_destroy(surface);
    return true;
}

// The picture fitted into w x h with its proportions, centred, each pixel
// the average of the pixels it covers (colours weighted by their alpha).
Rgba Fit(const Rgba& src, int w, int h) {
    const double scale = std::min(static_cast<double>(w) / src.width, static_cast<double>(h) / src.height);
    const int fw = std::max(1, std::min(w, static_cast<int>(std::lround(src.width * scale))));
    const int fh = std::max(1, std::min(h, static_cast<int>(std::lround(src.height * scale))));
    const int ox = (w - fw) / 2, oy = (h - fh) / 2;
    Rgba out;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            const int x0 = x * src.width / fw, x1 = std::max(x0 + 1, (x + 1) * src.width / fw);
            const int y0 = y * src.height / fh, y1 = std::max(y0 + 1, (y + 1) * src.height / fh);
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t p = src.pixels[static_cast<std::size_t>(sy) * src.width + sx];
                    a += A(p);
                    r += R(p) * A(p);
                    g += G(p) * A(p);
                    b += B(p) * A(p);
                    ++n;
                }
            const std::uint32_t px =
                a > 0 ? Pack(static_cast<int>(a / n), static_cast<int>(r / a), static_cast<int>(g / a), static_cast<int>(b / a))
                      : 0;
            out.pixels[static_cast<std::size_t>(y + oy) * w + x + ox] = px;
        }
    return out;
}

int Luminance(std::uint32_t p) { return (R(p) * 299 + G(p) * 587 + B(p) * 114) / 1000; }

// The threshold that best splits the values in two (Otsu's), and how far
// apart the two halves' means lie.
std::pair<int, int> SplitOf(const std::vector<int>& values) {
    int hist[256] = {};
    for (int v : values) ++hist[v];
    const double total = static_cast<double>(values.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += static_cast<double>(i) * hist[i];
    double wB = 0, sumB = 0, best = -1;
    int threshold = 128, gap = 0;
    for (int t = 0; t < 256; ++t) {
        wB += hist[t];
        if (wB == 0) continue;
        const double wF = total - wB;
        if (wF == 0) break;
        sumB += static_cast<double>(t) * hist[t];
        const double mB = sumB / wB, mF = (sumAll - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        if (between > best) {
            best = between;
            threshold = t;
            gap = static_cast<int>(mF - mB);
        }
    }
    return {threshold, gap};
}

// The period's sixteen colours, as icons may take them.
constexpr std::uint32_t kSixteen[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int kDarkGreen = 2, kDarkYellow = 3, kDarkCyan = 6, kLightGrey = 7, kDarkGrey = 8, kLime = 10,
              kYellow = 11, kCyan = 14, kWhite = 15;

bool IsGrey(int c) { return c == 0 || c == kLightGrey || c == kDarkGrey || c == kWhite; }

int NearestOfSixteen(std::uint32_t p) {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = R(p) - static_cast<int>(kSixteen[i] >> 16), dg = G(p) - static_cast<int>((kSixteen[i] >> 8) & 0xFF),
                   db = B(p) - static_cast<int>(kSixteen[i] & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

std::string Hex(int r, int g, int b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r & 0xFF, g & 0xFF, b & 0xFF);
    return buf;
}

}  // namespace

bool LoadIconPicture(const std::string& path, int maxSide, Rgba& out, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    if (st.st_size > kMaxFileBytes) {
        why = "larger than an icon can be (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    Rgba pic;
    if (EndsWith(path, ".svg")) {
        if (!RenderSvg(path, maxSide, pic, why)) return false;
    } else if (!ReadPng(path, pic, why)) {
        return false;
    }
    out = pic.width > maxSide || pic.height > maxSide ? Fit(pic, std::min(maxSide, pic.width), std::min(maxSide, pic.height)) : pic;
    return true;
}

std::optional<Json> TwoColourIcon(const Rgba& picture) {
    if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const Rgba fit = Fit(picture, kIconWidth, kIconHeight);
    auto at = [&](int x, int y) { return fit.pixels[static_cast<std::size_t>(y) * kIconWidth + x]; };
    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kIconWidth && y < kIconHeight && A(at(x, y)) >= 128;
    };

    // The colour: the opaque pixels each taken as the nearest of the
    // period's sixteen colours (the 16-colour display shows no others),
    // white left out (the list is white); the colour with most pixels wins,
    // a coloured one counting five times a grey (outlines and shading are
    // grey; what tells an icon apart is its colour). Too light to read on
    // white, it becomes its darker self.
    int votes[16] = {};
    std::vector<int> lum;
    for (int y = 0; y < kIconHeight; ++y)
        for (int x = 0; x < kIconWidth; ++x) {
            if (!opaque(x, y)) continue;
            const std::uint32_t p = at(x, y);
            lum.push_back(Luminance(p));
            const int c = NearestOfSixteen(p);
            if (c == kWhite) continue;
            votes[c] += IsGrey(c) ? 1 : 5;
        }
    if (lum.empty()) return std::nullopt;
    int colour = static_cast<int>(std::max_element(votes, votes + 16) - votes);
    if (votes[colour] == 0) colour = 0;  // all white: black
    if (colour == kLightGrey) colour = kDarkGrey;
    if (colour == kYellow) colour = kDarkYellow;
    if (colour == kCyan) colour = kDarkCyan;
    if (colour == kLime) colour = kDarkGreen;
    const std::uint32_t rgb = kSixteen[colour];
    const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);

    // The shape: the opaque pixels; where the picture has contrast within,
    // its light inner pixels stay background so that the drawing shows,
    // while the outline is kept whole.
    const auto [threshold, gap] = SplitOf(lum);
    const bool detail = gap >= 64;
    Json rows = Json::array();
    for (int y = 0; y < kIconHeight; ++y) {
        std::string row;
        for (int x = 0; x < kIconWidth; ++x) {
            bool on = opaque(x, y);
            if (on && detail && Luminance(at(x, y)) > threshold) {
                const bool edge = !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1);
                on = edge;
            }
            row += on ? '#' : '.';
        }
        rows.push_back(row);
    }
    Json icon;
    icon["colour"] = Hex(r, g, b);
    icon["rows"] = rows;
    return icon;
}

std::optional<Json> IconForEntry(const std::string& iconValue, const IconSearch& search, std::string* why) {
    if (iconValue.empty()) {
        if (why) *why = "no Icon";
        return std::nullopt;
    }
    const std::string file = FindIconFile(iconValue, search);
    if (file.empty()) {
        if (why) *why = "icon " + iconValue + " not found";
        return std::nullopt;
    }
    Rgba pic;
    std::string reason;
    // Drawn larger than the icon, so that the reduction averages.
    if (!LoadIconPicture(file, 64, pic, reason)) {
        if (why) *why = file + ": " + reason;
        return std::nullopt;
    }
    auto icon = TwoColourIcon(pic);
    if (!icon && why) *why = file + ": nothing in it is opaque";
    return icon;
}

}  // namespace cfgtool
