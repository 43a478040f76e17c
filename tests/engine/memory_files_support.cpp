/*
 * Keeps files as names pointing at numbered contents, so a rename or remove changes a name and
 * leaves the bytes alone. Each operation first passes through one shared failure counter, then
 * changes the live state, and those that alter or flush something append to a record. The live
 * view comes straight from the names, while the view after a power cut ignores them and replays
 * that record over the starting files.
 */
#include "memory_files_support.hpp"

namespace testing_support {

// Inodes are numbered in map order, and after_cut numbers the start files the same way; the two
// must agree, or recorded inode numbers would point at the wrong contents.
MemoryFiles::MemoryFiles(const std::map<std::string, std::string>& files) : start_(files) {
  for (const auto& [path, data] : files) {
    names_[path] = static_cast<int>(inodes_.size());
    inodes_.push_back(data);
  }
}

// The counter advances even when the call goes through, so each operation must ask exactly once,
// before it changes anything. With failing_calls = {2}, the third call fails and leaves state and
// record untouched.
bool MemoryFiles::refuse_call() {
  if (!failing_calls.count(calls_++)) return false;
  error_ = "injected failure";
  return true;
}

engine::platform::FileLayer::ReadResult MemoryFiles::read_regular(const std::string& path, std::size_t max_bytes) {
  ReadResult r;
  if (refuse_call()) {
    r.error = error_;
    return r;
  }
  auto it = names_.find(path);
  if (it == names_.end()) {
    r.status = Read::kMissing;
    return r;
  }
  const std::string& data = inodes_[static_cast<std::size_t>(it->second)];
  // A file of exactly max_bytes is still read.
  if (data.size() > max_bytes) {
    r.status = Read::kTooLarge;
    return r;
  }
  r.status = Read::kOk;
  r.data = data;
  return r;
}

int MemoryFiles::create_new(const std::string& path) {
  if (refuse_call()) return -1;
  if (names_.count(path)) {
    error_ = "exists";
    return -1;
  }
  // Contents are never erased, so the vector's size is always an unused number and an open handle
  // keeps its inode after a rename or remove.
  int inode = static_cast<int>(inodes_.size());
  inodes_.emplace_back();
  names_[path] = inode;
  ops_.push_back({Op::kCreate, path, {}, {}, inode});
  handles_[next_handle_] = inode;
  return next_handle_++;
}

bool MemoryFiles::write(int handle, std::string_view data) {
  if (refuse_call()) return false;
  // A handle that was closed or never given out makes at() throw.
  int inode = handles_.at(handle);
  inodes_[static_cast<std::size_t>(inode)] += data;
  ops_.push_back({Op::kWrite, {}, {}, std::string(data), inode});
  return true;
}

bool MemoryFiles::sync(int handle) {
  if (refuse_call()) return false;
  ops_.push_back({Op::kSync, {}, {}, {}, handles_.at(handle)});
  return true;
}

bool MemoryFiles::close(int handle) {
  if (refuse_call()) return false;
  ops_.push_back({Op::kClose, {}, {}, {}, handles_.at(handle)});
  handles_.erase(handle);
  return true;
}

bool MemoryFiles::rename(const std::string& from, const std::string& to) {
  if (refuse_call()) return false;
  auto it = names_.find(from);
  if (it == names_.end()) {
    error_ = "no such file";
    return false;
  }
  // Taken before the erase, which invalidates the iterator.
  int inode = it->second;
  names_.erase(it);
  names_[to] = inode;
  ops_.push_back({Op::kRename, from, to, {}, inode});
  return true;
}

bool MemoryFiles::sync_folder(const std::string& folder) {
  if (refuse_call()) return false;
  ops_.push_back({Op::kSyncFolder, folder, {}, {}, -1});
  return true;
}

bool MemoryFiles::remove(const std::string& path) {
  if (refuse_call()) return false;
  // Removing a missing path succeeds but is not recorded, so it adds no folder change for
  // after_cut to count.
  if (names_.erase(path)) ops_.push_back({Op::kRemove, path, {}, {}, -1});
  return true;
}

std::map<std::string, std::string> MemoryFiles::files() const {
  std::map<std::string, std::string> out;
  for (const auto& [path, inode] : names_) out[path] = inodes_[static_cast<std::size_t>(inode)];
  return out;
}

// Example: create t, write "abcd", rename t to a, with no syncs and a cut of 3. Under kTornHalf,
// folder_ops 0 gives no files, 1 gives t = "ab", 2 gives a = "ab", and 3 gives nullopt.
std::optional<std::map<std::string, std::string>> MemoryFiles::after_cut(std::size_t cut, std::size_t folder_ops,
                                                                         Unsynced data) const {
  // Replays the record up to the cut, keeping apart what is durable and what is not yet.
  struct Inode {
    std::string synced, pending;
  };
  std::map<int, Inode> inodes;
  std::map<std::string, int> names;  // durable folder entries
  int start_inode = 0;
  for (const auto& [path, content] : start_) {
    inodes[start_inode].synced = content;
    names[path] = start_inode++;
  }
  std::vector<const Op*> folder_pending;
  for (std::size_t i = 0; i < cut && i < ops_.size(); ++i) {
    const Op& op = ops_[i];
    switch (op.kind) {
      case Op::kCreate:
      case Op::kRename:
      case Op::kRemove: folder_pending.push_back(&op); break;
      case Op::kWrite: inodes[op.inode].pending += op.data; break;
      // Makes the bytes durable but not the name: a new file that is synced still vanishes if its
      // create is not applied.
      case Op::kSync:
        inodes[op.inode].synced += inodes[op.inode].pending;
        inodes[op.inode].pending.clear();
        break;
      case Op::kClose: break;
      case Op::kSyncFolder:
        // Applied in recorded order, since a rename may depend on the create before it.
        for (const Op* f : folder_pending) {
          if (f->kind == Op::kCreate) names[f->path] = f->inode;
          if (f->kind == Op::kRemove) names.erase(f->path);
          if (f->kind == Op::kRename) {
            names.erase(f->path);
            names[f->to] = f->inode;
          }
        }
        folder_pending.clear();
        break;
    }
  }
  if (folder_ops > folder_pending.size()) return std::nullopt;
  for (std::size_t i = 0; i < folder_ops; ++i) {
    const Op* f = folder_pending[i];
    if (f->kind == Op::kCreate) names[f->path] = f->inode;
    if (f->kind == Op::kRemove) names.erase(f->path);
    if (f->kind == Op::kRename) {
      names.erase(f->path);
      names[f->to] = f->inode;
    }
  }
  std::map<std::string, std::string> out;
  for (const auto& [path, inode] : names) {
    const Inode& n = inodes[inode];
    std::string content = n.synced;
    switch (data) {
      case Unsynced::kDropped: break;
      case Unsynced::kKept: content += n.pending; break;
      // Rounds down: of five pending bytes, two survive.
      case Unsynced::kTornHalf: content += n.pending.substr(0, n.pending.size() / 2); break;
      case Unsynced::kZeroed: content += std::string(n.pending.size(), '\0'); break;
    }
    out[path] = content;
  }
  return out;
}

}  // namespace testing_support
