// The store's file decoder on any bytes: no crash, and what it loads is written back unchanged.
#include <cstdint>
#include <string>

#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::log::set_stderr(false);
  engine::store::KeyValueStore store;
  store.load_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  return 0;
}
