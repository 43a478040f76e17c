// Resources by path from the content folder: pictures, audio clips, templates and scenes.
// Paths have no extension ("Audio/se_ItemGet", "Prefabs/Esc_MovieT1"); the loaders add it.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine::res {

void set_content_dir(const std::string& dir);
const std::string& content_dir();

// The content path (the resource path with the first of the extensions that exists) that the
// platform reads; paths that would leave the content folder ("..", absolute) resolve to nothing.
std::optional<std::string> resolve(std::string_view path, std::initializer_list<const char*> exts);

struct Picture {
  std::string path;  // resource path
  std::string file;  // content path, with its extension
};
// nullptr when there is no such picture.
std::shared_ptr<const Picture> load_picture(std::string_view path);

struct AudioClip {
  std::string path;  // "Audio/se_ItemGet"
  std::string name;  // "se_ItemGet"
  std::string file;  // content path, with its extension
};
std::shared_ptr<const AudioClip> load_audio(std::string_view path);

// A template or scene (JSON); nullptr when missing or not valid JSON (written to the log).
std::shared_ptr<const nlohmann::json> load_json(std::string_view path);

}  // namespace engine::res
