// POSIX files for saves, and the durable write built on any file layer.
#include "engine/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/platform.hpp"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/browser.hpp"
#endif

namespace engine::platform {
namespace {

class OsFiles final : public FileLayer {
 public:
  ReadResult read_regular(const std::string& path, std::size_t max_bytes) override {
    ReadResult r;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (errno == ENOENT) {
        r.status = Read::kMissing;
      } else {
        r.error = std::strerror(errno);
      }
      return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      r.error = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
      r.status = Read::kNotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
      r.status = Read::kTooLarge;
    } else {
      r.status = Read::kOk;
      r.data.resize(static_cast<std::size_t>(st.st_size));
      std::size_t got = 0;
      // One byte more than the cap tells a file that grew while it was read.
      char extra;
      for (;;) {
        char* at = got < r.data.size() ? r.data.data() + got : &extra;
        std::size_t want = got < r.data.size() ? r.data.size() - got : 1;
        ssize_t n = ::read(fd, at, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          r.status = Read::kFailed;
          r.error = std::strerror(errno);
          break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > r.data.size()) {
          if (got > max_bytes) {
            r.status = Read::kTooLarge;
            break;
          }
          r.data.push_back(extra);
        }
      }
      if (r.status == Read::kOk) r.data.resize(got);
      if (r.status != Read::kOk) r.data.clear();
    }
    ::close(fd);
    return r;
  }

  int create_new(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) remember();
    return fd;
  }

  bool write(int handle, std::string_view data) override {
    while (!data.empty()) {
      ssize_t n = ::write(handle, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return remember();
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool sync(int handle) override {
    while (::fsync(handle) != 0)
      if (errno != EINTR) return remember();
    return true;
  }

  bool close(int handle) override { return ::close(handle) == 0 || remember(); }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 || remember();
  }

  bool sync_folder(const std::string& folder) override {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return remember();
    bool ok = sync(fd);
    ::close(fd);
#ifdef __EMSCRIPTEN__
    // In a browser the folder lives in memory until it is copied to IndexedDB.
    if (ok) web::persist_store();
#endif
    return ok;
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT || remember(); }

  int open_append(const std::string& path, std::int64_t* size) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      remember();
      return -1;
    }
    struct stat st {};
    if (size) *size = ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    return fd;
  }

  bool make_folders(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec) return true;
    error_ = ec.message();
    return false;
  }

  std::string last_error() const override { return error_; }

 private:
  bool remember() {
    error_ = std::strerror(errno);
    return false;
  }
  // Each thread's own: the store's writer runs beside the game's thread.
  static inline thread_local std::string error_;
};

FileLayer*& chosen() {
  static FileLayer* layer = nullptr;
  return layer;
}

}  // namespace

FileLayer& os_files() {
  static OsFiles layer;
  return layer;
}

FileLayer& files() { return chosen() ? *chosen() : current().files(); }
void set_files(FileLayer* layer) { chosen() = layer; }

bool write_durably(FileLayer& fs, const std::string& path, std::string_view data, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + fs.last_error();
    return false;
  };
  // One fixed temporary name, so a crash leaves at most one behind; whatever lies there (a
  // leftover, or a link someone planted) is removed, and the new file is made exclusively.
  const std::string tmp = path + ".tmp";
  if (!fs.remove(tmp)) return fail("cannot remove " + tmp);
  int h = fs.create_new(tmp);
  if (h < 0) return fail("cannot create " + tmp);
  if (!fs.write(h, data) || !fs.sync(h)) {
    std::string why = fs.last_error();
    fs.close(h);
    fs.remove(tmp);
    if (error) *error = "cannot write " + tmp + ": " + why;
    return false;
  }
  if (!fs.close(h)) {
    std::string why = fs.last_error();
    fs.remove(tmp);
    if (error) *error = "cannot close " + tmp + ": " + why;
    return false;
  }
  if (!fs.rename(tmp, path)) {
    std::string why = fs.last_error();
    fs.remove(tmp);
    if (error) *error = "cannot replace " + path + ": " + why;
    return false;
  }
  // The rename is durable only once the folder's entry is on disk.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (!fs.sync_folder(folder)) return fail("cannot sync folder " + folder);
  return true;
}

}  // namespace engine::platform
