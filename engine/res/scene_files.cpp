/*
 * Loads a scene by name into a list of root objects, or returns false with the cause in the log.
 * The document comes from load_json and each tree from engine::read_object; SceneFiles has no
 * state of its own.
 */
#include "engine/res/scene_files.hpp"

#include "engine/res/resources.hpp"
#include "engine/res/scene_reader.hpp"
#include "engine/sys/log.hpp"

namespace engine::res {

bool SceneFiles::read_scene(const std::string& name, std::vector<std::unique_ptr<Object>>& roots) {
  const std::string file = "Scenes/" + name + ".json";
  // Asked first because load_json is silent about a missing file.
  if (!resolve("Scenes/" + name, {".json"})) {
    log::write("scene \"" + name + "\" could not be loaded: no " + file + " in " + content_dir());
    return false;
  }
  auto scene = load_json("Scenes/" + name);  // a file that is not JSON says so itself
  if (!scene) return false;
  if (!scene->is_object() || !scene->contains("objects") || !(*scene)["objects"].is_array()) {
    log::write("scene \"" + name + "\" refused: " + file + " /objects: missing, or not an array");
    return false;
  }
  const auto& objects = (*scene)["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i) {
    std::string error;
    roots.push_back(engine::read_object(objects[i], &error, "/objects/" + std::to_string(i)));
    if (!roots.back()) {
      log::write("scene \"" + name + "\" refused: " + file + " " + error);
      // All or nothing: this drops the null just pushed, the roots read before it and whatever the
      // caller's list already held.
      roots.clear();
      return false;
    }
  }
  return true;
}

std::unique_ptr<Object> SceneFiles::read_object(const nlohmann::json& j, std::string* error) {
  // Without engine:: the name would find this member and call itself.
  return engine::read_object(j, error);
}

SceneFiles& scene_files() {
  static SceneFiles files;
  return files;
}

}  // namespace engine::res
