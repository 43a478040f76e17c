// What the game needs of the browser it runs in, beside what SDL's emscripten port already does:
// the data folder kept in IndexedDB and the frame loop as the browser's animation frame.
#pragma once
#include <functional>

namespace engine::platform::web {

// The data folder of the page: the page mounts it on IndexedDB and reads it back before the game
// starts (see tools/web/shell.html).
inline constexpr const char* kDataDir = "/data";

// Copies the data folder to IndexedDB. The copy ends after this returns; when the browser refuses
// it (storage full, private mode, blocked) the log and the page's console say so.
void persist_store();
// How many copies to IndexedDB the browser has refused so far.
int refused_persists();

// Calls `frame` once per animation frame until it returns false. Returns at once: the browser
// owns the loop, and `frame` with what it holds lives on.
void run_frame_loop(std::function<bool()> frame);

}  // namespace engine::platform::web
