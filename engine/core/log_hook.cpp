#include "engine/core/log_hook.hpp"

#include <cstdio>

namespace engine::core {
namespace {
LogWriter g_writer = nullptr;  // constant-initialised: safe to set from another file's start-up
}

void set_log_writer(LogWriter w) { g_writer = w; }

void log_line(std::string_view line) {
  if (g_writer)
    g_writer(line);
  else
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace engine::core
