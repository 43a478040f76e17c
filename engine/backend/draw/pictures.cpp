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
// Pictures this large decoded (a room sheet of stage 0 is 14 MiB, its item sheet 10 MiB) are
// made by parts of this side, each when it first shows.
long g_parts_limit = 6L << 20;
constexpr int kPartSide = 256;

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

const Coverage* coverage_if_any(const Coverage& c) { return c.kinds.empty() ? nullptr : &c; }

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
void set_parts_limit(long bytes) { g_parts_limit = bytes > 0 ? bytes : 6L << 20; }
int tile_limit() { return g_tile_limit; }

PictureCache::PictureCache(SDL_Renderer* renderer, bool live) : renderer_(renderer), live_(live) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    int w = info.max_texture_width, h = info.max_texture_height;
    renderer_max_ = w > 0 && h > 0 ? std::min(w, h) : std::max(w, h);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
  }
  budget_ = settings::get_int(settings::kPictureBudget, 80) << 20;
#ifdef __EMSCRIPTEN__
  async_ = false;  // the browser build has no threads: pictures decode on the game's thread
#else
  async_ = live_;
#endif
}

PictureCache::~PictureCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  for (auto& [key, job] : copies_pending_) drop_copy_job(*job);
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

// Past the budget (less the room kept for decodes on their way in) the least recently shown scaled
// copies go, then the least recently shown pictures with theirs. Those of the frame just drawn
// stay, whatever they cost; in the middle of a frame, those of the frame before as well, since
// this frame may still draw them.
void PictureCache::evict_over_budget(long room, bool mid_frame) {
  const long limit = budget_ - reserved_ - room;
  const long keep_from = mid_frame ? frame_ - 1 : frame_;
  // Scaled copies go first: making one again costs a stretch, far less than a decode.
  while (bytes_ > limit) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.last_used < keep_from &&
          (oldest == scaled_.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    if (oldest == scaled_.end()) break;
    SDL_DestroyTexture(oldest->second.texture);
    add_bytes(oldest->second.owner, -oldest->second.bytes);
    scaled_.erase(oldest);
  }
  while (bytes_ > limit) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.last_used < keep_from && it->second.bytes > 0 && it->second.copies_pending == 0 &&
          it->second.parts_pending == 0 &&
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
    if (auto p = pending_.find(file); p != pending_.end()) {
      std::shared_ptr<Job> job = p->second;
      {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return job->done; });
      }
      return take(file, *job);
    }
    it = entries_.emplace(file, decode(file)).first;
    add_bytes(nullptr, it->second.bytes);
  }
  it->second.last_used = frame_;
  return it->second;
}

// A few workers: the pictures of a scene decode side by side, and the game's thread and the
// window system keep a core.
constexpr unsigned kWorkers = 3;
// What taking finished decodes in (the upload of their pixels) and making the textures of scaled
// copies may cost one frame; what is left waits for the next.
constexpr double kTakeSecondsPerFrame = 0.006;

bool PictureCache::ready(const std::string& file) {
  if (!async_ || entries_.count(file)) return true;
  auto p = pending_.find(file);
  if (p == pending_.end()) {
    auto job = std::make_shared<Job>();
    frame_trace::decoded(platform::current().describe_asset(file));  // where the file lies, for the bench
    job->in = read_picture(file);
    if (auto laid = lay_out_parts(job->in)) {
      auto it = entries_.emplace(file, std::move(*laid)).first;
      add_bytes(nullptr, it->second.bytes);
      it->second.last_used = frame_;
      evict_over_budget(0, true);
      return true;
    }
    job->tile_side = tile_side();
    // Its pixels are held from the moment the worker has decoded them: room is made for them
    // now, from the pictures no frame has shown lately, and kept until they are taken in.
    if (job->in.bytes)
      if (auto size = res::picture_size(*job->in.bytes))
        job->reserved = pixel_bytes(int(size->width), int(size->height));
    reserved_ += job->reserved;
    evict_over_budget(0, true);
    pending_.emplace(file, job);
    queue([this, job] {
      const auto t0 = std::chrono::steady_clock::now();
      DecodedPixels out = decode_picture(job->in);
      find_opaque_tiles(out, job->tile_side);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::lock_guard lock(mutex_);
      job->out = std::move(out);
      job->in.bytes.reset();
      job->seconds = seconds;
      job->done = true;
    });
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (!p->second->done) return false;
  }
  if (!taking_allowed()) return false;  // the next frame takes it in
  const auto t0 = std::chrono::steady_clock::now();
  std::shared_ptr<Job> job = p->second;
  take(file, *job);
  taken_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

bool PictureCache::taking_allowed() const { return taken_seconds_ <= kTakeSecondsPerFrame; }

void PictureCache::queue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    if (workers_.size() < kWorkers) workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void PictureCache::begin_frame() { taken_seconds_ = 0; }

void PictureCache::wait_for_workers() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] {
    if (pending_.empty() && copies_pending_.empty() && parts_pending_.empty()) return true;
    for (const auto& [file, job] : pending_)
      if (job->done) return true;
    for (const auto& job : parts_pending_)
      if (job->done) return true;
    for (const auto& [key, job] : copies_pending_)
      if (job->done) return true;
    return false;
  });
}

void PictureCache::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();  // marks its job done under the lock
    finished_.notify_all();
  }
}

// A finished decode becomes the picture's tiles, on the game's thread (they are the renderer's).
PictureTextures& PictureCache::take(const std::string& file, Job& job) {
  const auto t0 = std::chrono::steady_clock::now();
  // Room is made first: the decoded pixels and their textures are both held while the tiles are
  // made, and with the old pictures still kept that is the program's peak.
  reserved_ -= job.reserved;
  job.reserved = 0;
  if (job.out.pixels) evict_over_budget(pixel_bytes(job.out.pixels->w, job.out.pixels->h), true);
  auto it = entries_.emplace(file, make_tiles(file, job.out)).first;
  decode_seconds += job.seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  add_bytes(nullptr, it->second.bytes);
  pending_.erase(file);  // the job goes with it
  it->second.last_used = frame_;
  // While a frame waits for its pictures none is drawn, and none ends: what the frames before
  // showed goes here, or a scene switch would hold the old scene's pictures and the new ones.
  evict_over_budget();
  return it->second;
}

PictureBytes read_picture(const std::string& file) {
  PictureBytes in;
  // The platform gives the bytes; the header is checked before the decoder sees them.
  in.where = platform::current().describe_asset(file);
  std::string error;
  in.bytes = platform::current().read_asset(file, res::kMaxPictureBytes, &error);
  std::string why = in.bytes ? res::picture_refusal(*in.bytes) : "cannot be read: " + error;
  if (!why.empty()) {
    in.bytes.reset();
    in.failure = "draw: picture " + in.where + " " + why + "; drawn as a plain rectangle";
  }
  return in;
}

DecodedPixels decode_pixels(const std::string& file) { return decode_picture(read_picture(file)); }

DecodedPixels decode_picture(const PictureBytes& in) {
  DecodedPixels out;
  const std::string& where = in.where;
  if (!in.bytes) {
    out.failure = in.failure;
    return out;
  }
  SDL_Surface* loaded = IMG_Load_RW(backend::bytes_rw(*in.bytes), 1);
  if (!loaded) {
    out.failure = "draw: cannot decode picture " + where + ": " + IMG_GetError();
    return out;
  }
  if (loaded->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(loaded)) {
    // Most pictures decode to these bytes with red and blue the other way round: they are
    // swapped where they lie, so that a large picture is never held twice while it converts.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(loaded->pixels, loaded->w, loaded->h, 32, loaded->pitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (view) {
      for (int y = 0; y < loaded->h; ++y) {
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch);
        for (int x = 0; x < loaded->w; ++x)
          p[x] = (p[x] & 0xFF00FF00u) | ((p[x] & 0xFFu) << 16) | ((p[x] >> 16) & 0xFFu);
      }
      out.owner.reset(loaded);
      out.pixels.reset(view);
      return out;
    }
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
  frame_trace::decoded(platform::current().describe_asset(file));  // where the file lies, for the bench
  PictureBytes in = read_picture(file);
  if (auto laid = lay_out_parts(in)) return std::move(*laid);
  DecodedPixels d = decode_picture(in);
  PictureTextures out = make_tiles(file, d);
  decode_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

Coverage coverage_of(const SDL_Surface* s, int x, int y, int w, int h) {
  Coverage c;
  constexpr int side = Coverage::kSide;
  c.cols = (w + side - 1) / side;
  c.rows = (h + side - 1) / side;
  c.kinds.assign(static_cast<std::size_t>(c.cols) * c.rows, Coverage::kClear);
  std::vector<std::uint8_t> any(c.kinds.size()), all(c.kinds.size(), 1);  // some alpha, all of it
  for (int row = 0; row < h; ++row) {
    const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + (y + row) * s->pitch) + x;
    const std::size_t base = static_cast<std::size_t>(row / side) * c.cols;
    for (int col = 0; col < c.cols; ++col) {
      Uint32 a_or = 0, a_and = 0xFF;
      for (int i = col * side, end = std::min(w, i + side); i < end; ++i) {
        const Uint32 a = p[i] >> 24;
        a_or |= a;
        a_and &= a;
      }
      any[base + col] |= a_or != 0;
      all[base + col] &= a_and == 0xFF;
    }
  }
  for (std::size_t i = 0; i < c.kinds.size(); ++i)
    c.kinds[i] = all[i] ? Coverage::kSolid : any[i] ? Coverage::kMixed : Coverage::kClear;
  return c;
}

// Each tile keeps one copy of its pixels: its texture (in software a streaming one, which the
// scaled copies are read from).
void find_opaque_tiles(DecodedPixels& d, int side) {
  if (!d.pixels || side <= 0) return;
  const SDL_Surface* s = d.pixels.get();
  d.opaque_tiles.clear();
  d.coverage.clear();
  for (int y = 0; y < s->h; y += side)
    for (int x = 0; x < s->w; x += side) {
      const int w = std::min(side, s->w - x), h = std::min(side, s->h - y);
      const bool opaque = all_opaque(s, x, y, w, h);
      d.opaque_tiles.push_back(opaque);
      d.coverage.push_back(opaque ? Coverage{} : coverage_of(s, x, y, w, h));
    }
  d.tile_side = side;
}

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
  if (d.tile_side != side) find_opaque_tiles(d, side);
  std::size_t index = 0;
  for (int y = 0; y < out.height && !out.failed; y += side) {
    for (int x = 0; x < out.width; x += side) {
      Tile t{x, y, std::min(side, out.width - x), std::min(side, out.height - y)};
      t.opaque = d.opaque_tiles[index] != 0;
      t.coverage = std::move(d.coverage[index++]);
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
  d.owner.reset();
  if (out.failed) {
    for (Tile& t : out.tiles) SDL_DestroyTexture(t.texture);
    out.tiles.clear();
    out.bytes = 0;
  }
  tiles_created += static_cast<int>(out.tiles.size());
  return out;
}

namespace {

// The scaled pixels that the held part of a tile reaches (one more on each side, for the
// rounding of the screen's edges); all of them when the whole tile is held.
SDL_Rect region_of(int tile_w, int tile_h, int w, int h, const SDL_Rect& hold) {
  if (hold.x == 0 && hold.y == 0 && hold.w == tile_w && hold.h == tile_h) return {0, 0, w, h};
  auto lo = [](int at, int from, int to) {
    return std::max(0, static_cast<int>(std::floor(static_cast<double>(at) * to / from)) - 1);
  };
  auto hi = [](int at, int from, int to) {
    return std::min(to, static_cast<int>(std::ceil(static_cast<double>(at) * to / from)) + 1);
  };
  SDL_Rect r{lo(hold.x, tile_w, w), lo(hold.y, tile_h, h), 0, 0};
  r.w = hi(hold.x + hold.w, tile_w, w) - r.x;
  r.h = hi(hold.y + hold.h, tile_h, h) - r.y;
  return r;
}

// The region of a tile's pixels scaled to w x h; touches no renderer, so it runs on workers.
// Scales into `into` (region.w x region.h pixels of `into_pitch` bytes a row: a copy's locked
// texture, so that the copy is never held twice); gives a surface over those pixels, or null.
SDL_Surface* scale_pixels(const void* pixels, int pitch, Uint32 format, int tile_w, int tile_h, int w, int h,
                          const SDL_Rect& hold, const SDL_Rect& region, void* into, int into_pitch) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(into, region.w, region.h, 32, into_pitch, format);
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), tile_w, tile_h, 32, pitch, format);
  bool ok = s && from;
  if (ok) {
    if (region.w == w && region.h == h && hold.x == 0 && hold.y == 0 && hold.w == tile_w && hold.h == tile_h)
      ok = SDL_SoftStretchLinear(from, nullptr, s, nullptr) == 0;
    else
      stretch_linear_held(from, hold, w, h, region, s);
  }
  if (from) SDL_FreeSurface(from);
  if (!ok && s) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  return s;
}

}  // namespace

// Whether drawing the tile at w x h, holding `hold`, would use a scaled copy in this frame.
bool PictureCache::wants_copy(const Tile& t, int w, int h, const SDL_Rect& hold, long screen_area) const {
  // At its own size a tile is copied pixel for pixel, whatever part of it a mask holds: a copy
  // would hold the same pixels again. A copy much larger than the screen (a close zoom) would
  // cost more than it saves; what counts is the part held (a chip of a sheet), not the sheet.
  if (!software_ || (w == t.w && h == t.h) || w <= 0 || h <= 0) return false;
  const SDL_Rect region = region_of(t.w, t.h, w, h, hold);
  return static_cast<long>(region.w) * region.h <= 4 * screen_area;
}

// A tile whose size keeps changing (a zoom in progress) keeps the copies of its two latest
// sizes; copies of other parts at the same size (the chips of one sheet) stay.
void PictureCache::keep_two_sizes(const Tile& t, int w, int h) {
  const auto first = scaled_.lower_bound(ScaledKey{&t, -1, -1, -1, -1, -1, -1});
  auto last_other = scaled_.end();
  for (auto i = first; i != scaled_.end() && std::get<0>(i->first) == &t; ++i)
    if ((std::get<1>(i->first) != w || std::get<2>(i->first) != h) &&
        (last_other == scaled_.end() || i->second.last_used > last_other->second.last_used))
      last_other = i;
  if (last_other == scaled_.end()) return;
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

SDL_Texture* PictureCache::locked_copy_texture(int w, int h, bool opaque, void** pixels, int* pitch) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!t) return nullptr;
  if (SDL_LockTexture(t, nullptr, pixels, pitch) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void PictureCache::drop_copy_job(CopyJob& job) {
  if (job.texture) {
    SDL_UnlockTexture(job.texture);
    SDL_DestroyTexture(job.texture);
    job.texture = nullptr;
    reserved_ -= pixel_bytes(job.region.w, job.region.h);
  }
}

void PictureCache::take_copy(const ScaledKey& key, CopyJob& job) {
  --job.owner->copies_pending;
  SDL_Texture* tex = nullptr;
  if (job.made) {
    SDL_UnlockTexture(job.texture);
    tex = job.texture;
    job.texture = nullptr;
    reserved_ -= pixel_bytes(job.region.w, job.region.h);
  } else {
    drop_copy_job(job);
  }
  if (tex) {
    keep_two_sizes(*std::get<0>(key), job.w, job.h);
    const long bytes = pixel_bytes(job.region.w, job.region.h);
    scaled_.emplace(key, Scaled{tex, frame_, job.owner, bytes, job.region, std::move(job.coverage)});
    add_bytes(job.owner, bytes);
  }
  copies_pending_.erase(key);  // the job goes with it
}

bool PictureCache::copy_ready(PictureTextures& picture, Tile& t, int w, int h, const SDL_Rect& hold, long screen_area) {
  if (!async_ || !wants_copy(t, w, h, hold, screen_area)) return true;
  const ScaledKey key{&t, w, h, hold.x, hold.y, hold.w, hold.h};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.last_used = frame_;  // kept for the frame it is asked for
    return true;
  }
  // texture_for's rule for a live window: a copy for a first showing or a size that held.
  const bool held = t.asked_frame == -2 || (t.asked_w == w && t.asked_h == h && t.asked_frame >= frame_ - 1);
  if (!held) return true;  // drawn scaled by SDL this frame
  auto p = copies_pending_.find(key);
  if (p == copies_pending_.end()) {
    // Making the copy's texture touches all of its memory for the first time (SDL clears it),
    // a few milliseconds for a large one: it shares the frame's allowance with the uploads.
    if (!taking_allowed()) return false;
    void* own = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t.texture, nullptr, &own, &pitch) != 0) return true;  // drawn scaled by SDL
    SDL_UnlockTexture(t.texture);
    auto job = std::make_shared<CopyJob>();
    job->region = region_of(t.w, t.h, w, h, hold);
    const auto t0 = std::chrono::steady_clock::now();
    job->texture = locked_copy_texture(job->region.w, job->region.h, t.opaque, &job->into, &job->into_pitch);
    taken_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!job->texture) return true;  // drawn scaled by SDL
    reserved_ += pixel_bytes(job->region.w, job->region.h);
    evict_over_budget(0, true);
    job->pixels = own;
    job->pitch = pitch;
    job->format = t.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    job->tile_w = t.w;
    job->tile_h = t.h;
    job->w = w;
    job->h = h;
    job->hold = hold;
    job->owner = &picture;
    job->opaque = t.opaque;
    job->asked_frame = frame_;
    ++picture.copies_pending;
    copies_pending_.emplace(key, job);
    queue([this, job] {
      SDL_Surface* out = scale_pixels(job->pixels, job->pitch, job->format, job->tile_w, job->tile_h, job->w, job->h,
                                      job->hold, job->region, job->into, job->into_pitch);
      Coverage coverage = out && !job->opaque ? coverage_of(out, 0, 0, out->w, out->h) : Coverage{};
      if (out) SDL_FreeSurface(out);  // only the view of the texture's pixels
      std::lock_guard lock(mutex_);
      job->made = out != nullptr;
      job->coverage = std::move(coverage);
      job->done = true;
    });
    return false;
  }
  p->second->asked_frame = frame_;
  {
    std::lock_guard lock(mutex_);
    if (!p->second->done) return false;
  }
  if (!taking_allowed()) return false;
  const auto t0 = std::chrono::steady_clock::now();
  std::shared_ptr<CopyJob> job = p->second;
  take_copy(key, *job);
  taken_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

PictureCache::Use PictureCache::texture_for(PictureTextures& picture, Tile& t, int w, int h, const SDL_Rect& hold,
                                            long screen_area) {
  const bool same = w == t.w && h == t.h;
  if (!software_) return {t.texture, same, {0, 0, t.w, t.h}, nullptr};
  auto own_size = [&]() -> Use { return {t.texture, same, {0, 0, t.w, t.h}, coverage_if_any(t.coverage)}; };
  if (!wants_copy(t, w, h, hold, screen_area)) return own_size();
  const ScaledKey key{&t, w, h, hold.x, hold.y, hold.w, hold.h};
  auto it = scaled_.find(key);
  if (it == scaled_.end()) {
    // Live, a size the tile did not have in the frame before (a panel sliding or growing in)
    // is drawn scaled by SDL, what shows of it only; a copy is made once the size holds. A tile
    // shown for the first time gets its copy at once: most pictures first show at rest, and the
    // scaling costs no less done by SDL. Shots (not live) always draw from the copy, so that
    // they do not depend on the frames before.
    const bool first_showing = t.asked_frame == -2;
    if (t.asked_w != w || t.asked_h != h || t.asked_frame < frame_ - 1) {
      t.asked_w = w;
      t.asked_h = h;
      t.asked_since = frame_;
    }
    t.asked_frame = frame_;
    if (live_ && t.asked_since == frame_ && !first_showing) return own_size();
    if (auto p = copies_pending_.find(key); p != copies_pending_.end()) {
      // Asked for on a worker: wait for it rather than scale twice.
      std::shared_ptr<CopyJob> job = p->second;
      {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return job->done; });
      }
      take_copy(key, *job);
    } else {
      const SDL_Rect region = region_of(t.w, t.h, w, h, hold);
      const Uint32 format = t.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
      void* own = nullptr;
      int pitch = 0;
      void* into = nullptr;
      int into_pitch = 0;
      SDL_Surface* s = nullptr;
      SDL_Texture* tex = locked_copy_texture(region.w, region.h, t.opaque, &into, &into_pitch);
      if (tex && SDL_LockTexture(t.texture, nullptr, &own, &pitch) == 0) {
        s = scale_pixels(own, pitch, format, t.w, t.h, w, h, hold, region, into, into_pitch);
        SDL_UnlockTexture(t.texture);
      }
      Coverage coverage = s && !t.opaque ? coverage_of(s, 0, 0, s->w, s->h) : Coverage{};
      if (s) SDL_FreeSurface(s);  // only the view of the texture's pixels
      if (tex) SDL_UnlockTexture(tex);
      if (tex && !s) {
        SDL_DestroyTexture(tex);
        tex = nullptr;
      }
      if (tex) {
        keep_two_sizes(t, w, h);
        const long bytes = pixel_bytes(region.w, region.h);
        scaled_.emplace(key, Scaled{tex, frame_, &picture, bytes, region, std::move(coverage)});
        add_bytes(&picture, bytes);
      }
    }
    it = scaled_.find(key);
    if (it == scaled_.end()) return own_size();
  }
  it->second.last_used = frame_;
  return {it->second.texture, true, it->second.region, coverage_if_any(it->second.coverage)};
}

// A picture decoded whole would hold this much: laid out as tiles from its header, each made
// when it first shows, the file's bytes kept to make them from.
std::optional<PictureTextures> PictureCache::lay_out_parts(PictureBytes& in) {
  if (!in.bytes || !decodes_by_parts(*in.bytes)) return std::nullopt;
  const auto size = res::picture_size(*in.bytes);
  if (!size || pixel_bytes(int(size->width), int(size->height)) < g_parts_limit) return std::nullopt;
  PictureTextures out;
  ++decoded;
  out.width = int(size->width);
  out.height = int(size->height);
  const int side = std::min(kPartSide, tile_side());
  for (int y = 0; y < out.height; y += side)
    for (int x = 0; x < out.width; x += side)
      out.tiles.push_back(Tile{x, y, std::min(side, out.width - x), std::min(side, out.height - y)});
  out.source = std::make_shared<const std::string>(std::move(*in.bytes));
  in.bytes.reset();
  out.where = in.where;
  out.bytes = static_cast<long>(out.source->size());
  return out;
}

void PictureCache::make_part(PictureTextures& picture, Tile& t, SDL_Surface* pixels, bool opaque, Coverage coverage) {
  t.opaque = opaque;
  t.coverage = std::move(coverage);
  t.texture = make_texture(renderer_, pixels, 0, 0, t.w, t.h, t.opaque, software_);
  if (!t.texture) {
    log::write("draw: cannot keep picture " + picture.where + ": " + SDL_GetError());
    return;
  }
  ++tiles_created;
  add_bytes(&picture, pixel_bytes(t.w, t.h));
}

bool PictureCache::tiles_ready(PictureTextures& picture, const SDL_Rect& part) {
  if (!picture.source || picture.failed) return true;
  auto missing = [&] {
    std::vector<int> out;
    for (std::size_t i = 0; i < picture.tiles.size(); ++i) {
      const Tile& t = picture.tiles[i];
      if (!t.texture && t.x < part.x + part.w && part.x < t.x + t.w && t.y < part.y + part.h && part.y < t.y + t.h)
        out.push_back(static_cast<int>(i));
    }
    return out;
  };
  std::vector<int> wanted = missing();
  if (wanted.empty()) return true;
  if (!async_) {
    make_parts_now(picture, wanted);
    return true;
  }
  // Finished parts of this picture are taken in, within the frame's share of time.
  for (auto it = parts_pending_.begin(); it != parts_pending_.end();) {
    PartsJob& job = **it;
    bool done = false;
    if (job.picture == &picture) {
      std::lock_guard lock(mutex_);
      done = job.done;
    }
    if (done && taking_allowed()) {
      const auto t0 = std::chrono::steady_clock::now();
      take_parts(job);
      taken_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      it = parts_pending_.erase(it);
    } else {
      ++it;
    }
  }
  wanted = missing();
  if (wanted.empty()) return true;
  auto job = std::make_shared<PartsJob>();
  job->picture = &picture;
  job->source = picture.source;
  for (int i : wanted) {
    Tile& t = picture.tiles[static_cast<std::size_t>(i)];
    if (t.asked) continue;
    t.asked = true;
    job->tiles.push_back(i);
    job->rects.push_back({t.x, t.y, t.w, t.h});
    job->reserved += pixel_bytes(t.w, t.h);
  }
  if (!job->tiles.empty()) {
    ++picture.parts_pending;
    reserved_ += job->reserved;
    evict_over_budget(0, true);
    parts_pending_.push_back(job);
    queue([this, job] {
      const auto t0 = std::chrono::steady_clock::now();
      PartPixels out = decode_parts(*job->source, job->rects);
      std::vector<char> opaque(out.parts.size());
      std::vector<Coverage> coverage(out.parts.size());
      for (std::size_t i = 0; i < out.parts.size(); ++i) {
        SDL_Surface* p = out.parts[i].get();
        opaque[i] = all_opaque(p, 0, 0, p->w, p->h);
        if (!opaque[i]) coverage[i] = coverage_of(p, 0, 0, p->w, p->h);
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::lock_guard lock(mutex_);
      job->out = std::move(out);
      job->opaque = std::move(opaque);
      job->coverage = std::move(coverage);
      job->seconds = seconds;
      job->done = true;
    });
  }
  return false;
}

void PictureCache::take_parts(PartsJob& job) {
  PictureTextures& picture = *job.picture;
  --picture.parts_pending;
  reserved_ -= job.reserved;
  job.reserved = 0;
  decode_seconds += job.seconds;
  for (int i : job.tiles) picture.tiles[static_cast<std::size_t>(i)].asked = false;
  if (job.out.parts.size() != job.tiles.size()) {
    log::write("draw: cannot decode picture " + picture.where + ": " + job.out.failure +
               "; drawn as a plain rectangle");
    picture.failed = true;
    return;
  }
  for (std::size_t k = 0; k < job.tiles.size(); ++k)
    make_part(picture, picture.tiles[static_cast<std::size_t>(job.tiles[k])], job.out.parts[k].get(),
              job.opaque[k] != 0, std::move(job.coverage[k]));
  job.out.parts.clear();
}

void PictureCache::make_parts_now(PictureTextures& picture, const std::vector<int>& tiles) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<SDL_Rect> rects;
  for (int i : tiles) {
    const Tile& t = picture.tiles[static_cast<std::size_t>(i)];
    rects.push_back({t.x, t.y, t.w, t.h});
  }
  PartPixels out = decode_parts(*picture.source, rects);
  if (out.parts.size() != tiles.size()) {
    log::write("draw: cannot decode picture " + picture.where + ": " + out.failure + "; drawn as a plain rectangle");
    picture.failed = true;
    return;
  }
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    SDL_Surface* p = out.parts[k].get();
    const bool opaque = all_opaque(p, 0, 0, p->w, p->h);
    make_part(picture, picture.tiles[static_cast<std::size_t>(tiles[k])], p, opaque,
              opaque ? Coverage{} : coverage_of(p, 0, 0, p->w, p->h));
  }
  decode_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
  drop_unasked_copies();
  evict_over_budget();
  ++frame_;
}

// A copy asked for at a size the picture no longer has (the first frame of a zoom or a slide)
// would wait for a frame that never comes: once made, it goes unless this frame asked for it.
void PictureCache::drop_unasked_copies() {
  std::lock_guard lock(mutex_);
  for (auto it = copies_pending_.begin(); it != copies_pending_.end();) {
    CopyJob& job = *it->second;
    if (job.done && job.asked_frame < frame_) {
      drop_copy_job(job);
      --job.owner->copies_pending;
      it = copies_pending_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::draw
