// A trace of frames for measurements: with ESCAPE_FRAME_TRACE naming a file, every frame of a
// window writes one line there (when it began and ended, whether it was presented, the CPU
// time and memory of the process so far), and a few events write theirs. Off (and free)
// otherwise. The bench's floor program writes the same lines, so both are read alike.
//
//   frame <begin_ns> <end_ns> <presented 0|1> <cpu_ns> <rss_kib> <peak_rss_kib> <scene>
//   mark <time_ns> <what>          a replay's tap, a floor's next phase
//   decoded <time_ns> <file>       a picture file decoded
//
// Times are CLOCK_MONOTONIC, comparable between processes.
#pragma once
#include <string>

namespace engine::frame_trace {

bool enabled();
// The frame now running began now (after the wait for it).
void frame_begins();
// The frame ends: presented or skipped as unchanged.
void frame_ends(bool presented, const std::string& scene);
void mark(const std::string& what);
void decoded(const std::string& file);

}  // namespace engine::frame_trace
