// Texts for the painter: line wrapping, the font at each pixel size, and rendered text blocks
// kept between frames (a label is drawn every frame but changes rarely).
#pragma once
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::draw {

// One line of laid-out text: the bytes [begin, end) of the text it came from. The space a line
// was broken at, and the '\n' (or "\r\n") that ended it, lie between two lines' spans.
struct LineSpan {
  std::size_t begin = 0, end = 0;
};

// Splits text into lines no wider than `width` pixels: '\n' ends a line, words wrap at spaces,
// a word wider than the width is broken between characters (never inside a UTF-8 sequence)
// unless `break_words` is false, when it stands alone on a line too wide for it.
// width <= 0 wraps nothing. measure gives the pixel width of a piece of text.
std::vector<LineSpan> wrap_lines(std::string_view text, int width, const std::function<int(std::string_view)>& measure,
                                 bool break_words = true);
// The same lines as text.
std::vector<std::string> wrap_text(std::string_view text, int width,
                                   const std::function<int(std::string_view)>& measure);

enum class HAlign { kLeft, kCenter, kRight };

// One laid-out, rendered text: lines aligned within a block of width x height pixels.
struct TextBlock {
  SDL_Texture* texture = nullptr;  // white glyphs (colour comes from the texture's mods); null if blank
  int width = 0, height = 0;
  int line_skip = 0;    // distance between line tops
  int font_height = 0;  // height of one line's glyphs
  int px = 0;           // the font size it was laid out at
  std::vector<int> line_widths;
  std::vector<LineSpan> lines;  // where each line's text lies in the text laid out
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
  // The font is Fonts/DejaVuSans.ttf from the content folder. Characters it has no glyph for
  // come from the first font that has one: the files of the draw.fallback_fonts setting, then
  // the fonts the platform offers (unless draw.system_fonts is off).
  const TextBlock* get(const std::string& text, int px, int wrap_width, HAlign align);
  // The largest size from `px` down to `floor_px` at which text wraps into width x height
  // pixels without breaking a word; floor_px when none does.
  int fitting_size(const std::string& text, int px, int floor_px, int width, int height);
  // Where byte `offset` of the text `b` was laid out from falls: its line, and its distance from
  // the block's left edge in pixels.
  struct Place {
    std::size_t line = 0;
    int x = 0;
  };
  Place place_of(const TextBlock& b, const std::string& text, std::size_t offset);
  // Forgets blocks that have not been drawn for a while; call once per frame.
  void end_frame();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::draw
