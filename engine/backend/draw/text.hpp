// Texts for the painter: line wrapping, the font at each pixel size, and rendered text blocks
// kept between frames (a label is drawn every frame but changes rarely).
#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::draw {

// Splits text into lines no wider than `width` pixels: '\n' ends a line, words wrap at spaces,
// a word wider than the width is broken between characters (never inside a UTF-8 sequence).
// width <= 0 wraps nothing. measure gives the pixel width of a piece of text.
std::vector<std::string> wrap_text(std::string_view text, int width,
                                   const std::function<int(std::string_view)>& measure);

enum class HAlign { kLeft, kCenter, kRight };

// One laid-out, rendered text: lines aligned within a block of width x height pixels.
struct TextBlock {
  SDL_Texture* texture = nullptr;  // white glyphs (colour comes from the texture's mods); null if blank
  int width = 0, height = 0;
  int line_skip = 0;    // distance between line tops
  int font_height = 0;  // height of one line's glyphs
  std::vector<int> line_widths;
  HAlign align = HAlign::kLeft;
  // Left edge of line i within the block.
  int line_x(std::size_t i) const;
  long last_used = 0;
};

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The block for text at `px` pixels wrapped to `wrap_width`; nullptr when there is no font.
  // The font is Fonts/DejaVuSans.ttf from the content folder.
  const TextBlock* get(const std::string& text, int px, int wrap_width, HAlign align);
  // Forgets blocks that have not been drawn for a while; call once per frame.
  void end_frame();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::draw
