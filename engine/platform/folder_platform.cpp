// Assets as files under the content root. A stream reads from the open file as it is asked, so a
// long piece of music is not read whole before it plays.
#include "engine/platform/folder_platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::platform {
namespace {

// Owns the descriptor from construction on and closes it when destroyed; copies are deleted
// because two owners would close the same descriptor twice. The size is the one measured at
// opening and does not follow later changes to the file.
class FileStream final : public Stream {
 public:
  FileStream(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~FileStream() override { ::close(fd_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::int64_t size() const override { return size_; }
  std::int64_t read(void* into, std::size_t n) override {
    // Only a read broken off by a signal is repeated. A short read goes to the caller as it is,
    // and neither the end (0) nor an error (-1) moves at_.
    for (;;) {
      ssize_t got = ::read(fd_, into, n);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) at_ += got;
      return got;
    }
  }
  bool seek(std::int64_t offset) override {
    // An offset equal to the size is allowed: it is the end, where the next read gives 0.
    if (offset < 0 || offset > size_) return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    at_ = offset;
    return true;
  }
  std::int64_t tell() const override { return at_; }

 private:
  int fd_;
  std::int64_t size_;
  // Follows the descriptor's own offset, so tell() needs no system call; it changes only after a
  // read or seek has succeeded.
  std::int64_t at_ = 0;
};

}  // namespace

bool FolderPlatform::has_asset(const std::string& path) {
  if (!inside_root(path)) return false;
  struct stat st {};
  return ::stat((root_ + "/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Turns each read status into a reason a person can read; only kFailed carries a text from the
// system.
std::optional<std::string> FolderPlatform::read_asset(const std::string& path, std::size_t max_bytes,
                                                      std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!inside_root(path)) return fail("outside the content folder");
  auto r = os_files().read_regular(root_ + "/" + path, max_bytes);
  switch (r.status) {
    case FileLayer::Read::kOk: return std::move(r.data);
    case FileLayer::Read::kMissing: return fail("no such file");
    case FileLayer::Read::kNotRegular: return fail("not a regular file");
    case FileLayer::Read::kTooLarge: return fail("over " + std::to_string(max_bytes) + " bytes");
    case FileLayer::Read::kFailed: break;
  }
  return fail(r.error);
}

std::unique_ptr<Stream> FolderPlatform::open_asset(const std::string& path, std::size_t max_bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Stream> {
    if (error) *error = why;
    return nullptr;
  };
  if (!inside_root(path)) return fail("outside the content folder");
  // O_NONBLOCK: a FIFO planted in the content folder must not hang the game.
  int fd = ::open((root_ + "/" + path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno == ENOENT ? "no such file" : std::strerror(errno));
  struct stat st {};
  // The open descriptor is examined, not the path, so the file that passes these checks is the one
  // the stream reads, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    ::close(fd);
    return fail("over " + std::to_string(max_bytes) + " bytes");
  }
  // From here the stream closes fd; the refusals above had to close it themselves.
  return std::make_unique<FileStream>(fd, static_cast<std::int64_t>(st.st_size));
}

}  // namespace engine::platform
