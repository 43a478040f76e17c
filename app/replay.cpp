/*
 * Carries out a script of player actions and checks against the running game. Each line is split
 * into words, looked up in a command table and handed to one handler, whose nonzero status ends
 * the script. Handlers that let time pass go through run_frames, which steps the world by a fixed
 * amount and then gathers the sounds played, while log lines arrive through a sink registered for
 * the runner's lifetime. Checks compare JSON built from the engine's state or from one object with
 * the value written in the script. That state is cached between consecutive expect lines, so a
 * command that can change the game must drop it first.
 */
#include "app/replay.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>
#include <unistd.h>

#include "engine/anim/animator.hpp"
#include "engine/backend/frame_trace.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/dump.hpp"
#include "engine/sys/log.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/focus_ring.hpp"
#include "engine/ui/keys.hpp"

namespace app {
using engine::Object;
using engine::World;
using nlohmann::json;

namespace {

// cmd_frames converts seconds to frames with its own factor of 60, so the two have to change
// together.
constexpr float kFrame = 1.0f / 60.0f;

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The text after the first n words of a line.
std::string rest_after(const std::string& line, std::size_t n) {
  // Skips n words and then the blanks after them, leaving the spacing inside the rest as typed.
  // For "expect /a/b 1" and n = 2, pos goes 0, 6, 7, 11, 12 and the result is "1". A line with too
  // few words gives an empty string.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return {};
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return {};
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? std::string() : line.substr(pos);
}

// "\n" in a typed text is a line break, "\\" a backslash.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end of the text has nothing to escape and is kept. Before a
    // character other than n or t the backslash is dropped and the character stays, which is also
    // how a double backslash becomes one.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string path_of(const Object& o) {
  std::string p = o.name();
  for (const Object* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

json vec3(engine::Vec3 v) { return json::array({v.x, v.y, v.z}); }

// A whole word as a number of type T, finite and within [lo, hi]; nullopt otherwise.
template <typename T>
std::optional<T> number(const std::string& word, T lo, T hi) {
  T v{};
  // from_chars takes no leading blank or plus sign and ignores the locale. Checking that it
  // stopped at the end of the word refuses "12px", which would otherwise read as 12.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  // from_chars accepts "nan" and "inf" for floating types. NaN compares false with both bounds
  // below, so the range test alone would let it through.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// How deep an expected value may nest; comparing and printing walk it by recursion.
constexpr int kMaxExpectedDepth = 64;
// How much of a value a failure message shows.
constexpr std::size_t kMaxShownChars = 400;

int depth_of(const json& j) {
  int deepest = 0;
  // An explicit stack instead of recursion, so measuring a very deep value cannot itself exhaust
  // the call stack. A plain scalar has depth 1.
  std::vector<std::pair<const json*, int>> todo{{&j, 1}};
  while (!todo.empty()) {
    auto [v, d] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, d);
    // Past the limit the exact depth no longer matters: the walk stops, and the result is 65
    // however deep the value goes.
    if (d > kMaxExpectedDepth) break;
    if (v->is_structured())
      for (const auto& child : *v) todo.push_back({&child, d + 1});
  }
  return deepest;
}

std::string shown(const json& j) {
  // The replace handler substitutes invalid UTF-8; the default one would throw while a failure
  // message is being built.
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  // The right-hand side is evaluated before the assignment, so the number shown is the full length
  // and not the shortened one. The cut is by bytes.
  if (text.size() > kMaxShownChars)
    text = text.substr(0, kMaxShownChars) + "... (" + std::to_string(text.size()) + " characters)";
  return text;
}

// Copies a finished file to `to`, checking every write: a full disk or a device that takes no
// data is an error, not a silent loss.
bool copy_checked(const std::string& from, const std::string& to, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) {
    *error = "cannot open " + to;
    return false;
  }
  // Inserting a stream buffer that yields no characters sets the fail bit, so an empty source file
  // is reported as a failed write too.
  out << in.rdbuf();
  // Buffered data may reach the disk only on flush or close. Both therefore come before the test
  // of the stream; testing earlier could miss a full disk.
  out.flush();
  out.close();
  if (!out) {
    *error = "cannot write " + to;
    return false;
  }
  return true;
}

}  // namespace

bool json_close(const json& a, const json& b) {
  // Numbers come before the type test, so an integer 1 in a script matches 1.0 in the state. For
  // 1280 the tolerance is about 0.0128, so 1280.01 matches and 1280.02 does not; near zero it is
  // 0.0001.
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    // 32-bit floats: a relative tolerance, and an absolute one near zero.
    return std::fabs(x - y) <= std::max(1e-4, 1e-5 * std::max(std::fabs(x), std::fabs(y)));
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!json_close(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    // With equal sizes, finding each key of a in b proves that the key sets are the same.
    // contains() has to come before b[k], because indexing a const object by a key it lacks is
    // undefined.
    if (a.size() != b.size()) return false;
    for (auto& [k, v] : a.items())
      if (!b.contains(k) || !json_close(v, b[k])) return false;
    return true;
  }
  return a == b;
}

json inspect_object(const Object& o) {
  json j;
  j["name"] = o.name();
  j["path"] = path_of(o);
  j["active"] = o.active_self();
  j["activeInHierarchy"] = o.active_in_hierarchy();
  j["localPosition"] = vec3(o.local_position);
  j["localScale"] = vec3(o.local_scale);
  j["size"] = json::array({o.size.x, o.size.y});
  j["worldPosition"] = vec3(o.world_position());
  if (auto* t = o.get<engine::Text>()) j["text"] = t->text;
  if (auto* s = o.get<engine::Selectable>()) j["interactable"] = s->interactable();
  if (auto* s = o.get<engine::Slider>()) j["value"] = s->value();
  if (auto* d = o.get<engine::Dropdown>()) j["value"] = d->value(), j["open"] = d->is_open();
  // Writes the same "text" key as the Text component above, so on an object with both the input
  // field's content wins.
  if (auto* f = o.get<engine::InputField>()) j["text"] = f->text(), j["focused"] = f->focused();
  if (auto* t = o.get<engine::Toggle>()) j["isOn"] = t->is_on();
  // An image without a picture gives null, whereas an object without an image has no "picture" key
  // at all.
  if (auto* i = o.get<engine::Image>()) j["picture"] = i->picture ? json(i->picture->path) : json();
  if (auto* a = o.get<engine::Animator>()) {
    // Starts as an explicit object so that an animator without parameters prints {} and not null.
    json p = json::object();
    for (auto& [k, v] : a->parameters()) p[k] = v;
    j["animator"] = p;
  }
  return j;
}

ReplayRunner::ReplayRunner(engine::backend::Backend& backend, bool real_time)
    : backend_(backend), real_time_(real_time) {
  // The sink captures this, so the runner must stay at one address and the destructor must remove
  // the sink before the log list goes away.
  log_sink_ = engine::log::add_sink([this](std::string_view line) { log_since_expect_.emplace_back(line); });
  // Discards the sounds played before the runner existed, so the first expect-sound cannot be met
  // by them.
  engine::audio::take_played();
}

ReplayRunner::~ReplayRunner() { engine::log::remove_sink(log_sink_); }

// Each sound goes into two lists because dump and expect-sound empty their own independently: a
// dump does not use up what a later expect-sound looks for.
void ReplayRunner::collect() {
  for (auto& s : engine::audio::take_played()) {
    sounds_since_dump_.push_back(s);
    sounds_since_expect_.push_back(s);
  }
}

void ReplayRunner::run_frames(long n) {
  for (long i = 0; i < n && !stopped_; ++i) {
    backend_.poll_events();
    if (backend_.quit_requested()) {
      // This flag is not reset anywhere in the runner. Later calls run no frames, and run_lines
      // ends the script before its next line with status 0.
      stopped_ = true;  // the watcher closed the window
      break;
    }
    // Watching in a window paces each frame to the display; game time still steps by 1/60 s so
    // that a replay behaves the same with and without a window.
    World::get().frame(kFrame);
    collect();
    if (real_time_) {
      backend_.present();
      backend_.pace_frame();
    }
  }
}

json ReplayRunner::state() const {
  // The providers' views form the base, and the runner's own keys are written over them, so a
  // provider with one of these names would be hidden. state_for must list the same names as its
  // own.
  json s = engine::dump::providers();
  s["frame"] = engine::time::frame_count();
  s["scene"] = World::get().scene_name();
  s["timeScale"] = engine::time::scale();
  s["quitRequested"] = engine::ui::quit_requested();
  engine::Object* ring = engine::ui::focused_control();
  s["focusRing"] = ring ? json(path_of(*ring)) : json();
  s["sounds"] = sounds_since_dump_;
  return s;
}

const json& ReplayRunner::state_for(const std::string& pointer) {
  // The first step of the pointer, unescaped; the runner's own keys are not providers' views.
  std::string step = pointer.substr(pointer.empty() ? 0 : 1, pointer.find('/', 1) - 1);
  // Decodes ~1 to a slash and ~0 to a tilde. Moving past each decoded character keeps a fresh
  // tilde from being decoded again: "~01" becomes "~1", not a slash. For "/a~1b/c" the raw step is
  // "a~1b" and the result "a/b".
  for (std::size_t at = 0; (at = step.find('~', at)) != std::string::npos; ++at)
    step.replace(at, 2, at + 1 < step.size() && step[at + 1] == '1' ? "/" : "~");
  static const char* const kOwn[] = {"frame", "scene", "timeScale", "quitRequested", "focusRing", "sounds"};
  const bool own = pointer.empty() || std::find(std::begin(kOwn), std::end(kOwn), step) != std::end(kOwn);
  const std::string key = own ? "" : step;
  auto it = state_parts_.find(key);
  if (it != state_parts_.end()) return it->second;
  json part;
  // The view is put under its own name, so the full pointer resolves from the root just as in the
  // whole state. A step that names no provider falls back to the whole state, which is then cached
  // under that step.
  if (auto view = own ? std::nullopt : engine::dump::provider(step))
    part[step] = std::move(*view);
  else
    part = state();
  // Map entries do not move when others are added, so the returned reference stays good until
  // execute() clears the cache.
  return state_parts_.emplace(key, std::move(part)).first->second;
}

int ReplayRunner::run_file(const std::string& path) {
  std::error_code ec;
  std::ifstream in;
  // Opening a directory as a stream can succeed on some systems and then read as an empty script,
  // which would pass. Testing for a regular file first makes it an error.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path);
  if (!in.is_open() || !in) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return 2;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return run_lines(lines, path);
}

int ReplayRunner::run_lines(const std::vector<std::string>& lines, const std::string& source) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Tested before each line, so a window closed during the last line ends the run without this
    // message. Lines not carried out are not counted as failures.
    if (stopped_) {
      std::fprintf(stderr, "%s: stopped at line %zu: the window was closed\n", source.c_str(), n + 1);
      return 0;
    }
    auto words = split_words(line);
    // Only a # that starts the first word makes a comment; later in a line it belongs to the
    // command's arguments.
    if (words.empty() || words[0][0] == '#') continue;
    std::string error;
    int rc = execute(words, line, &error);
    if (rc != 0) {
      const std::string shown_line = line.size() > kMaxShownChars ? line.substr(0, kMaxShownChars) + "..." : line;
      std::fprintf(stderr, "%s:%zu: %s\n  %s\n", source.c_str(), n + 1, error.c_str(), shown_line.c_str());
      return rc;
    }
  }
  return 0;
}

// --- Commands ------------------------------------------------------------------------------------

const std::vector<ReplayRunner::Command>& ReplayRunner::commands() {
  // The count leaves out the command's own name and is a minimum, so extra words are not refused
  // here. Commands that share a handler are told apart there by the first word.
  static const std::vector<Command> table = {
      // name, arguments at least, action
      {"tap", 1, &ReplayRunner::cmd_tap},
      {"drag", 4, &ReplayRunner::cmd_drag},
      {"fire", 1, &ReplayRunner::cmd_fire},
      {"type", 1, &ReplayRunner::cmd_type},
      {"slide", 2, &ReplayRunner::cmd_control},
      {"choose", 2, &ReplayRunner::cmd_control},
      {"toggle", 2, &ReplayRunner::cmd_control},
      {"frames", 1, &ReplayRunner::cmd_frames},
      {"seconds", 1, &ReplayRunner::cmd_frames},
      {"key", 1, &ReplayRunner::cmd_key},
      {"close-window", 0, &ReplayRunner::cmd_close_window},
      {"resize", 2, &ReplayRunner::cmd_resize},
      {"dump", 0, &ReplayRunner::cmd_dump},
      {"inspect", 1, &ReplayRunner::cmd_inspect},
      {"expect", 2, &ReplayRunner::cmd_expect},
      {"expect-object", 3, &ReplayRunner::cmd_expect},
      {"expect-sound", 1, &ReplayRunner::cmd_expect_sound},
      {"expect-log", 0, &ReplayRunner::cmd_expect_log},
      {"shot", 1, &ReplayRunner::cmd_shot},
  };
  return table;
}

int ReplayRunner::execute(const std::vector<std::string>& w, const std::string& line, std::string* error) {
  const std::string& cmd = w[0];
  // expect-object is not "expect" and so clears the cache as well. A new command needs no entry
  // here, since clearing is the default.
  if (cmd != "expect") state_parts_.clear();  // anything else may run frames or change the state
  for (const Command& c : commands()) {
    if (cmd != c.name) continue;
    if (w.size() < c.args + 1) {
      *error = cmd + " needs " + std::to_string(c.args) + " argument(s)";
      return 2;
    }
    // Call holds references to the caller's words and line, so a handler must not keep it after
    // returning.
    return (this->*c.run)({w, line, error});
  }
  *error = "unknown command " + cmd;
  return 2;
}

Object* ReplayRunner::object_at(const std::string& path, std::string* error) {
  Object* o = World::get().find_path(path);
  if (!o) *error = "no active object " + path;
  return o;
}

void ReplayRunner::tap_at(engine::Vec2 p) {
  World& world = World::get();
  engine::frame_trace::mark("tap");
  world.queue_pointer({engine::PointerEvent::Kind::kDown, p, 0});
  run_frames(1);
  world.queue_pointer({engine::PointerEvent::Kind::kUp, p, 0});
  run_frames(1);
}

int ReplayRunner::cmd_tap(const Call& c) {
  const auto& w = c.words;
  // Both words must look like numbers for a screen point; otherwise the first is an object path. A
  // word made only of these characters but malformed, such as "1-2", is then an error and is not
  // looked up as an object.
  if (w.size() >= 3 && w[1].find_first_not_of("0123456789.-+eE") == std::string::npos &&
      w[2].find_first_not_of("0123456789.-+eE") == std::string::npos) {
    auto x = number<float>(w[1], -1e6f, 1e6f), y = number<float>(w[2], -1e6f, 1e6f);
    if (!x || !y) {
      *c.error = "tap needs two numbers (screen pixels), got " + w[1] + " " + w[2];
      return 2;
    }
    tap_at({*x, *y});
    return 0;
  }
  Object* o = object_at(w[1], c.error);
  if (!o) return 2;
  // An object path is tapped through the screen like a player would do it, so a hidden or covered
  // object fails the script here. The fire command skips this test.
  const engine::ui::PlayerTap tap = engine::ui::player_tap(*o);
  if (!tap.visible) {
    // Name what a player tapping where the object lies would reach instead.
    engine::Vec2 centre = o->world_rect().center();
    engine::Graphic* there = engine::ui::hit_test(centre);
    char at[64];
    std::snprintf(at, sizeof at, "(%.1f, %.1f)", centre.x, centre.y);
    *c.error = "tap " + w[1] + ": no visible part on screen (clipped by a mask, off screen or hidden); at " + at +
               " a tap hits " + (there ? path_of(there->object()) : std::string("nothing"));
    return 2;
  }
  // Part of the object is on screen, but a tap at the chosen point lands on something else, which
  // the message names.
  if (!tap.reaches) {
    char at[64];
    std::snprintf(at, sizeof at, "(%.1f, %.1f)", tap.point.x, tap.point.y);
    *c.error = "tap " + w[1] + " at " + at + " hit " + (tap.hit ? path_of(tap.hit->object()) : std::string("nothing")) +
               " instead";
    return 2;
  }
  tap_at(tap.point);
  return 0;
}

int ReplayRunner::cmd_drag(const Call& c) {
  // Down at the first point, four moves to the second, up there: one frame each.
  World& world = World::get();
  // All four numbers are read before any event is queued, so a bad one leaves no pointer held
  // down.
  std::optional<float> v[4];
  for (int i = 0; i < 4; ++i) v[i] = number<float>(c.words[static_cast<std::size_t>(i) + 1], -1e6f, 1e6f);
  if (!v[0] || !v[1] || !v[2] || !v[3]) {
    *c.error = "drag needs four numbers (screen pixels)";
    return 2;
  }
  const engine::Vec2 a{*v[0], *v[1]}, b{*v[2], *v[3]};
  world.queue_pointer({engine::PointerEvent::Kind::kDown, a, 0});
  run_frames(1);
  for (int k = 1; k <= 4; ++k) {
    // The last move already lies on the end point, so the release adds no movement. From (0,0) to
    // (100,40) the moves are (25,10), (50,20), (75,30) and (100,40), and the whole drag takes six
    // frames.
    world.queue_pointer({engine::PointerEvent::Kind::kMove, {a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4}, 0});
    run_frames(1);
  }
  world.queue_pointer({engine::PointerEvent::Kind::kUp, b, 0});
  run_frames(1);
  return 0;
}

int ReplayRunner::cmd_fire(const Call& c) {
  Object* o = object_at(c.words[1], c.error);
  if (!o) return 2;
  // Calls the handlers directly, without the pointer queue or a hit test, so a covered object
  // still responds. All event triggers get the press before the button gets its click.
  engine::PointerEvent e{engine::PointerEvent::Kind::kDown, o->world_rect().center(), 0};
  for (auto* t : o->get_all<engine::EventTrigger>()) t->pointer_down(e);
  if (auto* b = o->get<engine::Button>()) b->click();
  run_frames(1);
  return 0;
}

int ReplayRunner::cmd_type(const Call& c) {
  Object* o = object_at(c.words[1], c.error);
  if (!o) return 2;
  auto* f = o->get<engine::InputField>();
  if (!f) {
    *c.error = c.words[1] + " is not a text input field";
    return 2;
  }
  // The text comes from the raw line, so blanks between its words survive. With nothing after the
  // path the field is set to an empty text. No frame runs here.
  f->set_text(unescape(rest_after(c.line, 2)));
  return 0;
}

int ReplayRunner::cmd_control(const Call& c) {
  const auto& w = c.words;
  const std::string& cmd = w[0];
  Object* o = object_at(w[1], c.error);
  if (!o) return 2;
  // The exceptions only bring the different messages to one exit. One thrown by a setter becomes a
  // script error in the same way.
  try {
    if (cmd == "slide") {
      auto* s = o->get<engine::Slider>();
      if (!s) throw std::runtime_error(w[1] + " is not a slider");
      auto v = number<float>(w[2], -1e9f, 1e9f);
      if (!v) throw std::runtime_error("slide needs a number, got " + w[2]);
      s->set_value(*v);
    } else if (cmd == "choose") {
      auto* d = o->get<engine::Dropdown>();
      if (!d) throw std::runtime_error(w[1] + " is not a drop-down");
      // The upper bound only rejects absurd numbers; the index is not compared with the number of
      // entries here.
      auto v = number<int>(w[2], 0, 1 << 20);
      if (!v) throw std::runtime_error("choose needs an index, got " + w[2]);
      d->set_value(*v);
    } else {
      auto* t = o->get<engine::Toggle>();
      if (!t) throw std::runtime_error(w[1] + " is not a toggle");
      if (w[2] != "on" && w[2] != "off") throw std::runtime_error("toggle needs on or off");
      t->set_is_on(w[2] == "on");
    }
  } catch (const std::exception& e) {
    *c.error = e.what();
    return 2;
  }
  return 0;
}

int ReplayRunner::cmd_frames(const Call& c) {
  // A day of frames at most: a longer script is a typing error, not a test.
  constexpr long kMaxFrames = 24L * 3600 * 60;
  const std::string& word = c.words[1];
  std::optional<long> n;
  if (c.words[0] == "frames") {
    n = number<long>(word, 0, kMaxFrames);
  } else if (auto sec = number<double>(word, 0, kMaxFrames / 60.0)) {
    // Rounds to the nearest frame: 0.25 s gives 15 frames, 0.01 s gives 1 and 0.008 s gives 0.
    n = std::lround(*sec * 60.0);
  }
  if (!n) {
    *c.error = "bad number " + word;
    return 2;
  }
  run_frames(*n);
  return 0;
}

int ReplayRunner::cmd_key(const Call& c) {
  const std::string name = rest_after(c.line, 1);  // SDL's names may hold a space ("AC Back")
  if (!backend_.press_key(name)) {
    *c.error = "unknown key " + name;
    return 2;
  }
  run_frames(1);
  return 0;
}

int ReplayRunner::cmd_close_window(const Call&) {
  // What the window's close button does: the game may ask first.
  if (engine::ui::close_requested()) engine::ui::request_quit();
  // The frame runs whether or not quitting was agreed to, so a question the game puts up instead
  // has a frame to appear in.
  run_frames(1);
  return 0;
}

int ReplayRunner::cmd_resize(const Call& c) {
  auto width = number<int>(c.words[1], 64, 16384), height = number<int>(c.words[2], 64, 16384);
  if (!width || !height) {
    *c.error = "resize needs a width and a height of 64 to 16384 pixels";
    return 2;
  }
  // Only changes the size. A script that checks the new layout needs a frames command after it.
  backend_.resize(*width, *height);
  return 0;
}

int ReplayRunner::cmd_dump(const Call&) {
  std::printf("%s\n", state().dump().c_str());
  std::fflush(stdout);
  // Cleared only after printing, so each dump lists the sounds since the one before it.
  sounds_since_dump_.clear();
  return 0;
}

int ReplayRunner::cmd_inspect(const Call& c) {
  Object* o = object_at(c.words[1], c.error);
  if (!o) return 2;
  std::printf("%s\n", inspect_object(*o).dump().c_str());
  std::fflush(stdout);
  return 0;
}

int ReplayRunner::cmd_expect(const Call& c) {
  const auto& w = c.words;
  const bool obj = w[0] == "expect-object";
  json object_facts;
  // Points either at the local facts or into the cache, which avoids copying the whole state for
  // each expect line.
  const json* subject = &object_facts;
  if (obj) {
    Object* o = object_at(w[1], c.error);
    if (!o) return 2;
    object_facts = inspect_object(*o);
  } else {
    subject = &state_for(w[1]);
  }
  const std::string& ptr = w[obj ? 2 : 1];
  // Everything after the pointer is the value, so JSON with blanks needs no quoting of its own:
  // expect-object drops three words and expect two.
  std::string expected_text = rest_after(c.line, obj ? 3 : 2);
  json expected = json::parse(expected_text, nullptr, false);
  if (expected.is_discarded()) {
    *c.error = "expected value is not JSON: " + expected_text.substr(0, kMaxShownChars);
    return 2;
  }
  // Has to come before json_close and shown, which recurse once per level of the value.
  if (depth_of(expected) > kMaxExpectedDepth) {
    *c.error = "expected value nests deeper than " + std::to_string(kMaxExpectedDepth) + " levels";
    return 2;
  }
  json actual;
  // Both a malformed pointer and one that leads nowhere throw here, and both count as a failed
  // expectation (status 1), not as a script error.
  try {
    actual = subject->at(json::json_pointer(ptr));
  } catch (const std::exception& e) {
    *c.error = "expectation failed: " + ptr + " is missing (" + e.what() + ")";
    return 1;
  }
  if (!json_close(actual, expected)) {
    *c.error = "expectation failed: " + ptr + "\n    expected " + shown(expected) + "\n    actual   " + shown(actual);
    return 1;
  }
  return 0;
}

int ReplayRunner::cmd_expect_sound(const Call& c) {
  const std::string& name = c.words[1];
  bool found = std::find(sounds_since_expect_.begin(), sounds_since_expect_.end(), name) != sounds_since_expect_.end();
  std::string heard;
  for (auto& s : sounds_since_expect_) heard += (heard.empty() ? "" : ", ") + s;
  // Emptied whether or not the sound was found. A second expect-sound directly after the first
  // therefore sees nothing; several sounds from the same frames cannot be checked one by one.
  sounds_since_expect_.clear();
  if (!found) {
    *c.error = "expectation failed: sound " + name + " not played; played: [" + heard + "]";
    return 1;
  }
  return 0;
}

int ReplayRunner::cmd_expect_log(const Call& c) {
  std::string text = rest_after(c.line, 1);
  bool found = false;
  // An empty text is contained in every line, so a bare expect-log passes as soon as anything was
  // logged since the previous one.
  for (auto& l : log_since_expect_)
    if (l.find(text) != std::string::npos) found = true;
  log_since_expect_.clear();
  if (!found) {
    *c.error = "expectation failed: no log line containing \"" + text + "\"";
    return 1;
  }
  return 0;
}

int ReplayRunner::cmd_shot(const Call& c) {
  const std::string& to = c.words[1];
  // Drawn into a file of our own first: the picture writer does not report a failed write,
  // so the copy to the destination is what checks that every byte arrived.
  const std::string drawn =
      (std::filesystem::temp_directory_path() / ("escape-shot-" + std::to_string(::getpid()) + ".png")).string();
  // The copy runs only if drawing succeeded, so c.error holds the message of the first step that
  // failed.
  bool ok = backend_.save_shot(drawn, c.error) && copy_checked(drawn, to, c.error);
  std::error_code ec;
  // Removed on success and failure alike. The error code form does not throw when drawing left no
  // file behind.
  std::filesystem::remove(drawn, ec);
  if (!ok) {
    *c.error = "shot " + to + ": " + *c.error;
    return 2;
  }
  return 0;
}

}  // namespace app
