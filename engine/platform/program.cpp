// The executable's folder from the kernel's link to it (Linux and the BSDs' linprocfs).
#include "engine/platform/program.hpp"

#include <filesystem>
#include <system_error>

namespace engine::platform {

std::optional<std::string> program_dir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path().string();
}

}  // namespace engine::platform
