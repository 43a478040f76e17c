// The null platform that every in-process test runs on: assets and saves are plain files, the
// device facts are fixed, the network is there unless a test says otherwise, and links are
// recorded instead of opened.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/folder_platform.hpp"

namespace engine::platform {

class Headless : public FolderPlatform {
 public:
  explicit Headless(std::string data_dir = {}) : data_dir_(std::move(data_dir)) {}

  std::string name() const override { return "headless"; }
  std::string default_data_dir() override { return data_dir_.empty() ? ".escape-data" : data_dir_; }
  std::string device_name() override { return "headless"; }
  std::string os_text() override { return "Headless 1.0"; }
  bool network_reachable() override { return reachable; }
  bool open_url(const std::string& url, std::string* error) override;
  bool opens_store_links() const override { return store_links; }
  std::vector<std::string> system_font_files() override { return system_fonts; }

  // What a test may change or look at.
  bool reachable = true;
  // Whether it stands for a system that opens the store's own links (a phone).
  bool store_links = false;
  // A link given to open_url fails with this reason, when it is not empty.
  std::string open_url_failure;
  // The links opened so far (refused ones included), oldest first.
  std::vector<std::string> opened_urls;
  // The system's fonts as this platform offers them: none, unless a test gives some.
  std::vector<std::string> system_fonts;

 private:
  std::string data_dir_;
};

}  // namespace engine::platform
