// Text layout and rendering through SDL2_ttf. A block is rendered once as white glyphs and
// tinted when drawn, so a colour or alpha change (a fade) costs no new rendering.
#include "engine/backend/draw/text.hpp"

#include <SDL_ttf.h>

#include <algorithm>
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

void wrap_paragraph(std::string_view para, int width, const std::function<int(std::string_view)>& measure,
                    std::vector<std::string>& out) {
  std::string line;
  bool have_line = false;  // a line may be made of spaces only and still count
  std::size_t pos = 0;
  while (pos <= para.size()) {
    std::size_t end = para.find(' ', pos);
    if (end == std::string_view::npos) end = para.size();
    std::string_view word = para.substr(pos, end - pos);
    pos = end + 1;

    std::string candidate = have_line ? line + " " + std::string(word) : std::string(word);
    if (measure(candidate) <= width) {
      line = std::move(candidate);
      have_line = true;
      continue;
    }
    if (have_line) out.push_back(std::move(line));
    line.clear();
    have_line = false;
    if (measure(word) <= width) {
      line = std::string(word);
      have_line = true;
      continue;
    }
    // Too long for any line: break between characters, at least one character per line.
    std::size_t i = 0;
    while (i < word.size()) {
      std::size_t j = next_char(word, i);
      while (j < word.size()) {
        std::size_t k = next_char(word, j);
        if (measure(word.substr(i, k - i)) > width) break;
        j = k;
      }
      std::string piece(word.substr(i, j - i));
      i = j;
      if (i < word.size()) {
        out.push_back(std::move(piece));
      } else {
        line = std::move(piece);
        have_line = true;
      }
    }
  }
  out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, int width,
                                   const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (width <= 0)
      out.emplace_back(para);
    else
      wrap_paragraph(para, width, measure, out);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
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

struct TextCache::Impl {
  SDL_Renderer* renderer;
  bool ttf_ok = false;
  std::string font_file;            // the file the data below came from
  std::string font_data;            // kept alive for the fonts opened from memory
  bool font_missing_logged = false;
  struct Font {
    TTF_Font* font = nullptr;
    long last_used = 0;
  };
  std::map<int, Font> fonts;  // by pixel size; a window being resized passes through many
  std::unordered_map<std::string, TextBlock> blocks;
  long frame = 0;
  long font_checked = -1;  // the frame in which the font file was last looked up
  bool font_ok = false;

  void drop_fonts() {
    for (auto& [px, f] : fonts)
      if (f.font) TTF_CloseFont(f.font);
    fonts.clear();
  }
  void drop_blocks() {
    for (auto& [k, b] : blocks)
      if (b.texture) SDL_DestroyTexture(b.texture);
    blocks.clear();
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

  TTF_Font* font(int px) {
    auto it = fonts.find(px);
    if (it == fonts.end()) {
      SDL_RWops* rw = SDL_RWFromConstMem(font_data.data(), static_cast<int>(font_data.size()));
      TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
      if (!f) log::write(std::string("draw: cannot open the font: ") + TTF_GetError());
      it = fonts.emplace(px, Font{f, frame}).first;
    }
    it->second.last_used = frame;
    return it->second.font;
  }

  TextBlock render(const std::string& text, TTF_Font* f, int wrap_width, HAlign align) {
    TextBlock b;
    b.align = align;
    b.line_skip = TTF_FontLineSkip(f);
    b.font_height = TTF_FontHeight(f);
    auto measure = [f](std::string_view s) {
      if (s.empty()) return 0;
      int w = 0, h = 0;
      TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h);
      return w;
    };
    std::vector<std::string> lines = wrap_text(text, wrap_width, measure);
    for (auto& l : lines) b.line_widths.push_back(measure(l));
    b.width = std::max(1, *std::max_element(b.line_widths.begin(), b.line_widths.end()));
    b.height = std::max(1, static_cast<int>(lines.size()) * b.line_skip);
    bool blank = std::all_of(b.line_widths.begin(), b.line_widths.end(), [](int w) { return w == 0; });
    if (blank) return b;

    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return b;
    SDL_FillRect(block, nullptr, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
      if (!s) continue;
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect at{b.line_x(i), static_cast<int>(i) * b.line_skip, s->w, s->h};
      SDL_BlitSurface(s, nullptr, block, &at);
      SDL_FreeSurface(s);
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
  if (!m.ttf_ok || px <= 0) return nullptr;
  if (m.font_checked != m.frame) {
    m.font_checked = m.frame;
    m.font_ok = m.ensure_font_file();
  }
  if (!m.font_ok) return nullptr;
  std::string key = std::to_string(px) + ':' + std::to_string(wrap_width) + ':' +
                    std::to_string(static_cast<int>(align)) + ':' + text;
  auto it = m.blocks.find(key);
  if (it == m.blocks.end()) {
    TTF_Font* f = m.font(px);
    if (!f) return nullptr;
    it = m.blocks.emplace(std::move(key), m.render(text, f, wrap_width, align)).first;
  }
  it->second.last_used = m.frame;
  return &it->second;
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
