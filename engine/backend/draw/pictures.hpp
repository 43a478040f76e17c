// Decoded pictures for the painter, kept by file. A picture larger than the renderer can hold
// in one texture (phones stop at 4096 px, and room sheets are taller) becomes a grid of tiles
// that the painter places edge to edge.
//
// A software renderer blends a scaled picture slowly (SDL stretches it into scratch surfaces
// on every draw), so there each tile keeps its pixels and is drawn from a copy scaled once to
// the size it has on screen; a copy that goes unused is dropped after a while.
//
// Everything kept counts against a budget (a setting): past it, the pictures shown least
// recently are dropped at the end of a frame, and decoded again when they show again.
// Pictures without transparent pixels are kept without alpha, so that copying them onto the
// screen is a plain copy of rows.
//
// A window decodes on worker threads: the frame that first shows a picture asks for it and
// waits, the one before staying on the screen, so that no frame stalls on a decode and the
// pictures of a new scene decode side by side.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/backend/draw/picture_rows.hpp"

namespace engine::draw {

// Which squares of a picture with transparent pixels let everything through, which nothing,
// which some: at its own size it is drawn a run of squares at a time, the clear ones left out
// and the solid ones copied without blending (a frame's empty middle, a card's full one).
struct Coverage {
  enum Kind : std::uint8_t { kClear, kSolid, kMixed };
  static constexpr int kSide = 32;
  int cols = 0, rows = 0;
  std::vector<std::uint8_t> kinds;  // row by row, from the top left
  Kind at(int col, int row) const { return static_cast<Kind>(kinds[static_cast<std::size_t>(row) * cols + col]); }
};
// The coverage of the part x, y, w, h of ARGB pixels.
Coverage coverage_of(const SDL_Surface* s, int x, int y, int w, int h);

struct Tile {
  int x = 0, y = 0, w = 0, h = 0;  // the part of the picture it holds, pixels from the top left
  bool opaque = false;             // no pixel lets anything through: drawn without blending
  Coverage coverage{};             // when not opaque
  SDL_Texture* texture = nullptr;  // the tile at its own size; of a picture made by parts, once shown
  bool asked = false;              // of a picture made by parts: being decoded on a worker
  int asked_w = 0, asked_h = 0;    // the scaled size last asked for: in which frame, and since when
  long asked_frame = -2, asked_since = -2;
};

// A picture file decoded to pixels (ARGB), or why it could not be. Touches no renderer, so it
// can be made on any thread.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct DecodedPixels {
  // The decoder's own surface, when `pixels` only looks at its bytes (declared first: it goes last).
  std::unique_ptr<SDL_Surface, SurfaceFree> owner;
  std::unique_ptr<SDL_Surface, SurfaceFree> pixels;
  std::string failure;  // the log line, when pixels is empty
  // Which tiles of side `tile_side` (row by row) let nothing through, when found beforehand.
  int tile_side = 0;
  std::vector<char> opaque_tiles;
  std::vector<Coverage> coverage;  // of each tile that is not opaque
};
// Finds the opaque tiles of a decoded picture for tiles of that side.
void find_opaque_tiles(DecodedPixels& d, int side);
DecodedPixels decode_pixels(const std::string& file);
// The two halves of it: the bytes come from the platform (on the game's thread), the decoding
// can run anywhere.
struct PictureBytes {
  std::string where;  // the file as the log names it
  std::optional<std::string> bytes;
  std::string failure;  // the log line, when there are no bytes to decode
};
PictureBytes read_picture(const std::string& file);
DecodedPixels decode_picture(const PictureBytes& in);

struct PictureTextures {
  int width = 0, height = 0;
  std::vector<Tile> tiles;
  bool failed = false;     // could not be decoded: drawn as a plain rectangle
  long last_used = 0;      // the frame that last asked for it
  long bytes = 0;          // tiles, own-size textures and scaled copies
  int copies_pending = 0;  // scaled copies being made from its tiles: it stays until they are
  // A large picture is made by parts: its tiles are laid out from its header and each is decoded
  // when it first shows, from the file's bytes kept here (counted in `bytes`).
  std::shared_ptr<const std::string> source;
  std::string where;      // the file as the log names it
  int parts_pending = 0;  // decodes of its tiles on workers: it stays until they are taken in
};

class PictureCache {
 public:
  // live: drawing every frame of a window (not only shots).
  explicit PictureCache(SDL_Renderer* renderer, bool live = false);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The tiles of a picture file, decoding it on first use (or waiting for its worker).
  PictureTextures& get(const std::string& file);
  // Whether the picture is decoded; if not, and the cache decodes on workers, it is asked for.
  // A finished decode is taken in here, within a time budget for each frame (begin_frame).
  bool ready(const std::string& file);
  // Whether the tiles of a picture made by parts that meet `part` (picture pixels) are decoded.
  // Without workers the missing ones are decoded here and then; with workers they are asked for.
  bool tiles_ready(PictureTextures& picture, const SDL_Rect& part);
  // Whether the texture_for of that tile is there without scaling on this frame; if not, and
  // the cache works on workers, the scaled copy is asked for.
  bool copy_ready(PictureTextures& picture, Tile& t, int w, int h, const SDL_Rect& hold, long screen_area);
  void begin_frame();
  bool on_workers() const { return async_; }
  // Waits until a job asked for is done and not yet taken in (at once when there is none).
  void wait_for_workers();

  // A texture to draw the tile with when it covers w x h screen pixels, its samples held inside
  // `hold` (tile pixels; the whole tile, or the chip that a mask shows of a sheet). exact: the
  // texture is (a part of) the tile scaled to that size, so the painter copies it pixel for
  // pixel; the part starts at `origin` of the whole scaled tile.
  struct Use {
    SDL_Texture* texture = nullptr;
    bool exact = false;
    SDL_Rect origin{0, 0, 0, 0};
    const Coverage* coverage = nullptr;  // of the texture's pixels, when it has transparent ones
  };
  Use texture_for(PictureTextures& picture, Tile& t, int w, int h, const SDL_Rect& hold, long screen_area);

  // Drops scaled copies not used for a while; once per frame.
  void end_frame();
  // The side limit in use now: the renderer's maximum, lowered by set_tile_limit.
  int tile_side() const;
  // Whether the renderer is SDL's software one (its textures are streaming and read back).
  bool software() const { return software_; }

  int decoded = 0;
  int tiles_created = 0;
  int evicted = 0;
  double decode_seconds = 0;
  // What the kept pictures hold now, the most they have held, and the budget.
  long bytes() const { return bytes_; }
  long peak_bytes() const { return peak_bytes_; }
  long budget_bytes() const { return budget_; }
  std::size_t pictures_kept() const { return entries_.size(); }

 private:
  PictureTextures decode(const std::string& file);
  struct Job {
    PictureBytes in;
    int tile_side = 0;
    DecodedPixels out;
    double seconds = 0;  // the decoding's own time
    long reserved = 0;   // the pixels' bytes, kept free in the budget until taken in
    bool done = false;
  };
  using ScaledKey = std::tuple<const Tile*, int, int, int, int, int, int>;
  struct CopyJob {
    const void* pixels = nullptr;  // the tile's own pixels (its streaming texture's)
    int pitch = 0;
    Uint32 format = 0;
    int tile_w = 0, tile_h = 0, w = 0, h = 0;
    SDL_Rect hold{}, region{};
    PictureTextures* owner = nullptr;
    bool opaque = false;
    // The copy's texture, locked from the asking until the taking in: the worker scales into it.
    SDL_Texture* texture = nullptr;
    void* into = nullptr;
    int into_pitch = 0;
    bool made = false;  // the scaling worked
    Coverage coverage;
    bool done = false;
    long asked_frame = 0;  // the last frame that asked for it
  };
  // A texture for a scaled copy, locked so that its pixels can be written; null on failure.
  SDL_Texture* locked_copy_texture(int w, int h, bool opaque, void** pixels, int* pitch);
  void drop_copy_job(CopyJob& job);
  struct PartsJob {
    PictureTextures* picture = nullptr;
    std::vector<int> tiles;  // indices into its tiles
    std::vector<SDL_Rect> rects;
    std::shared_ptr<const std::string> source;
    PartPixels out;  // one surface for each tile, or none and why
    std::vector<char> opaque;
    std::vector<Coverage> coverage;
    double seconds = 0;  // the decoding's own time
    long reserved = 0;
    bool done = false;
  };
  std::optional<PictureTextures> lay_out_parts(PictureBytes& in);
  void make_part(PictureTextures& picture, Tile& t, SDL_Surface* pixels, bool opaque, Coverage coverage);
  void take_parts(PartsJob& job);
  void make_parts_now(PictureTextures& picture, const std::vector<int>& tiles);
  void work();
  void queue(std::function<void()> task);
  PictureTextures& take(const std::string& file, Job& job);
  bool taking_allowed() const;
  void take_copy(const ScaledKey& key, CopyJob& job);
  void drop_unasked_copies();
  void keep_two_sizes(const Tile& t, int w, int h);
  bool wants_copy(const Tile& t, int w, int h, const SDL_Rect& hold, long screen_area) const;
  PictureTextures make_tiles(const std::string& file, DecodedPixels& d);
  void release(PictureTextures& p);
  void add_bytes(PictureTextures* p, long n);
  void evict_over_budget(long room = 0, bool mid_frame = false);
  struct Scaled {
    SDL_Texture* texture = nullptr;
    long last_used = 0;
    PictureTextures* owner = nullptr;
    long bytes = 0;
    SDL_Rect region{0, 0, 0, 0};  // the part of the whole scaled tile it holds
    Coverage coverage;
  };
  SDL_Renderer* renderer_;
  bool live_;
  bool software_ = false;
  int renderer_max_ = 0;  // 0: no limit reported
  long frame_ = 0;
  long bytes_ = 0, peak_bytes_ = 0, budget_ = 0;
  long reserved_ = 0;  // room kept for decodes not yet taken in
  std::unordered_map<std::string, PictureTextures> entries_;
  // Decoding on workers (a live window only).
  bool async_ = false;
  double taken_seconds_ = 0;  // spent this frame taking finished decodes in
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::function<void()>> queue_;
  std::unordered_map<std::string, std::shared_ptr<Job>> pending_;
  std::vector<std::shared_ptr<PartsJob>> parts_pending_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  // By tile, scaled size and the part held (x, y, w, h).
  std::map<ScaledKey, Scaled> scaled_;
  std::map<ScaledKey, std::shared_ptr<CopyJob>> copies_pending_;
};

}  // namespace engine::draw
