// The browser: assets from the page's preloaded content package and saves in its data folder
// (plain files to the code, kept in IndexedDB by the page), device facts from the navigator,
// reachability from navigator.onLine, links opened in a new tab.
#pragma once
#include "engine/platform/folder_platform.hpp"

namespace engine::platform {

class Web : public FolderPlatform {
 public:
  std::string name() const override { return "web"; }
  std::string default_data_dir() override;
  std::string device_name() override;
  std::string os_text() override;
  bool network_reachable() override;
  bool open_url(const std::string& url, std::string* error) override;
};

}  // namespace engine::platform
