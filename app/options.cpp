#include "app/options.hpp"

#include <charconv>
#include <cstdio>

namespace app {

const char* usage() {
  return "usage: escape [--headless] [--replay FILE] [--data-dir DIR] [--content DIR]\n"
         "              [--scene NAME] [--set KEY=VALUE]... [--settings FILE]\n"
         "              [--size WxH] [--fullscreen] [--frames N] [--check-scenes]\n";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--check-scenes") {
      o.check_scenes = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--replay") {
      if (!value(v)) return std::nullopt;
      o.replay = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      o.data_dir = v;
    } else if (a == "--content") {
      if (!value(v)) return std::nullopt;
      o.content_dir = v;
    } else if (a == "--settings") {
      if (!value(v)) return std::nullopt;
      o.settings_file = v;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--set") {
      if (!value(v)) return std::nullopt;
      if (v.find('=') == std::string::npos) {
        *error = "--set needs KEY=VALUE, got " + v;
        return std::nullopt;
      }
      o.sets.push_back(v);
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      // Read whole with from_chars: sscanf's %d wraps a number too large for an int.
      int w = 0, h = 0;
      const auto x = v.find('x');
      const char* end = v.data() + v.size();
      auto [wend, wec] = std::from_chars(v.data(), v.data() + (x == std::string::npos ? 0 : x), w);
      auto [hend, hec] = x == std::string::npos ? std::from_chars_result{end, std::errc::invalid_argument}
                                                 : std::from_chars(v.data() + x + 1, end, h);
      if (x == std::string::npos || wec != std::errc() || hec != std::errc() || wend != v.data() + x || hend != end ||
          w < 64 || h < 64 || w > 16384 || h > 16384) {
        *error = "--size needs WxH, got " + v;
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.frames);
      if (ec != std::errc() || end != v.data() + v.size() || o.frames < 0) {
        *error = "--frames needs a number";
        return std::nullopt;
      }
    } else {
      *error = "unknown argument " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
