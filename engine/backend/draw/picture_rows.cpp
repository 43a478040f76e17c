/*
 * Decodes chosen rectangles of a PNG in one pass over its rows, so the whole picture is never held
 * unpacked. decodes_by_parts judges a file by its header alone; decode_parts repeats that test,
 * checks the rectangles, makes one surface for each and lets libpng fill them. A failure leaves no
 * parts, only a message. Without libpng the test is false for every file and decoding reports
 * failure.
 */
#include "engine/backend/draw/picture_rows.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef ESCAPE_HAVE_LIBPNG
#include <png.h>
#endif

namespace engine::draw {

#ifdef ESCAPE_HAVE_LIBPNG
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Reader {
  const unsigned char* data;
  std::size_t size, at;
};

// Since at never passes size, the subtraction cannot wrap. png_error does not return, so a short
// file never reaches the copy.
void read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->at) png_error(png, "the file ends early");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

// libpng requires that this handler not return: it jumps to the setjmp in read_parts. The limit of
// 200 must match the why buffer in decode_parts.
void on_error(png_structp png, png_const_charp message) {
  auto* why = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(why, 200, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

// Everything libpng may jump out of lives here, with no C++ object of its own: the surfaces are
// made by the caller, and only raw pointers cross.
bool read_parts(const unsigned char* data, std::size_t size, SDL_Surface* const* outs, const SDL_Rect* rects,
                std::size_t count, int last_row, unsigned char* row, char* why) {
  Reader reader{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, on_error, on_warning);
  if (!png) {
    std::snprintf(why, 200, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(why, 200, "out of memory");
    return false;
  }
  // Any later libpng error lands here with why already filled by on_error. png and info are not
  // changed after this point, so they still hold valid values to free.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, read_bytes);
  png_read_info(png, info);
  // The screen's byte order, with an opaque alpha where the file has none. An RGB file may name
  // one colour transparent (a tRNS chunk): that colour gets alpha 0, as a whole decode keys it.
  png_set_bgr(png);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) {
    if (png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_tRNS_to_alpha(png);
    else
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  // From here a row is width * 4 bytes for both colour types, the size decode_parts gives the row
  // buffer.
  png_read_update_info(png, info);
  // Rows come only in order from the top, so those above a part must be decoded too; those below
  // last_row are skipped.
  for (int y = 0; y <= last_row; ++y) {
    png_read_row(png, row, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
      const SDL_Rect& r = rects[i];
      // A part with y 256 and h 256 takes rows 256 to 511; picture row 300 becomes its row 44.
      if (y < r.y || y >= r.y + r.h) continue;
      std::memcpy(static_cast<unsigned char*>(outs[i]->pixels) + static_cast<std::size_t>(y - r.y) * outs[i]->pitch,
                  row + static_cast<std::size_t>(r.x) * 4, static_cast<std::size_t>(r.w) * 4);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Header {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
};

// 33 bytes cover the signature (8) and the whole IHDR chunk (4 length, 4 type, 13 data, 4
// checksum). Numbers are big-endian: 00 00 04 00 reads as 1024.
bool header_of(std::string_view b, Header* h) {
  if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0 || b.substr(12, 4) != "IHDR") return false;
  auto u32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  };
  h->width = u32(16);
  h->height = u32(20);
  h->depth = static_cast<unsigned char>(b[24]);
  h->colour = static_cast<unsigned char>(b[25]);
  h->interlace = static_cast<unsigned char>(b[28]);
  return true;
}

}  // namespace

// Without interlacing each row is final after one read, which the single pass in read_parts relies
// on.
bool decodes_by_parts(std::string_view bytes) {
  Header h;
  return header_of(bytes, &h) && h.depth == 8 && (h.colour == PNG_COLOR_TYPE_RGB || h.colour == PNG_COLOR_TYPE_RGBA) &&
         h.interlace == PNG_INTERLACE_NONE && h.width > 0 && h.height > 0;
}

PartPixels decode_parts(std::string_view bytes, const std::vector<SDL_Rect>& parts) {
  PartPixels out;
  Header h;
  if (!decodes_by_parts(bytes) || !header_of(bytes, &h)) {
    out.failure = "not a PNG that can be decoded by parts";
    return out;
  }
  // Parts at y 0, h 256 and y 256, h 100 give 355. With no parts it stays -1 and no row is read.
  int last_row = -1;
  for (const SDL_Rect& r : parts) {
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || static_cast<std::uint32_t>(r.x + r.w) > h.width ||
        static_cast<std::uint32_t>(r.y + r.h) > h.height) {
      out.failure = "a part lies outside the picture";
      return out;
    }
    last_row = std::max(last_row, r.y + r.h - 1);
  }
  // The same surfaces in the same order as parts, as the plain pointers read_parts needs.
  std::vector<SDL_Surface*> raw;
  for (const SDL_Rect& r : parts) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) break;
    raw.push_back(s);
    out.parts.emplace_back(s);
  }
  if (raw.size() != parts.size()) {
    out.parts.clear();
    out.failure = std::string("cannot hold its parts: ") + SDL_GetError();
    return out;
  }
  std::vector<unsigned char> row(static_cast<std::size_t>(h.width) * 4);
  char why[200] = {};
  if (!read_parts(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), raw.data(), parts.data(),
                  parts.size(), last_row, row.data(), why)) {
    // Some parts may already be filled, but a partial result is never returned.
    out.parts.clear();
    out.failure = why;
  }
  return out;
}

#else

// Without libpng (the browser build decodes with SDL_image's own decoder) pictures decode whole.
bool decodes_by_parts(std::string_view) { return false; }

PartPixels decode_parts(std::string_view, const std::vector<SDL_Rect>&) {
  PartPixels out;
  out.failure = "this build decodes pictures whole";
  return out;
}

#endif

}  // namespace engine::draw
