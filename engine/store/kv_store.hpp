// The persistent key-value store: strings by string key, kept in one text file.
//
// File format: a header line, then one line per entry:
//   <crc32 of the rest, 8 hex digits> TAB <key> TAB <value> LF
// Keys and values are escaped ('\\' as "\\\\", control bytes and DEL as "\xHH"), so any bytes survive
// and the line holds no TAB, CR or LF of its own. The checksum lets a damaged line be told apart from
// a real entry.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/files.hpp"

namespace engine::store {

// A store file larger than this is not read: it is treated as damaged.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

class KeyValueStore {
 public:
  // Files go through `files` (the platform's layer when null).
  explicit KeyValueStore(platform::FileLayer* files = nullptr);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Binds the store to `path` and loads it, replacing whatever the store held. A missing file is an
  // empty store. A damaged line is logged and skipped (the first few lines, then a count). A file
  // that cannot be used whole (unreadable, not a regular file, over kMaxFileBytes, no store header)
  // is moved aside to <path>.bad (replacing an older one) and reported, and the store starts empty;
  // if it cannot be moved aside, flush() refuses to write over it. Returns false in those cases.
  bool open(const std::string& path);
  // Loads the entries of a store file's contents; `name` is used in log lines. False when the
  // header is wrong (nothing is loaded then).
  bool load_text(std::string_view content, const std::string& name);
  // Forgets the entries and the file (the file itself is left as it is).
  void close();

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, const std::string& value);

  // Writes every entry durably: a temporary file in the same folder is written and synced, renamed
  // over the old file, and the folder is synced. A crash at any moment leaves the old file or the new
  // one, never a mix. Returns false (with a log line) on an I/O error, and false without one when the
  // store has no file.
  bool flush();

  // Whether save() writes on a thread of the store's own (the default: no, the caller writes).
  // A window turns it on, so that a frame never waits on the disk, whose syncs can take a tenth
  // of a second; headless runs keep each save on disk once it returns. Turning it off waits
  // for what is being written. Builds without threads always write on the caller's thread.
  void write_in_background(bool on);
  // flush(), or with background writes: the file's text is made now and written on the store's
  // thread, durably as flush() writes it. A save asked for while one is being written follows
  // it; of several asked for meanwhile, only the newest is written.
  void save();
  // Waits until every save asked for is on disk (or has failed); logs the failures so far.
  void wait_written();

  const std::string& path() const { return path_; }

 private:
  platform::FileLayer& fs() const { return files_ ? *files_ : platform::files(); }
  bool set_aside(const std::string& why);

  std::string file_text() const;
  struct Writer;
  void log_writer_failures();

  platform::FileLayer* files_;
  std::unique_ptr<Writer> writer_;  // set while writing in the background
  bool keep_off_ = false;           // a damaged file could not be moved aside: it is not overwritten
  std::string path_;
  std::map<std::string, std::string> entries_;
};

// The process-wide preference store.
KeyValueStore& preferences();
// Opens preferences() on <data_dir>/preferences.kv, creating the folder when needed.
bool open_preferences(const std::string& data_dir);

}  // namespace engine::store
