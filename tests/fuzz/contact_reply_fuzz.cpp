// The contact service's reply reader on any body.
#include <cstdint>
#include <string_view>

#include "game/core/com_obj.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)game::read_contact_reply(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
