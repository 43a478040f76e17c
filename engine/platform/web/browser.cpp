#include "engine/platform/web/browser.hpp"

#include <emscripten/emscripten.h>

#include <string>

#include "engine/sys/log.hpp"

namespace engine::platform::web {
namespace {

bool g_persisting = false;  // a copy is under way: IndexedDB takes one at a time
bool g_persist_again = false;
int g_refused = 0;

void start_persist() {
  g_persisting = true;
  g_persist_again = false;
  // clang-format off: JavaScript inside
  EM_ASM({
    FS.syncfs(
        false, function(err) {
          var why = err ? String(err.message || err.code || err) : "";
          if (err) console.error("saving to the browser's storage failed: " + why);
          Module.ccall("escape_web_persisted", null, ["string"], [why]);
        });
  });
  // clang-format on
}

std::function<bool()>& loop_frame() {
  static std::function<bool()> frame;
  return frame;
}

void frame_callback() {
  if (!loop_frame()()) {
    emscripten_cancel_main_loop();
    loop_frame() = nullptr;
  }
}

}  // namespace

void persist_store() {
  if (g_persisting) {
    g_persist_again = true;
    return;
  }
  start_persist();
}

int refused_persists() { return g_refused; }

void run_frame_loop(std::function<bool()> frame) {
  loop_frame() = std::move(frame);
  // 0 frames per second: the browser's animation frame paces the loop.
  emscripten_set_main_loop(&frame_callback, 0, 0);
}

}  // namespace engine::platform::web

// Called by the page's JavaScript.
extern "C" {

// Whether a copy to IndexedDB is under way or due: the page waits for none before it says a
// replay that keeps its data is done.
EMSCRIPTEN_KEEPALIVE int escape_web_persist_pending() {
  using namespace engine::platform::web;
  return g_persisting || g_persist_again ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void escape_web_persisted(const char* error) {
  using namespace engine::platform::web;
  g_persisting = false;
  if (error && *error) {
    ++g_refused;
    engine::log::write(std::string("saving to the browser's storage failed: ") + error);
  }
  if (g_persist_again) start_persist();
}

}  // extern "C"
