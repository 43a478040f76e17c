// The content builder: expands the stage descriptions of content/stages into the stage scenes,
// writes the title scene and the effect templates, and draws and synthesises every picture and
// sound they name, into the build's content folder.
//   escape_content_builder --src CONTENT_SOURCE_DIR --out CONTENT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/builder/audio.hpp"
#include "content/builder/checks.hpp"
#include "content/builder/icons.hpp"
#include "content/builder/jobs.hpp"
#include "content/builder/stage.hpp"
#include "content/builder/ui.hpp"

namespace content {
namespace {

namespace fs = std::filesystem;

bool write_json(const std::string& path, const nlohmann::ordered_json& j) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path);
  f << j.dump(1) << "\n";
  if (!f) {
    std::fprintf(stderr, "builder: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int build(int argc, char** argv) {
  std::string src, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--src")
      src = argv[i + 1];
    else if (a == "--out")
      out = argv[i + 1];
  }
  if (src.empty() || out.empty()) {
    std::fprintf(stderr, "usage: %s --src CONTENT_SOURCE_DIR --out CONTENT_DIR\n", argv[0]);
    return 2;
  }
  std::vector<stage::Stage> stages;
  try {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(fs::path(src) / "stages"))
      if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) stages.push_back(stage::load(f.string()));
    std::string faults;
    // Every check runs on every stage, so one build lists all that needs mending.
    for (size_t i = 0; i < files.size(); ++i)
      for (auto check : {checks::closeups, checks::legibility, checks::openable_cues}) try {
          check(stages[i], files[i].string());
        } catch (const std::exception& e) {
          faults += std::string(faults.empty() ? "" : "\n") + e.what();
        }
    if (!faults.empty()) throw std::runtime_error(faults);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "builder: %s\n", e.what());
    return 1;
  }
  bool ok = true;
  for (auto& s : stages) ok &= write_json(out + "/Scenes/" + s.scene + ".json", stage::make_scene(s));
  std::vector<ui::StageButton> buttons;
  for (auto& s : stages) buttons.push_back({s.number, s.title, s.subtitle});
  ok &= write_json(out + "/Scenes/Title.json", ui::title_scene(buttons));
  ok &= write_json(out + "/Prefabs/Esc_MovieT1.json", ui::movie_template());
  ok &= write_json(out + "/Prefabs/ZoomMsgText1.json", ui::zoom_text_template());
  Jobs jobs;
  ui::add_picture_jobs(out, jobs);
  for (auto& s : stages) stage::add_picture_jobs(s, out, jobs);
  audio::add_jobs(out, jobs);
  icons::add_jobs(out, jobs);
  ok &= jobs.run();
  return ok ? 0 : 1;
}

}  // namespace content

int main(int argc, char** argv) { return content::build(argc, argv); }
