// PNG reading and writing through libpng.
#include "platform/gdi/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qel {
namespace {

// Closes the file on each way out, also after a libpng error. unique_ptr does not call it for a
// null pointer, so a failed fopen closes nothing.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes a w x h picture of `channels` bytes a pixel (3 RGB, 4 RGBA), each
// row filled by fill(y, row).
template <class Fill>
bool WriteRows(const std::string& path, int w, int h, int channels, Fill fill) {
    if (w <= 0 || h <= 0) return false;
    File f(std::fopen(path.c_str(), "wbe"));
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Made before setjmp, so that a jump back skips no constructor and the buffer is released by
    // the return.
    std::vector<png_byte> row(static_cast<std::size_t>(w) * channels);
    // A libpng error in one of the calls below jumps back here with a nonzero value. What was
    // written of the file by then stays on disk.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach the file only now, so the flush decides the answer.
    return std::fflush(f.get()) == 0;
}

}  // namespace

bool WritePng(const Surface& s, const std::string& path) {
    return WriteRows(path, s.width, s.height, 3, [&](int y, png_byte* row) {
        const std::uint32_t* in = s.Row(y);
        for (int x = 0; x < s.width; ++x) {
            // 0x00123456 gives the bytes 12 34 56; the top byte is not written.
            row[x * 3] = static_cast<png_byte>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(in[x]);
        }
    });
}

bool WritePngArgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    // The count must match exactly, as the row pointer below is worked out from the width and not
    // checked again.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
    return WriteRows(path, width, height, 4, [&](int y, png_byte* row) {
        const std::uint32_t* in = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 4] = static_cast<png_byte>(in[x] >> 16);
            row[x * 4 + 1] = static_cast<png_byte>(in[x] >> 8);
            row[x * 4 + 2] = static_cast<png_byte>(in[x]);
            // PNG keeps alpha last, while the pixel has it in the top byte.
            row[x * 4 + 3] = static_cast<png_byte>(in[x] >> 24);
        }
    });
}

// Fills the outputs only after the whole picture is read, so a read that libpng gives up leaves
// them as they were.
bool ReadPngArgb(const std::string& path, int maxSide, int* width, int* height, std::vector<std::uint32_t>* pixels) {
    if (!width || !height || !pixels || maxSide <= 0) return false;
    File f(std::fopen(path.c_str(), "rbe"));
    if (!f) return false;
    png_byte sig[8];
    // Checked before the libpng structs exist, so a file of another kind needs no clean-up of
    // them.
    if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) return false;
    // Errors come back through the jump below; libpng prints nothing.
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> data;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, f.get());
    // The eight signature bytes are already taken from the file, so libpng must not look for them
    // again.
    png_set_sig_bytes(png, 8);
    // Must come before png_read_info, which then fails by the jump on a larger picture.
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds 255 as alpha to pixels that have none; an alpha the file brings is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Has to follow the transformations, because the row size asked for next must count their
    // output of four bytes a pixel.
    png_read_update_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    if (w == 0 || h == 0 || stride < static_cast<std::size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    data.resize(stride * h);
    rows.resize(h);
    // An interlaced picture is built up in several passes over the same rows, so png_read_image
    // needs them all at hand.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = data.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    pixels->resize(static_cast<std::size_t>(w) * h);
    for (png_uint_32 y = 0; y < h; ++y)
        for (png_uint_32 x = 0; x < w; ++x) {
            // Bytes 12 34 56 80 become 0x80123456.
            const png_byte* in = rows[y] + x * 4;
            (*pixels)[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint32_t>(in[3]) << 24 | static_cast<std::uint32_t>(in[0]) << 16 |
                static_cast<std::uint32_t>(in[1]) << 8 | in[2];
        }
    return true;
}

bool ReadPng(const std::string& path, Surface* out) {
    if (!out) return false;
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    // 32767 is the largest side that a signed 16-bit coordinate can hold.
    if (!ReadPngArgb(path, 32767, &w, &h, &px)) return false;
    out->Resize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* o = out->Row(y);
        for (int x = 0; x < w; ++x) o[x] = px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu;
    }
    return true;
}

}  // namespace qel
