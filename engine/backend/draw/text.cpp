// Text layout and rendering through SDL2_ttf. A block is rendered once as white glyphs and
// tinted when drawn, so a colour or alpha change (a fade) costs no new rendering.
#include "engine/backend/draw/text.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "engine/platform/platform.hpp"
#include "engine/res/resources.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"

namespace engine::draw {
namespace {

// Blocks not drawn for this many frames are dropped (a typed text leaves one per keystroke).
constexpr long kKeepFrames = 120;
// DejaVu Sans is under 1 MiB; a font file many times that is not one to open.
constexpr std::size_t kMaxFontBytes = 64u << 20;

std::size_t next_char(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Wraps text[begin, end), a paragraph without line breaks, into out.
void wrap_paragraph(std::string_view text, std::size_t begin, std::size_t end, int width,
                    const std::function<int(std::string_view)>& measure, bool break_words, std::vector<LineSpan>& out) {
  auto piece = [&](std::size_t from, std::size_t to) { return text.substr(from, to - from); };
  std::size_t line = begin;
  bool have_line = false;  // a line may be made of spaces only and still count
  std::size_t pos = begin, line_end = begin;
  while (pos <= end) {
    std::size_t word_end = text.find(' ', pos);
    if (word_end == std::string_view::npos || word_end > end) word_end = end;
    const std::size_t word = pos;
    pos = word_end + 1;

    // The line so far plus this word: the text between is one space, as it was typed.
    if (measure(piece(have_line ? line : word, word_end)) <= width) {
      if (!have_line) line = word;
      line_end = word_end;
      have_line = true;
      continue;
    }
    if (have_line) out.push_back({line, line_end});
    have_line = false;
    if (!break_words || measure(piece(word, word_end)) <= width) {
      line = word;
      line_end = word_end;
      have_line = true;
      continue;
    }
    // Too long for any line: break between characters, at least one character per line.
    std::size_t i = word;
    while (i < word_end) {
      std::size_t j = next_char(text, i);
      while (j < word_end) {
        std::size_t k = next_char(text, j);
        if (measure(piece(i, k)) > width) break;
        j = k;
      }
      if (j < word_end) {
        out.push_back({i, j});
      } else {
        line = i;
        line_end = j;
        have_line = true;
      }
      i = j;
    }
  }
  if (!have_line) line = line_end = end;
  out.push_back({line, line_end});
}

}  // namespace

std::vector<LineSpan> wrap_lines(std::string_view text, int width, const std::function<int(std::string_view)>& measure,
                                 bool break_words) {
  std::vector<LineSpan> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (end > start && text[end - 1] == '\r') --end;
    if (width <= 0)
      out.push_back({start, end});
    else
      wrap_paragraph(text, start, end, width, measure, break_words, out);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

std::vector<std::string> wrap_text(std::string_view text, int width,
                                   const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> out;
  for (const LineSpan& l : wrap_lines(text, width, measure)) out.emplace_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

int TextBlock::line_x(std::size_t i) const {
  int w = i < line_widths.size() ? line_widths[i] : 0;
  switch (align) {
    case HAlign::kLeft: return 0;
    case HAlign::kCenter: return (width - w) / 2;
    case HAlign::kRight: return width - w;
  }
  return 0;
}

namespace {

// Decodes the code point at s[i]; malformed bytes read as themselves.
char32_t code_point(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra && i + extra >= s.size()) return c;
  char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  return cp;
}

std::vector<std::string> split_paths(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Missing glyphs are logged, a few distinct ones and then no more.
constexpr int kMissingGlyphLines = 8;

}  // namespace

struct TextCache::Impl {
  SDL_Renderer* renderer;
  bool ttf_ok = false;
  std::string font_file;  // the file the data below came from
  std::string font_data;  // kept alive for the fonts opened from memory
  bool font_missing_logged = false;
  struct Font {
    TTF_Font* font = nullptr;
    long last_used = 0;
  };
  // Face 0 is the game's font; the others are the fallback files, in the order they are tried.
  // By face and pixel size; a window being resized passes through many sizes.
  std::map<std::pair<int, int>, Font> fonts;
  std::vector<std::string> fallback_files;
  bool fallbacks_listed = false;
  std::unordered_map<char32_t, int> face_of_cp;  // characters the game's font lacks
  std::vector<int> faces_in_use;                 // fallback faces that drew something: tried first
  int missing_logged = 0;
  std::unordered_map<std::string, TextBlock> blocks;
  std::unordered_map<std::string, int> fitted;  // fitting_size() answers, cleared with the blocks
  long frame = 0;
  long font_checked = -1;  // the frame in which the font file was last looked up
  bool font_ok = false;

  void drop_fonts() {
    for (auto& [key, f] : fonts)
      if (f.font) TTF_CloseFont(f.font);
    fonts.clear();
    face_of_cp.clear();
    faces_in_use.clear();
  }
  void drop_blocks() {
    for (auto& [k, b] : blocks)
      if (b.texture) SDL_DestroyTexture(b.texture);
    blocks.clear();
    fitted.clear();
  }

  // Reads the font file again only when the content folder now resolves to another file.
  bool ensure_font_file() {
    // The content's own font is an asset; the fallback, the font the game installed, is a file
    // beside a fixture content folder and is read through the platform's files.
    std::string file;
    const auto asset = res::resolve("Fonts/DejaVuSans", {".ttf"});
    file = asset ? platform::current().describe_asset(*asset) : settings::get(settings::kFontFallback);
    if (file == font_file && !font_data.empty()) return true;
    drop_blocks();
    drop_fonts();
    font_data.clear();
    font_file = file;
    if (asset) {
      if (auto bytes = platform::current().read_asset(*asset, kMaxFontBytes, nullptr)) font_data = std::move(*bytes);
    } else if (!file.empty()) {
      auto read = platform::current().files().read_regular(file, kMaxFontBytes);
      if (read.status == platform::FileLayer::Read::kOk) font_data = std::move(read.data);
    }
    if (font_data.empty()) {
      if (!font_missing_logged) log::write("draw: no font (Fonts/DejaVuSans.ttf); texts are not drawn");
      font_missing_logged = true;
      return false;
    }
    return true;
  }

  TTF_Font* open_face(int face, int px) {
    if (face == 0) {
      SDL_RWops* rw = SDL_RWFromConstMem(font_data.data(), static_cast<int>(font_data.size()));
      TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
      if (!f) log::write(std::string("draw: cannot open the font: ") + TTF_GetError());
      return f;
    }
    return TTF_OpenFontIndex(fallback_files[static_cast<std::size_t>(face - 1)].c_str(), px, 0);
  }

  TTF_Font* font(int face, int px) {
    auto it = fonts.find({face, px});
    if (it == fonts.end()) it = fonts.emplace(std::pair{face, px}, Font{open_face(face, px), frame}).first;
    it->second.last_used = frame;
    return it->second.font;
  }

  void list_fallbacks() {
    if (fallbacks_listed) return;
    fallbacks_listed = true;
    fallback_files = split_paths(settings::get(settings::kFallbackFonts));
    if (settings::get_bool(settings::kSystemFonts, true))
      for (auto& f : platform::current().system_font_files())
        if (std::find(fallback_files.begin(), fallback_files.end(), f) == fallback_files.end())
          fallback_files.push_back(f);
  }

  // The face that draws cp at px: the game's font when it has the glyph, else the first
  // fallback that has it (faces that drew something already are asked first), else the game's
  // font, which shows its box for a missing glyph.
  int face_for(char32_t cp, int px) {
    if (cp < 0x80) return 0;
    TTF_Font* main = font(0, px);
    if (!main || TTF_GlyphIsProvided32(main, cp)) return 0;
    if (auto it = face_of_cp.find(cp); it != face_of_cp.end()) return it->second;
    list_fallbacks();
    int found = 0;
    for (int face : faces_in_use)
      if (TTF_Font* f = font(face, px); f && TTF_GlyphIsProvided32(f, cp)) {
        found = face;
        break;
      }
    for (int face = 1; !found && face <= static_cast<int>(fallback_files.size()); ++face) {
      if (std::find(faces_in_use.begin(), faces_in_use.end(), face) != faces_in_use.end()) continue;
      // A probe at a small size: most files asked lack the glyph and are closed again.
      TTF_Font* probe = open_face(face, 8);
      const bool has = probe && TTF_GlyphIsProvided32(probe, cp);
      if (probe) TTF_CloseFont(probe);
      if (has && font(face, px)) {
        found = face;
        faces_in_use.push_back(face);
      }
    }
    if (!found && missing_logged < kMissingGlyphLines) {
      ++missing_logged;
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      log::write(std::string("draw: no font has a glyph for ") + name + "; it shows as a box" +
                 (missing_logged == kMissingGlyphLines ? " (no more missing glyphs are logged)" : ""));
    }
    face_of_cp.emplace(cp, found);
    return found;
  }

  // A piece of text drawn by one face.
  struct Run {
    int face;
    std::string_view text;
  };
  std::vector<Run> runs(std::string_view s, int px) {
    std::vector<Run> out;
    std::size_t start = 0;
    int face = 0;
    for (std::size_t i = 0; i < s.size(); i = next_char(s, i)) {
      const char32_t cp = code_point(s, i);
      if (cp <= 0x20) continue;  // spaces and controls go with the face around them
      const int f = face_for(cp, px);
      if (f != face && i > start) out.push_back({face, s.substr(start, i - start)});
      if (f != face) start = i;
      face = f;
    }
    if (start < s.size()) out.push_back({face, s.substr(start)});
    return out;
  }

  static bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  }

  int width_of(TTF_Font* f, std::string_view s) {
    int w = 0, h = 0;
    if (f && !s.empty()) TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h);
    return w;
  }

  int measure(std::string_view s, int px) {
    if (s.empty()) return 0;
    if (ascii(s)) return width_of(font(0, px), s);
    int w = 0;
    for (const Run& r : runs(s, px)) w += width_of(font(r.face, px), r.text);
    return w;
  }

  TextBlock render(const std::string& text, int px, int wrap_width, HAlign align) {
    TextBlock b;
    b.align = align;
    b.px = px;
    auto measure_px = [this, px](std::string_view s) { return measure(s, px); };
    b.lines = wrap_lines(text, wrap_width, measure_px);
    std::vector<std::vector<Run>> line_runs;
    // Lines are as tall as the tallest face they draw with, and share one baseline.
    TTF_Font* main = font(0, px);
    int ascent = TTF_FontAscent(main);
    b.line_skip = TTF_FontLineSkip(main);
    b.font_height = TTF_FontHeight(main);
    for (const LineSpan& l : b.lines) {
      const std::string_view s = std::string_view(text).substr(l.begin, l.end - l.begin);
      line_runs.push_back(ascii(s) ? std::vector<Run>{{0, s}} : runs(s, px));
      int w = 0;
      for (const Run& r : line_runs.back()) {
        TTF_Font* f = font(r.face, px);
        w += width_of(f, r.text);
        if (r.face != 0 && f) {
          ascent = std::max(ascent, TTF_FontAscent(f));
          b.line_skip = std::max(b.line_skip, TTF_FontLineSkip(f));
          b.font_height = std::max(b.font_height, TTF_FontHeight(f));
        }
      }
      b.line_widths.push_back(w);
    }
    b.width = std::max(1, *std::max_element(b.line_widths.begin(), b.line_widths.end()));
    b.height = std::max(1, static_cast<int>(b.lines.size()) * b.line_skip);
    bool blank = std::all_of(b.line_widths.begin(), b.line_widths.end(), [](int w) { return w == 0; });
    if (blank) return b;

    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return b;
    SDL_FillRect(block, nullptr, 0);
    for (std::size_t i = 0; i < line_runs.size(); ++i) {
      int x = b.line_x(i);
      for (const Run& r : line_runs[i]) {
        TTF_Font* f = font(r.face, px);
        if (!f || r.text.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, std::string(r.text).c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect at{x, static_cast<int>(i) * b.line_skip + ascent - TTF_FontAscent(f), s->w, s->h};
        SDL_BlitSurface(s, nullptr, block, &at);
        x += width_of(f, r.text);
        SDL_FreeSurface(s);
      }
    }
    b.texture = SDL_CreateTextureFromSurface(renderer, block);
    SDL_FreeSurface(block);
    if (b.texture) {
      SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
    } else {
      log::write(std::string("draw: a text block could not become a texture: ") + SDL_GetError());
    }
    return b;
  }

  bool ready() {
    if (!ttf_ok) return false;
    if (font_checked != frame) {
      font_checked = frame;
      font_ok = ensure_font_file();
    }
    return font_ok;
  }
};

TextCache::TextCache(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->ttf_ok = TTF_Init() == 0;
  if (!impl_->ttf_ok) log::write(std::string("draw: SDL_ttf failed to start: ") + TTF_GetError());
}

TextCache::~TextCache() {
  impl_->drop_blocks();
  impl_->drop_fonts();
  if (impl_->ttf_ok) TTF_Quit();
}

const TextBlock* TextCache::get(const std::string& text, int px, int wrap_width, HAlign align) {
  Impl& m = *impl_;
  if (px <= 0 || !m.ready()) return nullptr;
  std::string key = std::to_string(px) + ':' + std::to_string(wrap_width) + ':' +
                    std::to_string(static_cast<int>(align)) + ':' + text;
  auto it = m.blocks.find(key);
  if (it == m.blocks.end()) {
    if (!m.font(0, px)) return nullptr;
    it = m.blocks.emplace(std::move(key), m.render(text, px, wrap_width, align)).first;
  }
  it->second.last_used = m.frame;
  return &it->second;
}

int TextCache::fitting_size(const std::string& text, int px, int floor_px, int width, int height) {
  Impl& m = *impl_;
  floor_px = std::max(1, std::min(floor_px, px));
  if (px <= floor_px || !m.ready()) return px;
  std::string key = std::to_string(px) + ':' + std::to_string(floor_px) + ':' + std::to_string(width) + ':' +
                    std::to_string(height) + ':' + text;
  if (auto it = m.fitted.find(key); it != m.fitted.end()) return it->second;
  auto fits = [&](int size) {
    TTF_Font* f = m.font(0, size);
    if (!f) return true;
    auto measure = [&m, size](std::string_view s) { return m.measure(s, size); };
    const std::vector<LineSpan> lines = wrap_lines(text, width, measure, false);
    if (static_cast<int>(lines.size()) * TTF_FontLineSkip(f) > height) return false;
    return std::all_of(lines.begin(), lines.end(), [&](const LineSpan& l) {
      return measure(std::string_view(text).substr(l.begin, l.end - l.begin)) <= width;
    });
  };
  int answer = floor_px;
  if (fits(px)) {
    answer = px;
  } else {
    // The largest size that fits, halving the range between one that does not and the floor.
    int lo = floor_px, hi = px;  // hi does not fit
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
    answer = lo;
  }
  m.fitted.emplace(std::move(key), answer);
  return answer;
}

TextCache::Place TextCache::place_of(const TextBlock& b, const std::string& text, std::size_t offset) {
  Impl& m = *impl_;
  Place p;
  if (b.lines.empty()) return p;
  while (p.line + 1 < b.lines.size() && b.lines[p.line + 1].begin <= offset) ++p.line;
  const LineSpan& l = b.lines[p.line];
  const std::size_t end = std::clamp(offset, l.begin, l.end);
  p.x = b.line_x(p.line) + m.measure(std::string_view(text).substr(l.begin, end - l.begin), b.px);
  return p;
}

void TextCache::end_frame() {
  Impl& m = *impl_;
  for (auto it = m.blocks.begin(); it != m.blocks.end();) {
    if (m.frame - it->second.last_used > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = m.blocks.erase(it);
    } else {
      ++it;
    }
  }
  if (m.fitted.size() > 4096) m.fitted.clear();  // a field typed into leaves one per keystroke
  for (auto it = m.fonts.begin(); it != m.fonts.end();) {
    if (m.frame - it->second.last_used > kKeepFrames) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = m.fonts.erase(it);
    } else {
      ++it;
    }
  }
  ++m.frame;
}

}  // namespace engine::draw
