// The file operations that saves are made of: reading a small file whole and writing one
// durably. They go through a FileLayer, so that tests can put a failing or a recording one
// underneath (a power cut is simulated on the record of writes, syncs and renames).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::platform {

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  enum class Read { kOk, kMissing, kNotRegular, kTooLarge, kFailed };
  struct ReadResult {
    Read status = Read::kFailed;
    std::string data;
    std::string error;  // why, for kFailed
  };
  // Reads a regular file of at most max_bytes. Anything else at the path (a folder, a FIFO, a
  // device) is kNotRegular and is never read, nor waited on.
  virtual ReadResult read_regular(const std::string& path, std::size_t max_bytes) = 0;

  // A new file, created exclusively: an existing file or link at the path makes it fail, so a
  // link planted there is never followed. Returns a handle, or -1.
  virtual int create_new(const std::string& path) = 0;
  virtual bool write(int handle, std::string_view data) = 0;
  virtual bool sync(int handle) = 0;
  virtual bool close(int handle) = 0;
  // Replaces `to` by `from` in one step (a link at `to` is replaced, not followed).
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool sync_folder(const std::string& folder) = 0;
  // Removes a file or link; a missing one is no error.
  virtual bool remove(const std::string& path) = 0;
  // A file opened to add to its end (made when missing), for the log; its size now in *size.
  // Returns a handle for write() and close(), or -1. A layer without one refuses.
  virtual int open_append(const std::string& /*path*/, std::int64_t* /*size*/) { return -1; }
  // Makes a folder and the folders above it that are missing. A layer without folders has
  // nothing to make.
  virtual bool make_folders(const std::string& /*path*/) { return true; }
  // The reason of the last failure.
  virtual std::string last_error() const = 0;
};

// The operating system's files.
FileLayer& os_files();
// The layer that saves use: the platform's unless a test set another (nullptr restores it).
FileLayer& files();
void set_files(FileLayer* layer);

// Writes `data` to `path` so that a crash or power cut at any moment leaves the old file or the
// new one: a fresh temporary file beside it is written and synced, renamed over `path`, and the
// folder is synced. On failure *error says which step failed and the old file is untouched.
bool write_durably(FileLayer& fs, const std::string& path, std::string_view data, std::string* error);

}  // namespace engine::platform
