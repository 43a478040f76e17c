/*
 * Appends timing lines to a log whose path comes from an environment variable, all through one
 * shared object that holds the open stream and the current frame's start time. frame_begins stores
 * that start and frame_ends prints it, so they are called in that order around each frame. With no
 * stream open, the entry points return after a pointer test.
 */
#include "engine/backend/frame_trace.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::frame_trace {
namespace {

long long now_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Trace {
  FILE* out = nullptr;
  long long begin = 0;
  Trace() {
    const char* path = std::getenv("ESCAPE_FRAME_TRACE");
    if (path && *path) out = std::fopen(path, "w");
    // Gives a frame that ends before any frame_begins a start time other than 0.
    begin = now_ns(CLOCK_MONOTONIC);
  }
  ~Trace() {
    if (out) std::fclose(out);
  }
};
Trace& trace() {
  // Built on first use, so later changes to the variable have no effect.
  static Trace t;
  return t;
}

// VmRSS and VmHWM of this process, KiB.
void memory(long* rss, long* peak) {
  *rss = *peak = 0;
  FILE* f = std::fopen("/proc/self/status", "r");
  // Both figures then stay 0 and the frame line is still written.
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) *rss = std::atol(line + 6);
    if (std::strncmp(line, "VmHWM:", 6) == 0) *peak = std::atol(line + 6);
  }
  std::fclose(f);
}

}  // namespace

bool enabled() { return trace().out != nullptr; }

void frame_begins() {
  if (enabled()) trace().begin = now_ns(CLOCK_MONOTONIC);
}

void frame_ends(bool presented, const std::string& scene) {
  Trace& t = trace();
  if (!t.out) return;
  long rss = 0, peak = 0;
  memory(&rss, &peak);
  std::fprintf(t.out, "frame %lld %lld %d %lld %ld %ld %s\n", t.begin, now_ns(CLOCK_MONOTONIC), presented ? 1 : 0,
               now_ns(CLOCK_PROCESS_CPUTIME_ID), rss, peak, scene.empty() ? "-" : scene.c_str());
  // Also pushes out mark and decoded lines buffered since the last frame.
  std::fflush(t.out);
}

void mark(const std::string& what) {
  if (enabled()) std::fprintf(trace().out, "mark %lld %s\n", now_ns(CLOCK_MONOTONIC), what.c_str());
}

void decoded(const std::string& file) {
  if (enabled()) std::fprintf(trace().out, "decoded %lld %s\n", now_ns(CLOCK_MONOTONIC), file.c_str());
}

}  // namespace engine::frame_trace
