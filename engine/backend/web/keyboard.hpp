// The on-screen keyboard of a phone, for the game's text fields in the browser. A canvas brings up
// no keyboard: the page focuses a text field of its own (tools/web/shell.html), and what is typed
// there comes to the game as SDL's text and key events.
#pragma once

namespace engine::backend::web {

void show_keyboard(bool shown);

}  // namespace engine::backend::web
