// The platform in use, the memory stream and the pieces every platform shares.
#include "engine/platform/platform.hpp"

#include <algorithm>
#include <cstring>

#include "engine/platform/headless/headless_platform.hpp"

namespace engine::platform {
namespace {

class MemoryStream final : public Stream {
 public:
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t read(void* into, std::size_t n) override {
    // at_ never passes the size, so the subtraction cannot wrap: at position 8 of 10 bytes, a
    // request for 4 copies 2.
    const std::size_t count = std::min(n, bytes_.size() - at_);
    if (count) std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool seek(std::int64_t offset) override {
    if (offset < 0 || offset > size()) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t tell() const override { return static_cast<std::int64_t>(at_); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Holds the pointer in a function's static, so it is ready even when another file's initialiser
// asks first.
Platform*& chosen() {
  static Platform* p = nullptr;
  return p;
}

}  // namespace

std::unique_ptr<Stream> stream_of(std::string bytes) { return std::make_unique<MemoryStream>(std::move(bytes)); }

// The limit and the error text are left to read_asset; the stream then takes over the bytes
// without a copy.
std::unique_ptr<Stream> Platform::open_asset(const std::string& path, std::size_t max_bytes, std::string* error) {
  auto bytes = read_asset(path, max_bytes, error);
  if (!bytes) return nullptr;
  return stream_of(std::move(*bytes));
}

Platform& current() {
  if (chosen()) return *chosen();
  // Made once and kept until exit, so what was recorded in it is still there after another
  // platform was set and taken away again.
  static const std::unique_ptr<Headless> fallback = make_headless();
  return *fallback;
}

void set_current(Platform* platform) { chosen() = platform; }

// Judges the text alone, part by part between slashes, without asking the disk: "a/../b" is
// refused though it would stay inside, while "a..b" passes. A zero byte is refused because the
// system calls would end the path there.
bool inside_root(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace engine::platform
