/*
 * Records links in place of opening them, with an empty failure text meaning success, and builds
 * the headless platform for callers holding only its declaration.
 */
#include "engine/platform/headless/headless_platform.hpp"

namespace engine::platform {

bool Headless::open_url(const std::string& url, std::string* error) {
  opened_urls.push_back(url);
  if (open_url_failure.empty()) return true;
  if (error) *error = open_url_failure;
  return false;
}

std::unique_ptr<Headless> make_headless(const std::string& data_dir) { return std::make_unique<Headless>(data_dir); }

}  // namespace engine::platform
