/*
 * Turns the command line into an Options value and holds the texts that explain it.
 * parse_options() walks the arguments once from left to right, taking a following argument as the
 * value where an option needs one, and gives up at the first error with a message for the caller
 * to print. It judges each option by itself; how options combine is decided by the code that runs
 * them. The help text repeats limits and defaults as plain words, so a change to the parser has to
 * be made there too.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdio>

#include "engine/sys/system.hpp"

namespace app {

// Printed after a parse error and also built into the full help. It is a string literal, so the
// pointer stays valid for the whole run.
const char* usage() {
  return "usage: escape [--help] [--version] [--headless] [--replay FILE] [--data-dir DIR]\n"
         "              [--content DIR] [--scene NAME] [--set KEY=VALUE]... [--settings FILE]\n"
         "              [--size WxH] [--fullscreen] [--frames N] [--check-scenes]\n"
         "       escape --headless --monkey N [--seed S] [--scene NAME]\n"
         "       escape --solve SCENE [--content DIR] [--out FILE] [--every-order]\n"
         "       escape --steps-along REPLAY [--content DIR]\n";
}

// Ends with its own newline because --version prints it as it is; help_text() adds one more to
// leave a blank line.
std::string version_text() { return engine::sys::product_name() + " " + engine::sys::version_text() + "\n"; }

std::string help_text() {
  // The std::string from version_text() must come first: it makes each + a string concatenation,
  // whereas two bare literals cannot be added.
  return version_text() + "\n" + usage() +
         "\n"
         "Options:\n"
         "  --help, -h          show this help and exit\n"
         "  --version           show the name and version and exit\n"
         "  --size WxH          the window size in pixels (64 to 16384 a side); without it the window\n"
         "                      opens as it was last closed, or at 1280x720\n"
         "  --fullscreen        start on the full screen (without it, as the game was last closed)\n"
         "  --headless          no window and no sound: for replays and tests (with --replay or --frames)\n"
         "  --frames N          headless without a replay: run N frames and exit (default 60)\n"
         "  --replay FILE       carry out the replay script FILE (with a window, at real speed)\n"
         "  --data-dir DIR      the folder for preferences, settings, the device id and the log\n"
         "  --content DIR       load scenes, pictures and sounds from DIR instead of the game's own\n"
         "  --scene NAME        start in the scene NAME instead of Title\n"
         "  --set KEY=VALUE     override one setting (may be given several times)\n"
         "  --settings FILE     read settings (KEY=VALUE lines) from FILE\n"
         "  --check-scenes      check the scenes against what the code expects, print the problems\n"
         "  --solve SCENE       explore every state of the stage SCENE, print its way out, soft-locks and\n"
         "                      dead content (exit 1 when it cannot always be cleared)\n"
         "  --out FILE          with --solve: write the shortest way out as a replay from the title\n"
         "  --every-order       with --solve: make the lasting steps in every order, with no code\n"
         "                      entered first and no eager step made first (slower; the way out is\n"
         "                      then the shortest there is)\n"
         "  --steps-along FILE  play the replay FILE headless and name each lasting step it makes; exit 1\n"
         "                      when a step is not among its stage's step hints\n"
         "  --monkey N          make N random taps, drags, resizes and keys, checking the game's\n"
         "                      invariants after each (exit 1 with the seed and a replay on a failure)\n"
         "  --seed S            the monkey's seed (default 1)\n"
         "\n"
         "Keys:\n"
         "  F11, Alt+Enter      switch between the window and the full screen\n"
         "  Esc                 close the open message, panel, list or close-up; in a stage with\n"
         "                      nothing open, the pause menu; on the title, quit (after asking)\n"
         "  Left, Right         turn to the previous or next wall\n"
         "  Down, Backspace     the way back out of a close-up\n"
         "  Tab, Shift+Tab      move the focus ring over the buttons and controls; Enter or Space\n"
         "                      presses the one it is on\n"
         "  in a text field     Left, Right, Home, End move the caret (with Shift they select),\n"
         "                      Delete, Backspace, Ctrl+A selects all, Ctrl+V pastes, Esc leaves\n"
         "  game controller     the stick or D-pad moves a pointer, A taps, B is Back, Start is Esc,\n"
         "                      the shoulder buttons turn the walls\n"
         "\n"
         "Folders:\n"
         "  data    --data-dir, else $XDG_DATA_HOME/escape-rooms/escape/ (normally\n"
         "          ~/.local/share/escape-rooms/escape/): preferences.kv (progress and choices),\n"
         "          settings.ini (KEY=VALUE overrides), window.ini (the window's size and full\n"
         "          screen), device-id\n"
         "  log     escape.log in the data folder, each line with its time; at 1 MiB it is kept as\n"
         "          escape.log.1 and a new one starts; every line also goes to the standard error\n"
         "  content the game's pictures, sounds and scenes: a content folder beside the\n"
         "          executable, else ../share/escape-rooms beside its folder when installed,\n"
         "          else the build's content folder in a build\n"
         "\n"
         "Exit status:\n"
         "  0  the game was closed, a replay ran to its end, or the scenes passed the check\n"
         "  1  a replay's expectation failed, or the scene check found problems\n"
         "  2  a wrong argument or replay script, no display without --headless, or the data\n"
         "     folder, the settings file or the content could not be used\n";
}

// On failure returns nullopt with *error set, so error must not be null. Given twice, a valued
// option keeps its last value, except --set, which collects them all. --help and --version do not
// end the parse: "--help --bogus" still fails on the second argument.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. The argument is taken whatever it looks like: after --replay, even "--headless" is a
    // file name. The name a still refers to the option, so later messages name the right one.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--check-scenes") {
      o.check_scenes = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--replay") {
      if (!value(v)) return std::nullopt;
      o.replay = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      o.data_dir = v;
    } else if (a == "--content") {
      if (!value(v)) return std::nullopt;
      o.content_dir = v;
    } else if (a == "--settings") {
      if (!value(v)) return std::nullopt;
      o.settings_file = v;
    } else if (a == "--solve") {
      if (!value(v)) return std::nullopt;
      o.solve = v;
      // Solving implies headless, so run() opens no window and does not read the remembered window
      // size.
      o.headless = true;
    } else if (a == "--steps-along") {
      if (!value(v)) return std::nullopt;
      o.steps_along = v;
      // As with --solve, no window is needed, so the user does not have to add --headless.
      o.headless = true;
    } else if (a == "--every-order") {
      o.solve_every_order = true;
    } else if (a == "--out") {
      if (!value(v)) return std::nullopt;
      o.solve_out = v;
    } else if (a == "--scene") {
      // Read straight into the field, which value() leaves untouched when it fails.
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--set") {
      if (!value(v)) return std::nullopt;
      // Only the presence of '=' is checked here. "A=B=C" is kept whole, and "A=" passes with an
      // empty value.
      if (v.find('=') == std::string::npos) {
        *error = "--set needs KEY=VALUE, got " + v;
        return std::nullopt;
      }
      o.sets.push_back(v);
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      // Read whole with from_chars: sscanf's %d wraps a number too large for an int.
      int w = 0, h = 0;
      // The first 'x' divides the sizes: in "1280x720" it is at index 4, so the width is read from
      // 4 characters and the height from the 3 after it.
      const auto x = v.find('x');
      const char* end = v.data() + v.size();
      // Without an 'x' the range is empty, which from_chars reports as an invalid argument.
      auto [wend, wec] = std::from_chars(v.data(), v.data() + (x == std::string::npos ? 0 : x), w);
      // The height is not parsed when there is no 'x', because npos would make the start pointer
      // meaningless; a ready-made error result stands in.
      auto [hend, hec] = x == std::string::npos ? std::from_chars_result{end, std::errc::invalid_argument}
                                                : std::from_chars(v.data() + x + 1, end, h);
      // The missing 'x' is tested first, so data() + x is formed only for a real index. Each
      // number must fill its part: "12ax720" stops early at 'a' and "800x600x2" at the second 'x'.
      // A number too large for an int gives an error code, and the range test then limits both
      // sides to 64 to 16384.
      if (x == std::string::npos || wec != std::errc() || hec != std::errc() || wend != v.data() + x || hend != end ||
          w < 64 || h < 64 || w > 16384 || h > 16384) {
        *error = "--size needs WxH, got " + v;
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
      // Lets run() tell a size asked for from the default one; without it the remembered window
      // size replaces both values.
      o.size_given = true;
    } else if (a == "--monkey" || a == "--seed") {
      if (!value(v)) return std::nullopt;
      // Being unsigned, it makes from_chars refuse a minus sign, so "-5" is an error and not a
      // wrapped large number.
      unsigned long n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Empty text, trailing characters and overflow all fail. The cap of 100000000 applies to
      // --monkey alone and keeps the count within a long even where that has 32 bits; a seed may
      // use the full range.
      if (ec != std::errc() || end != v.data() + v.size() || (a == "--monkey" && n > 100000000)) {
        *error = a + " needs a whole number";
        return std::nullopt;
      }
      // A count of 0 is accepted and still selects the monkey run, since run() tests for monkey >=
      // 0.
      if (a == "--monkey")
        o.monkey = static_cast<long>(n);
      else
        o.seed = n;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      // Parsed into the signed field itself, so "-5" is read as a number and then refused by the
      // test for less than 0. That keeps negative values free to mean that no count was given, for
      // which run() uses 60; an explicit 0 runs no frames.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.frames);
      if (ec != std::errc() || end != v.data() + v.size() || o.frames < 0) {
        *error = "--frames needs a number";
        return std::nullopt;
      }
    } else {
      *error = "unknown argument " + a;
      // Bare words end here as well, since values are consumed together with their option and no
      // argument stands alone.
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
