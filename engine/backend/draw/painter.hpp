// Drawing the world through an SDL_Renderer. The window and the headless screenshots share this
// code, so a shot shows what a player sees. The walk follows the hit test's rules (tree order,
// inactive and destroy-pending objects skipped, masks clip their descendants) so that what is
// drawn is exactly what can be tapped.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/math.hpp"

namespace engine {
class World;
}

namespace engine::draw {

// The largest side of one picture texture. 0 (the default) takes the renderer's limit; a
// positive value lowers it, so tests can force big pictures into tiles.
void set_tile_limit(int pixels);
// Pictures that decode to at least this many bytes are made by parts, each tile when it first
// shows (0: the default, 6 MiB); tests lower it.
void set_parts_limit(long bytes);
int tile_limit();

// What the painter has done so far (start-up measurements and tests).
struct Stats {
  int pictures_decoded = 0;   // distinct picture files decoded
  int tiles_created = 0;      // textures made for them
  double decode_seconds = 0;  // decoding and uploading pictures
  long bytes = 0;             // what the kept pictures hold after the last frame
  int evicted = 0;            // pictures dropped to stay within the budget
  long frames = 0;
};

class Painter {
 public:
  // The renderer must outlive the painter; textures made here belong to it.
  // live: it draws the frames of a window, not only shots.
  explicit Painter(SDL_Renderer* renderer, bool live = false);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Clears the renderer's current target (width x height pixels) and draws the world on it.
  void draw(const World& world, int width, int height);
  // A sum of everything draw() would draw now, without drawing or decoding anything: equal
  // sums mean an equal picture, so a still frame need not be drawn again.
  std::uint64_t signature(const World& world, int width, int height);
  // Whether every picture the last signed frame shows is decoded. A live painter decodes on
  // workers: a frame signed while this is false waits (it would draw without those pictures).
  bool ready() const;
  // Waits until one more picture or scaled copy of the workers is done (none asked: at once).
  void wait_for_workers();
  const Stats& stats() const;
  // Where a game controller's pointer is drawn, over everything else (world pixels); none
  // while the controller is not what the player uses.
  void set_pad_pointer(std::optional<Vec2> at);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads width x height pixels of the renderer's current target and writes them as a PNG.
bool save_png(SDL_Renderer* renderer, int width, int height, const std::string& path, std::string* error);

}  // namespace engine::draw
