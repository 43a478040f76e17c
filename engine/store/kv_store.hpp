// The persistent key-value store: strings by string key, kept in one text file.
//
// File format: a header line, then one line per entry:
//   <crc32 of the rest, 8 hex digits> TAB <key> TAB <value> LF
// Keys and values are escaped ('\\' as "\\\\", control bytes and DEL as "\xHH"), so any bytes survive
// and the line holds no TAB, CR or LF of its own. The checksum lets a damaged line be told apart from
// a real entry.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace engine::store {

class KeyValueStore {
 public:
  // Binds the store to `path` and loads it, replacing whatever the store held. A missing file is an
  // empty store. A damaged line is logged and skipped; a file that is not a store file at all, or
  // cannot be read, is logged and skipped whole. Returns false in those two last cases; the store is
  // usable either way and the next flush writes a good file.
  bool open(const std::string& path);
  // Forgets the entries and the file (the file itself is left as it is).
  void close();

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, const std::string& value);

  // Writes every entry durably: a temporary file in the same folder is written and synced, renamed
  // over the old file, and the folder is synced. A crash at any moment leaves the old file or the new
  // one, never a mix. Returns false (with a log line) on an I/O error, and false without one when the
  // store has no file.
  bool flush();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::string> entries_;
};

// The process-wide preference store.
KeyValueStore& preferences();
// Opens preferences() on <data_dir>/preferences.kv, creating the folder when needed.
bool open_preferences(const std::string& data_dir);

}  // namespace engine::store
