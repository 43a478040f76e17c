#include "engine/platform/web/web_platform.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "engine/platform/web/browser.hpp"

namespace engine::platform {
namespace {

// A string that JavaScript made with stringToNewUTF8 (malloc'ed), taken over.
std::string js_text(int allocated) {
  char* p = reinterpret_cast<char*>(static_cast<std::intptr_t>(allocated));
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

}  // namespace

std::string Web::default_data_dir() { return web::kDataDir; }

// The browser names no device: its platform string ("Linux x86_64", "iPhone") is what there is.
std::string Web::device_name() {
  // clang-format off: JavaScript inside
  return js_text(EM_ASM_INT({
    var name = "browser" + (navigator.platform ? " on " + navigator.platform : "");
    return stringToNewUTF8(name.substring(0, 200));
  }));
  // clang-format on
}

std::string Web::os_text() {
  return js_text(EM_ASM_INT({ return stringToNewUTF8(String(navigator.userAgent).substring(0, 300)); }));
}

bool Web::network_reachable() {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

// In a new tab, cut off from this page. A browser that blocks pop-ups opens none.
bool Web::open_url(const std::string& url, std::string* error) {
  // clang-format off: JavaScript inside
  const int opened = EM_ASM_INT(
      {
        var w = window.open(UTF8ToString($0), "_blank");
        if (!w) return 0;
        w.opener = null;
        return 1;
      },
      url.c_str());
  // clang-format on
  if (!opened && error) *error = "the browser did not open a new tab";
  return opened != 0;
}

std::unique_ptr<Platform> make_native() { return std::make_unique<Web>(); }

}  // namespace engine::platform
