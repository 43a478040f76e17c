// The desktop: SDL for the data folder and links, POSIX for device facts and the network.
#pragma once
#include "engine/platform/folder_platform.hpp"

namespace engine::platform {

class Desktop : public FolderPlatform {
 public:
  std::string name() const override { return "desktop"; }
  std::string default_data_dir() override;
  std::string device_name() override;
  std::string os_text() override;
  bool network_reachable() override;
  bool open_url(const std::string& url, std::string* error) override;
  // The fonts in the folders fontconfig's configuration lists.
  std::vector<std::string> system_font_files() override;
};

}  // namespace engine::platform
