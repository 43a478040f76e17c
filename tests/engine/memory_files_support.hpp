// An in-memory file layer for the store's tests: it records every write, sync and rename, can fail
// a chosen call, and can rebuild what a disk would hold after a power cut at any point of the
// record (data not yet synced dropped or torn, folder changes not yet synced partly applied).
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/files.hpp"
#include "engine/platform/headless/headless_platform.hpp"

namespace testing_support {

class MemoryFiles final : public engine::platform::FileLayer {
 public:
  struct Op {
    enum Kind { kCreate, kWrite, kSync, kClose, kRename, kSyncFolder, kRemove } kind;
    std::string path, to, data;
    int inode = -1;
  };
  // What a power cut does to data written but not synced.
  enum class Unsynced { kDropped, kKept, kTornHalf, kZeroed };

  // Starts from these files, as if they were on disk and synced.
  explicit MemoryFiles(const std::map<std::string, std::string>& files = {});

  ReadResult read_regular(const std::string& path, std::size_t max_bytes) override;
  int create_new(const std::string& path) override;
  bool write(int handle, std::string_view data) override;
  bool sync(int handle) override;
  bool close(int handle) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool sync_folder(const std::string& folder) override;
  bool remove(const std::string& path) override;
  std::string last_error() const override { return error_; }

  // The calls (0 = the first call of any kind) that fail.
  std::set<int> failing_calls;
  int calls() const { return calls_; }
  const std::vector<Op>& ops() const { return ops_; }
  // The files as they are now.
  std::map<std::string, std::string> files() const;

  // The disk after a cut once the first `cut` operations were done: `folder_ops` of the folder
  // changes since its last sync survive (in order), and unsynced data fares as `data`. Returns
  // nullopt when `folder_ops` is more than there were. The start files count as synced.
  std::optional<std::map<std::string, std::string>> after_cut(std::size_t cut, std::size_t folder_ops,
                                                              Unsynced data) const;

 private:
  bool refuse_call();
  std::map<std::string, std::string> start_;
  std::map<std::string, int> names_;  // path -> inode
  std::vector<std::string> inodes_;
  std::map<int, int> handles_;  // handle -> inode
  std::vector<Op> ops_;
  int next_handle_ = 3;
  int calls_ = 0;
  std::string error_;
};

// The null platform with its saves in memory files whose Nth call fails: what the engine does
// when the device's storage gives way, seen through the one seam it has to it.
class FaultyPlatform final : public engine::platform::Headless {
 public:
  engine::platform::FileLayer& files() override { return disk; }
  MemoryFiles disk;
};

}  // namespace testing_support
