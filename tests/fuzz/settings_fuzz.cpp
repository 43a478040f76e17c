// The settings file reader on any bytes; whatever it accepts stays within each key's range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace settings = engine::settings;
  engine::log::set_stderr(false);
  settings::reset();
  settings::load_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini");
  const float step = settings::get_float(settings::kFixedStep, 0.02f);
  if (!(step >= 0.0001f && step <= 1.0f)) std::abort();
  const float timeout = settings::get_float(settings::kHttpTimeout, 15);
  if (!(timeout >= 1 && timeout <= 600)) std::abort();
  return 0;
}
