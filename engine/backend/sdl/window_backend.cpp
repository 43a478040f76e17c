// The window backend (SDL2): filled in by the window work; until then there is no window.
#include "engine/backend/backend.hpp"

namespace engine::backend {

std::unique_ptr<Backend> make_window(const Options&, std::string* error) {
  if (error) *error = "no window support in this build; run with --headless";
  return nullptr;
}

}  // namespace engine::backend
