// Picture decoding (SDL2_image) into tiles, and the scaled copies of the software path.
#include "engine/backend/draw/pictures.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/backend/asset_rw.hpp"
#include "engine/backend/draw/painter.hpp"
#include "engine/backend/draw/stretch.hpp"
#include "engine/backend/frame_trace.hpp"
#include "engine/platform/platform.hpp"
#include "engine/res/media_check.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"

namespace engine::draw {
namespace {

int g_tile_limit = 0;

// Scaled copies not drawn for this many frames are dropped.
constexpr long kKeepFrames = 120;

bool all_opaque(const SDL_Surface* s, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + row * s->pitch) + x;
    for (int i = 0; i < w; ++i)
      if ((p[i] >> 24) != 0xFF) return false;
  }
  return true;
}

long pixel_bytes(int w, int h) { return 4L * w * h; }

// An opaque texture is made without alpha (the same bytes, the alpha byte ignored), the
// format of the screen, so SDL copies it row by row.
// A streaming one can be read back (software renderers: the scaled copies are made from it).
SDL_Texture* make_texture(SDL_Renderer* r, const SDL_Surface* s, int x, int y, int w, int h, bool opaque,
                          bool streaming = false) {
  SDL_Texture* t = SDL_CreateTexture(r, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                     streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  const auto* base = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  if (SDL_UpdateTexture(t, nullptr, base, s->pitch) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace

void set_tile_limit(int pixels) { g_tile_limit = pixels > 0 ? pixels : 0; }
int tile_limit() { return g_tile_limit; }

PictureCache::PictureCache(SDL_Renderer* renderer, bool live) : renderer_(renderer), live_(live) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    int w = info.max_texture_width, h = info.max_texture_height;
    renderer_max_ = w > 0 && h > 0 ? std::min(w, h) : std::max(w, h);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
  }
  budget_ = settings::get_int(settings::kPictureBudget, 96) << 20;
}

PictureCache::~PictureCache() {
  for (auto& [key, s] : scaled_) SDL_DestroyTexture(s.texture);
  for (auto& [file, p] : entries_) release(p);
}

void PictureCache::release(PictureTextures& p) {
  for (Tile& t : p.tiles) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    t = {};
  }
  bytes_ -= p.bytes;
  p.bytes = 0;
}

void PictureCache::add_bytes(PictureTextures* p, long n) {
  if (p) p->bytes += n;
  bytes_ += n;
  peak_bytes_ = std::max(peak_bytes_, bytes_);
}

// Past the budget the least recently shown scaled copies go, then the least recently shown
// pictures with theirs; those of the frame just drawn stay, whatever they cost.
void PictureCache::evict_over_budget() {
  // Scaled copies go first: making one again costs a stretch, far less than a decode.
  while (bytes_ > budget_) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.last_used < frame_ && (oldest == scaled_.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    if (oldest == scaled_.end()) break;
    SDL_DestroyTexture(oldest->second.texture);
    add_bytes(oldest->second.owner, -oldest->second.bytes);
    scaled_.erase(oldest);
  }
  while (bytes_ > budget_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.last_used < frame_ && it->second.bytes > 0 &&
          (oldest == entries_.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    if (oldest == entries_.end()) return;
    PictureTextures* p = &oldest->second;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
      if (it->second.owner == p) {
        SDL_DestroyTexture(it->second.texture);
        bytes_ -= it->second.bytes;
        p->bytes -= it->second.bytes;
        it = scaled_.erase(it);
      } else {
        ++it;
      }
    }
    release(*p);
    entries_.erase(oldest);
    ++evicted;
  }
}

int PictureCache::tile_side() const {
  int side = renderer_max_;
  if (g_tile_limit > 0) side = side > 0 ? std::min(side, g_tile_limit) : g_tile_limit;
  return side > 0 ? side : 1 << 30;
}

PictureTextures& PictureCache::get(const std::string& file) {
  auto it = entries_.find(file);
  if (it == entries_.end()) {
    it = entries_.emplace(file, decode(file)).first;
    add_bytes(nullptr, it->second.bytes);
  }
  it->second.last_used = frame_;
  return it->second;
}

DecodedPixels decode_pixels(const std::string& file) {
  DecodedPixels out;
  // The platform gives the bytes; the header is checked before the decoder sees them.
  const std::string where = platform::current().describe_asset(file);
  std::string error;
  const auto bytes = platform::current().read_asset(file, res::kMaxPictureBytes, &error);
  std::string why = bytes ? res::picture_refusal(*bytes) : "cannot be read: " + error;
  if (!why.empty()) {
    out.failure = "draw: picture " + where + " " + why + "; drawn as a plain rectangle";
    return out;
  }
  SDL_Surface* loaded = IMG_Load_RW(backend::bytes_rw(*bytes), 1);
  if (!loaded) {
    out.failure = "draw: cannot decode picture " + where + ": " + IMG_GetError();
    return out;
  }
  SDL_Surface* pixels = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_ARGB8888) {
    pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!pixels) {
      out.failure = "draw: cannot convert picture " + where + ": " + SDL_GetError();
      return out;
    }
  }
  out.pixels.reset(pixels);
  return out;
}

PictureTextures PictureCache::decode(const std::string& file) {
  auto t0 = std::chrono::steady_clock::now();
  frame_trace::decoded(file);
  DecodedPixels d = decode_pixels(file);
  PictureTextures out = make_tiles(file, d);
  decode_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

// Each tile keeps one copy of its pixels: its texture (in software a streaming one, which the
// scaled copies are read from).
PictureTextures PictureCache::make_tiles(const std::string& file, DecodedPixels& d) {
  PictureTextures out;
  ++decoded;
  if (!d.pixels) {
    log::write(d.failure);
    out.failed = true;
    return out;
  }
  SDL_Surface* pixels = d.pixels.get();
  out.width = pixels->w;
  out.height = pixels->h;
  const int side = tile_side();
  for (int y = 0; y < out.height && !out.failed; y += side) {
    for (int x = 0; x < out.width; x += side) {
      Tile t{x, y, std::min(side, out.width - x), std::min(side, out.height - y)};
      t.opaque = all_opaque(pixels, t.x, t.y, t.w, t.h);
      t.texture = make_texture(renderer_, pixels, t.x, t.y, t.w, t.h, t.opaque, software_);
      if (!t.texture) {
        log::write("draw: cannot keep picture " + file + ": " + SDL_GetError());
        out.failed = true;
        break;
      }
      out.bytes += pixel_bytes(t.w, t.h);
      out.tiles.push_back(t);
    }
  }
  d.pixels.reset();
  if (out.failed) {
    for (Tile& t : out.tiles) SDL_DestroyTexture(t.texture);
    out.tiles.clear();
    out.bytes = 0;
  }
  tiles_created += static_cast<int>(out.tiles.size());
  return out;
}

PictureCache::Use PictureCache::texture_for(PictureTextures& picture, Tile& t, int w, int h, const SDL_Rect& hold,
                                            long screen_area) {
  const bool same = w == t.w && h == t.h;
  const bool whole = hold.x == 0 && hold.y == 0 && hold.w == t.w && hold.h == t.h;
  if (!software_) return {t.texture, same, {0, 0, t.w, t.h}};
  auto own_size = [&]() -> Use { return {t.texture, same, {0, 0, t.w, t.h}}; };
  // A copy much larger than the screen (a close zoom) would cost more than it saves.
  if ((same && whole) || w <= 0 || h <= 0 || static_cast<long>(w) * h > 4 * screen_area) return own_size();
  auto key = ScaledKey{&t, w, h, hold.x, hold.y, hold.w, hold.h};
  auto it = scaled_.find(key);
  if (it == scaled_.end()) {
    // Live, a size the tile did not have in the frame before (a panel sliding or growing in)
    // is drawn scaled by SDL, what shows of it only; a copy is made once the size holds. Shots
    // (not live) always draw from the copy, so that they do not depend on the frames before.
    if (t.asked_w != w || t.asked_h != h || t.asked_frame < frame_ - 1) {
      t.asked_w = w;
      t.asked_h = h;
      t.asked_since = frame_;
    }
    t.asked_frame = frame_;
    if (live_ && t.asked_since == frame_) return own_size();
    // A tile whose size keeps changing (a zoom in progress) keeps the copies of its two latest
    // sizes; copies of other parts at the same size (the chips of one sheet) stay.
    const auto first = scaled_.lower_bound(ScaledKey{&t, -1, -1, -1, -1, -1, -1});
    auto last_other = scaled_.end();
    for (auto i = first; i != scaled_.end() && std::get<0>(i->first) == &t; ++i)
      if ((std::get<1>(i->first) != w || std::get<2>(i->first) != h) &&
          (last_other == scaled_.end() || i->second.last_used > last_other->second.last_used))
        last_other = i;
    if (last_other != scaled_.end()) {
      const int keep_w = std::get<1>(last_other->first), keep_h = std::get<2>(last_other->first);
      for (auto i = scaled_.lower_bound(ScaledKey{&t, -1, -1, -1, -1, -1, -1});
           i != scaled_.end() && std::get<0>(i->first) == &t;) {
        const int cw = std::get<1>(i->first), ch = std::get<2>(i->first);
        if ((cw != w || ch != h) && (cw != keep_w || ch != keep_h)) {
          SDL_DestroyTexture(i->second.texture);
          add_bytes(i->second.owner, -i->second.bytes);
          i = scaled_.erase(i);
        } else {
          ++i;
        }
      }
    }
    // The whole tile scaled, or only the scaled pixels that the held part reaches (one more on
    // each side, for the rounding of the screen's edges).
    SDL_Rect region{0, 0, w, h};
    if (!whole) {
      auto lo = [](int at, int from, int to) {
        return std::max(0, static_cast<int>(std::floor(static_cast<double>(at) * to / from)) - 1);
      };
      auto hi = [](int at, int from, int to) {
        return std::min(to, static_cast<int>(std::ceil(static_cast<double>(at) * to / from)) + 1);
      };
      region.x = lo(hold.x, t.w, w);
      region.y = lo(hold.y, t.h, h);
      region.w = hi(hold.x + hold.w, t.w, w) - region.x;
      region.h = hi(hold.y + hold.h, t.h, h) - region.y;
    }
    const Uint32 format = t.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, region.w, region.h, 32, format);
    SDL_Texture* tex = nullptr;
    void* own = nullptr;
    int pitch = 0;
    if (s && SDL_LockTexture(t.texture, nullptr, &own, &pitch) == 0) {
      SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(own, t.w, t.h, 32, pitch, format);
      if (from) {
        if (whole) {
          if (SDL_SoftStretchLinear(from, nullptr, s, nullptr) == 0) tex = make_texture(renderer_, s, 0, 0, w, h, t.opaque);
        } else {
          stretch_linear_held(from, hold, w, h, region, s);
          tex = make_texture(renderer_, s, 0, 0, region.w, region.h, t.opaque);
        }
        SDL_FreeSurface(from);
      }
      SDL_UnlockTexture(t.texture);
    }
    if (s) SDL_FreeSurface(s);
    if (!tex) return own_size();
    const long bytes = pixel_bytes(region.w, region.h);
    it = scaled_.emplace(key, Scaled{tex, frame_, &picture, bytes, region}).first;
    add_bytes(&picture, bytes);
  }
  it->second.last_used = frame_;
  return {it->second.texture, true, it->second.region};
}

void PictureCache::end_frame() {
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (frame_ - it->second.last_used > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      add_bytes(it->second.owner, -it->second.bytes);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  evict_over_budget();
  ++frame_;
}

}  // namespace engine::draw
