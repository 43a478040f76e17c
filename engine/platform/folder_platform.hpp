// The part of a platform whose assets and saves are plain files: the desktop's and the
// headless one. Assets are files under the content root; saves go through os_files().
#pragma once
#include "engine/platform/platform.hpp"

namespace engine::platform {

class FolderPlatform : public Platform {
 public:
  void set_content_root(const std::string& root) override { root_ = root; }
  const std::string& content_root() const override { return root_; }
  bool has_asset(const std::string& path) override;
  std::optional<std::string> read_asset(const std::string& path, std::size_t max_bytes, std::string* error) override;
  std::unique_ptr<Stream> open_asset(const std::string& path, std::size_t max_bytes, std::string* error) override;
  FileLayer& files() override { return os_files(); }

 private:
  std::string root_ = "content";
};

}  // namespace engine::platform
