// The bench (./run bench): runs the game and the floor program side by side, interleaved, for
// several rounds, and prints the medians, ranges and game/floor ratios of start-up, frame cost,
// memory and idle load. Window runs need a display (./run bench starts an Xvfb); both programs
// write a frame trace (ESCAPE_FRAME_TRACE) that the bench reads back.
//
//   bench --game BIN --floor BIN --replays DIR [--rounds N] [--long-rounds N]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Nanoseconds on the monotonic clock, which changes of the wall clock do not disturb.
long long now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One "frame" line of the trace. Times are in nanoseconds; cpu is a running total, so the cost of
// a frame is the difference from the one before.
struct Frame {
  long long begin = 0, end = 0, cpu = 0;
  bool presented = false;
  long rss = 0, peak = 0;  // KiB
  std::string scene;
};

// One finished program run with its parsed trace. A status of -1 means it did not exit normally,
// and idle_share stays -1 when no idle window was asked for.
struct Run {
  long long start = 0, exit = 0;  // ns
  int status = -1;
  std::vector<Frame> frames;
  std::vector<std::pair<long long, std::string>> marks, decoded;
  double idle_share = -1;  // of one core, between idle_from and idle_to seconds after start
  std::string out;         // standard output
};

struct Options {
  std::string game, floor, replays;
  int rounds = 9, long_rounds = 3;
};

// Holds every replay, trace, output and data folder of this bench; main creates it before the
// first run and removes it at the end.
fs::path g_dir;
int g_runs = 0;

// Runs argv with the trace on; optionally measures CPU over a window of time and then stops
// the program (SIGTERM) instead of waiting for it to end.
Run run(std::vector<std::string> argv, const std::vector<std::string>& env = {}, double idle_from = -1,
        double idle_to = -1) {
  Run r;
  // The run number keeps each run's files apart, so no run reads another's trace.
  const std::string n = std::to_string(g_runs++);
  const fs::path trace = g_dir / ("trace" + n), out = g_dir / ("out" + n);
  const fs::path data = g_dir / ("data" + n);
  fs::create_directories(data);
  // The placeholder becomes a new, empty folder for each run, so settings saved by one run cannot
  // change the next.
  for (auto& a : argv)
    if (a == "@DATA") a = data.string();
  // Taken before the fork, so start-up figures include creating the process and loading the
  // program.
  r.start = now_ns();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ESCAPE_FRAME_TRACE", trace.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the same (working) sound device in every run
    // putenv keeps the pointer rather than a copy; the strings live in the caller's vector, which
    // the child still has at execv.
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv fails. _exit skips the child's copy of the parent's exit handlers and
    // unflushed output, and check() then reports status 127.
    _exit(127);
  }
  if (idle_from >= 0) {
    auto cpu_ticks = [pid] {
      std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
      std::string s((std::istreambuf_iterator<char>(in)), {});
      // The second field of /proc/PID/stat is the program's name in parentheses and may itself
      // hold spaces or brackets, so counting starts after the last ')'. The text from there begins
      // with field 3; fields 14 and 15 are user and system time in clock ticks.
      auto close = s.rfind(')');
      std::istringstream rest(close == std::string::npos ? "" : s.substr(close + 2));
      std::string field;
      long long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
      }
      return utime + stime;
    };
    auto at = [&](double s) {
      // Turns a time from now_ns() into a steady_clock point, which relies on both reading the
      // same monotonic clock, as they do on Linux. Sleeping until a fixed point keeps the window
      // from drifting by the time spent measuring.
      std::this_thread::sleep_until(
          std::chrono::steady_clock::time_point(std::chrono::nanoseconds(r.start + static_cast<long long>(s * 1e9))));
    };
    at(idle_from);
    long long a = cpu_ticks();
    at(idle_to);
    long long b = cpu_ticks();
    // With 100 ticks a second, 8 ticks used between 2 s and 6 s are 0.08 s over 4 s, a share of
    // 0.02 or 2% of a core.
    r.idle_share = static_cast<double>(b - a) / sysconf(_SC_CLK_TCK) / (idle_to - idle_from);
    kill(pid, SIGTERM);
  }
  int status = 0;
  // Waiting first means the trace and output files are no longer being written by the program when
  // they are read below.
  waitpid(pid, &status, 0);
  r.exit = now_ns();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream t(trace);
  std::string line;
  while (std::getline(t, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "frame") {
      Frame f;
      int presented = 0;
      in >> f.begin >> f.end >> presented >> f.cpu >> f.rss >> f.peak >> f.scene;
      f.presented = presented != 0;
      r.frames.push_back(f);
    } else if (kind == "mark" || kind == "decoded") {
      long long at = 0;
      std::string what;
      in >> at;
      // Takes the rest of the line after the time, so a file name with spaces stays whole.
      std::getline(in >> std::ws, what);
      (kind == "mark" ? r.marks : r.decoded).emplace_back(at, what);
    }
  }
  std::ifstream o(out);
  r.out.assign(std::istreambuf_iterator<char>(o), {});
  return r;
}

std::string write_replay(const std::string& name, const std::string& text) {
  fs::path p = g_dir / (name + ".replay");
  std::ofstream(p) << text;
  return p.string();
}

std::string joined(const std::vector<std::string>& files) {
  std::string s;
  for (const auto& f : files) s += (s.empty() ? "" : ",") + f;
  return s;
}
// Files decoded in the half-open span [from, to), in order of first use and without repeats.
// Splitting at one time therefore puts each decode on one side only.
std::vector<std::string> files_of(const Run& r, long long from = 0, long long to = 1LL << 62) {
  std::vector<std::string> out;
  for (const auto& [at, f] : r.decoded)
    if (at >= from && at < to && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}
// Returns the first frame that reached the screen and ended at or after the given time, or null.
// The pointer goes into r.frames, so the Run must outlive it.
const Frame* first_presented(const Run& r, const std::string& scene = "", long long after = 0) {
  for (const Frame& f : r.frames)
    if (f.presented && f.end >= after && (scene.empty() || f.scene == scene)) return &f;
  return nullptr;
}
long long mark_time(const Run& r, const std::string& what) {
  for (const auto& [at, m] : r.marks)
    if (m == what) return at;
  return -1;
}
// Median CPU per frame (ms) over frames [from, from + count).
double cpu_per_frame(const Run& r, std::size_t from, std::size_t count) {
  std::vector<double> d;
  // Starts at frame 1 at the earliest, because each cost needs a previous frame to subtract. A run
  // that is too short gives fewer samples, and none at all gives -1.
  for (std::size_t i = std::max<std::size_t>(from, 1); i < from + count && i < r.frames.size(); ++i)
    d.push_back((r.frames[i].cpu - r.frames[i - 1].cpu) / 1e6);
  if (d.empty()) return -1;
  std::sort(d.begin(), d.end());
  return d[d.size() / 2];
}
// Index of the first frame begun at or after t, or the number of frames if there is none;
// cpu_per_frame() then finds no samples.
std::size_t frame_after(const Run& r, long long t) {
  for (std::size_t i = 0; i < r.frames.size(); ++i)
    if (r.frames[i].begin >= t) return i;
  return r.frames.size();
}

// One row of the final table, with a sample per run for each program. Either list may stay empty.
struct Figure {
  std::string name;
  std::vector<double> game, floor;
};
std::vector<Figure> g_figures;
// Finds a row or adds it, so rows print in the order they were first used. Use the reference at
// once: adding another row may move the vector's contents.
Figure& figure(const std::string& name) {
  for (auto& f : g_figures)
    if (f.name == name) return f;
  g_figures.push_back({name, {}, {}});
  return g_figures.back();
}

// Median, lowest and highest: 3, 1 and 2 give "2.0 [1.0-3.0]". With an even number of samples the
// upper of the middle two is taken.
std::string stats(std::vector<double> v) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.1f [%.1f-%.1f]", v[v.size() / 2], v.front(), v.back());
  return buf;
}
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Only warns; samples from a failed run are still recorded if its trace has the frames for them.
void check(const Run& r, const char* what) {
  if (r.status != 0) std::fprintf(stderr, "bench: %s exited with status %d\n", what, r.status);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it. A missing value reads as empty, which for
    // the round counts becomes 0 and is raised to 1.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game")
      o.game = next();
    else if (a == "--floor")
      o.floor = next();
    else if (a == "--replays")
      o.replays = next();
    else if (a == "--rounds")
      o.rounds = std::max(1, std::atoi(next().c_str()));
    else if (a == "--long-rounds")
      o.long_rounds = std::max(1, std::atoi(next().c_str()));
    else {
      std::fprintf(stderr, "usage: bench --game BIN --floor BIN --replays DIR [--rounds N] [--long-rounds N]\n");
      return 2;
    }
  }
  if (o.game.empty() || o.floor.empty() || o.replays.empty()) return 2;
  g_dir = fs::temp_directory_path() / ("escape-bench-" + std::to_string(getpid()));
  fs::create_directories(g_dir);
  const std::string game = fs::absolute(o.game).string(), floor = fs::absolute(o.floor).string();
  // Common arguments of the window runs; run() replaces "@DATA" in its own copy of the list.
  const std::vector<std::string> base = {game, "--data-dir", "@DATA", "--size", "1280x720"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = base;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  const std::string one = write_replay("one", "frames 1\n");
  const std::string tap = write_replay("tap", "frames 20\ntap StartButton00\nframes 30\n");
  // Stage 0, every frame drawn: 120 frames of room 0, then 120 of a close-up.
  const std::string frames = write_replay("frames", "frames 30\nframes 120\ntap Zoom_Spot_08\nframes 30\nframes 120\n");
  std::string walk_text;
  {
    std::ifstream in(fs::path(o.replays) / "walk_game00.replay");
    walk_text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string walk = write_replay("walk", walk_text);
  // The same walkthrough with a final dump, whose printed frame count gives the headless speed.
  const std::string walk_dump = write_replay("walk_dump", walk_text + "\ndump\n");
  const double mib = 1024.0;

  std::fprintf(stderr, "bench: %d rounds of start-up, %d of frames, walkthroughs and idle load\n", o.rounds,
               o.long_rounds);
  for (int round = 0; round < o.rounds; ++round) {
    // Start to the first frame: the title, and stage 0 by --scene.
    for (const char* scene : {"Title", "Game00"}) {
      Run g = run(with({"--scene", scene, "--replay", one}));
      check(g, "the game");
      const Frame* gf = first_presented(g);
      // The floor program is given exactly the pictures the game decoded, so the ratio compares
      // the game with a program that has the same pictures to load.
      Run f = run({floor, "--show", joined(files_of(g))});
      const Frame* ff = first_presented(f);
      const std::string what = std::string(scene == std::string("Title") ? "title" : "stage 0");
      // Both frames are needed, so a round in which one is missing adds nothing and the two lists
      // keep the same length.
      if (gf && ff) {
        figure("start to first frame, " + what + " (ms)").game.push_back((gf->end - g.start) / 1e6);
        figure("start to first frame, " + what + " (ms)").floor.push_back((ff->end - f.start) / 1e6);
        figure("peak memory at first frame, " + what + " (MiB)").game.push_back(gf->peak / mib);
        figure("peak memory at first frame, " + what + " (MiB)").floor.push_back(ff->peak / mib);
      }
    }
    // A tap on the title's stage button to the stage's first frame.
    Run g = run(with({"--replay", tap}));
    check(g, "the game");
    long long tapped = mark_time(g, "tap");
    const Frame* gs = first_presented(g, "Game00", tapped);
    // The pictures are split at the tap: those decoded before it form the floor's first set, the
    // later ones its second, whose first frame is looked up as "phase1".
    Run f = run({floor, "--show", joined(files_of(g, 0, tapped)), "--show", joined(files_of(g, tapped))});
    long long floor_tap = mark_time(f, "tap");
    const Frame* fs_ = first_presented(f, "phase1");
    if (gs && fs_ && tapped > 0) {
      figure("tap to stage 0's first frame (ms)").game.push_back((gs->end - tapped) / 1e6);
      figure("tap to stage 0's first frame (ms)").floor.push_back((fs_->end - floor_tap) / 1e6);
    }
  }

  // Kept across rounds, so once the room picture's path has been seen the floor can be run even if
  // a later trace lacks it.
  std::string rooms;
  for (int round = 0; round < o.long_rounds; ++round) {
    // CPU per frame in room 0 and in a close-up, every frame drawn.
    Run g = run(with({"--scene", "Game00", "--replay", frames}), {"ESCAPE_REDRAW_EVERY_FRAME=1"});
    check(g, "the game");
    for (const auto& file : files_of(g))
      if (file.find("stage00/rooms.png") != std::string::npos) rooms = file;
    // Frames 30 to 149, the first block of 120 in the replay.
    figure("CPU per frame in a room (ms)").game.push_back(cpu_per_frame(g, 30, 120));
    figure("CPU per frame in a close-up (ms)")
        .game.push_back(cpu_per_frame(g, frame_after(g, mark_time(g, "tap")) + 32, 120));
    if (!rooms.empty()) {
      // The source rectangle is the full 1280x720 here and the middle 427x240 in the next run, a
      // third of each side, so the floor draws an enlarged part as a close-up does.
      Run fr = run({floor, "--show", rooms, "--frames", "120", "--src", "0,0,1280,720"});
      figure("CPU per frame in a room (ms)").floor.push_back(cpu_per_frame(fr, 1, 120));
      Run fz = run({floor, "--show", rooms, "--frames", "120", "--src", "427,240,427,240"});
      figure("CPU per frame in a close-up (ms)").floor.push_back(cpu_per_frame(fz, 1, 120));
    }

    // The stage-0 walkthrough played in a window at real speed.
    Run w = run(with({"--replay", walk}));
    check(w, "the walkthrough");
    double longest = 0;
    int over = 0;
    for (std::size_t i = 1; i < w.frames.size(); ++i) {  // the first is start-up, measured above
      const Frame& fr = w.frames[i];
      double ms = (fr.end - fr.begin) / 1e6;
      longest = std::max(longest, ms);
      // Adds 1 for each frame longer than 1000/60, about 16.7 ms, the time one frame has at 60 a
      // second.
      over += ms > 1000.0 / 60;
    }
    figure("walkthrough: longest frame (ms)").game.push_back(longest);
    figure("walkthrough: frames over 16.7 ms").game.push_back(over);
    if (!w.frames.empty()) {
      // The peak only grows, so the last frame carries the highest value recorded in the run.
      figure("peak memory after the stage-0 walkthrough (MiB)").game.push_back(w.frames.back().peak / mib);
      Run fh = run({floor, "--show", joined(files_of(w))});
      if (!fh.frames.empty())
        figure("peak memory after the stage-0 walkthrough (MiB)").floor.push_back(fh.frames.back().peak / mib);
    }

    // A still screen: the title and stage 0 left alone, CPU between 2 s and 6 s after start.
    for (const char* scene : {"Title", "Game00"}) {
      // A one-frame run whose only use is to learn which pictures the floor must show for this
      // screen.
      Run first = run(with({"--scene", scene, "--replay", one}));
      // These runs are ended by SIGTERM after the window, so their exit status is not checked.
      Run gi = run(with({"--scene", scene}), {}, 2, 6);
      Run fi = run({floor, "--show", joined(files_of(first)), "--idle", "8"}, {}, 2, 6);
      const std::string what =
          std::string("idle CPU, still ") + (scene == std::string("Title") ? "title" : "room") + " (% of a core)";
      figure(what).game.push_back(gi.idle_share * 100);
      figure(what).floor.push_back(fi.idle_share * 100);
    }

    // Headless: the walkthrough as fast as it goes, less the time to start and stop.
    Run idle_start = run({game, "--data-dir", "@DATA", "--headless", "--frames", "0"});
    Run h = run({game, "--data-dir", "@DATA", "--headless", "--replay", walk_dump});
    check(h, "the headless walkthrough");
    // The last "frame": in the output belongs to the dump at the end of the replay; the 8 skips
    // that text itself, quotes and colon included.
    auto at = h.out.rfind("\"frame\":");
    long frames_run = at == std::string::npos ? 0 : std::atol(h.out.c_str() + at + 8);
    // Subtracting a run of zero frames leaves the time spent playing. If the walkthrough takes 5 s
    // and the empty run 1 s, 6000 frames count as 1500 frames/s.
    double seconds = ((h.exit - h.start) - (idle_start.exit - idle_start.start)) / 1e9;
    if (frames_run > 0 && seconds > 0) figure("headless walkthrough (frames/s)").game.push_back(frames_run / seconds);
  }

  std::printf("%-52s %-24s %-24s %s\n", "figure (median [range])", "game", "floor", "game/floor");
  for (const Figure& f : g_figures) {
    char ratio[32] = "-";
    // Rows measured for the game alone, and those with a floor median of 0, show "-" instead of a
    // ratio.
    if (!f.game.empty() && !f.floor.empty() && median(f.floor) > 0)
      std::snprintf(ratio, sizeof ratio, "%.2f", median(f.game) / median(f.floor));
    std::printf("%-52s %-24s %-24s %s\n", f.name.c_str(), stats(f.game).c_str(), stats(f.floor).c_str(), ratio);
  }
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
