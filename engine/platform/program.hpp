// Where the running program lies, so that it finds what was installed beside it wherever the
// install (or the build) put it: nothing about the machine's folders is compiled in.
#pragma once
#include <optional>
#include <string>

namespace engine::platform {

// The folder of the running executable, links resolved; nullopt where the system does not say.
std::optional<std::string> program_dir();

}  // namespace engine::platform
