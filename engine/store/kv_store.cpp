// The key-value store's file handling: escaping, per-line checksums, and the durable
// write-sync-rename flush.
#include "engine/store/kv_store.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

#include "engine/sys/log.hpp"

namespace engine::store {
namespace {

// file_text() writes this as the first line and load_text() accepts nothing else there, so
// changing it makes existing files count as foreign and be set aside.
constexpr std::string_view kHeader = "escape-kv 1";

// A line's CRC-32 (IEEE 802.3), as zlib computes it. A line is far below zlib's length type's
// limit: the store file itself is capped.
std::uint32_t line_crc(std::string_view data) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

constexpr char kHex[] = "0123456789abcdef";

// Value of one hex digit in either case, or -1, which callers must test before doing arithmetic
// with the result.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fills the string from its right end, four bits at a time, so 0x1A2B becomes "00001a2b". The
// width is fixed because parse_line() expects the TAB at index 8.
std::string hex32(std::uint32_t v) {
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
  return s;
}

void escape_into(std::string& out, std::string_view s) {
  // Read as unsigned: with a signed char, bytes from 0x80 up would be negative, pass the test for
  // control bytes and give a wrong index into kHex. A TAB (0x09) comes out as "\x09".
  for (unsigned char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Strict inverse of escape_into; nullopt on anything escape_into never writes.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // escape_into() never leaves a control byte raw, so one here, such as a second TAB in the
    // line, means the text is not ours.
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else if (i + 3 < s.size() && s[i + 1] == 'x' && hex_value(s[i + 2]) >= 0 && hex_value(s[i + 3]) >= 0) {
      // For "\x1f" this is 1 * 16 + 15 = 31. Adding 3, plus the loop's own step, moves past all
      // four characters.
      out += static_cast<char>(hex_value(s[i + 2]) * 16 + hex_value(s[i + 3]));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

struct Entry {
  std::string key;
  std::string value;
};

std::optional<Entry> parse_line(std::string_view line) {
  // Ten is the shortest valid line: eight digits, a TAB, then the TAB between an empty key and an
  // empty value.
  if (line.size() < 10 || line[8] != '\t') return std::nullopt;
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    int v = hex_value(line[i]);
    if (v < 0) return std::nullopt;
    stored = (stored << 4) | static_cast<std::uint32_t>(v);
  }
  std::string_view body = line.substr(9);
  // The checksum covers the escaped text, exactly as file_text() computed it, so it is compared
  // before unescaping.
  if (line_crc(body) != stored) return std::nullopt;
  // The first TAB is the separator, because a TAB inside a key is stored escaped.
  std::size_t tab = body.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  auto key = unescape(body.substr(0, tab));
  auto value = unescape(body.substr(tab + 1));
  if (!key || !value) return std::nullopt;
  return Entry{std::move(*key), std::move(*value)};
}

}  // namespace

// The thread that writes the store's saves in the background: the newest text waiting, whether
// one is being written, and the failures for the caller's thread to log (the log is that
// thread's).
struct KeyValueStore::Writer {
  std::mutex mutex;
  std::condition_variable changed;
  // A single slot, not a queue: a newer text replaces one the thread has not picked up yet.
  std::optional<std::string> waiting;
  bool writing = false, stopping = false;
  std::vector<std::string> failures;
  std::thread thread;
};

KeyValueStore::KeyValueStore(platform::FileLayer* files) : files_(files) {}

KeyValueStore::~KeyValueStore() { write_in_background(false); }

void KeyValueStore::write_in_background(bool on) {
#ifdef __EMSCRIPTEN__
  on = false;  // no threads in the browser build
#endif
  // Nothing to do when already in the requested mode, so the destructor may call this whether or
  // not a writer exists.
  if (on == (writer_ != nullptr)) return;
  if (on) {
    writer_ = std::make_unique<Writer>();
    Writer& w = *writer_;
    w.thread = std::thread([this, &w] {
      std::unique_lock lock(w.mutex);
      for (;;) {
        // The condition is tested before sleeping, so a text handed over before the thread got
        // here is not missed. A waiting text is written even when stopping is already set.
        w.changed.wait(lock, [&] { return w.stopping || w.waiting; });
        if (!w.waiting) return;  // stopping, with nothing left to write
        std::string text = std::move(*w.waiting);
        w.waiting.reset();
        w.writing = true;
        // The lock is released during the disk write so that save() can hand over a newer text
        // without waiting. path_ is read without the lock, which works because open() and close()
        // call wait_written() before they change it.
        lock.unlock();
        std::string error;
        const bool ok = platform::write_durably(fs(), path_, text, &error);
        lock.lock();
        w.writing = false;
        if (!ok) w.failures.push_back("store: " + error);
        w.changed.notify_all();
      }
    });
    return;
  }
  // Drains the thread first, which also logs its failures before the Writer holding them is
  // destroyed.
  wait_written();
  {
    std::lock_guard lock(writer_->mutex);
    // Set under the mutex; otherwise the thread could test the condition, miss the change and then
    // sleep through the notification, and join() would hang.
    writer_->stopping = true;
  }
  writer_->changed.notify_all();
  writer_->thread.join();
  // Only after the join, since the thread works through a reference to this Writer.
  writer_.reset();
}

void KeyValueStore::save() {
  // flush() also handles a store without a file and one that must not be overwritten, so those
  // rules stay in one place.
  if (!writer_ || path_.empty() || keep_off_) {
    flush();
    return;
  }
  log_writer_failures();
  {
    std::lock_guard lock(writer_->mutex);
    // The text is built on the caller's thread, so the writer never touches entries_ and later
    // set() calls do not alter this save.
    writer_->waiting = file_text();
  }
  writer_->changed.notify_all();
}

void KeyValueStore::wait_written() {
  if (!writer_) return;
  {
    std::unique_lock lock(writer_->mutex);
    // Both tests are needed: the thread empties the slot before it starts writing, so an empty
    // slot alone does not mean the text is on disk.
    writer_->changed.wait(lock, [&] { return !writer_->waiting && !writer_->writing; });
  }
  log_writer_failures();
}

void KeyValueStore::log_writer_failures() {
  std::vector<std::string> failures;
  {
    std::lock_guard lock(writer_->mutex);
    // Swapped out under the lock and logged after it, so log output does not hold up the writer
    // thread.
    failures.swap(writer_->failures);
  }
  for (const std::string& f : failures) log::write(f);
}

bool KeyValueStore::set_aside(const std::string& why) {
  const std::string bad = path_ + ".bad";
  // The older copy goes first: a folder cannot be renamed over a file.
  if (fs().remove(bad) && fs().rename(path_, bad)) {
    log::write("store: " + path_ + " " + why + "; kept as " + bad + ", starting empty");
    return true;
  }
  // Makes flush() refuse until the next open() or close() clears it, which protects the only copy
  // of the file.
  keep_off_ = true;
  log::write("store: " + path_ + " " + why + " and cannot be kept aside (" + fs().last_error() +
             "); it is left as it is and nothing is saved over it");
  return false;
}

bool KeyValueStore::load_text(std::string_view content, const std::string& name) {
  std::string_view rest = content;
  auto next_line = [&rest]() {
    std::size_t lf = rest.find('\n');
    // Without a final LF, find gives npos and substr takes everything left, so an unterminated
    // last line is still read.
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    return line;
  };
  if (next_line() != kHeader) return false;
  log::Capped damaged("damaged lines of " + name + " skipped");
  long line_no = 1;
  while (!rest.empty()) {
    std::string_view line = next_line();
    ++line_no;
    if (auto entry = parse_line(line)) {
      // When a key occurs twice, the later line wins.
      entries_[std::move(entry->key)] = std::move(entry->value);
    } else {
      damaged.write("store: " + name + ": line " + std::to_string(line_no) + " is damaged; skipped");
    }
  }
  return true;
}

bool KeyValueStore::open(const std::string& path) {
  wait_written();  // the old file's last save lands in the old file
  // The binding and the empty state are set before reading, so a failed open still leaves an empty
  // store bound to the new path.
  path_ = path;
  entries_.clear();
  keep_off_ = false;

  using Read = platform::FileLayer::Read;
  auto file = fs().read_regular(path, kMaxFileBytes);
  switch (file.status) {
    case Read::kMissing: return true;
    case Read::kNotRegular: set_aside("is not a regular file"); return false;
    case Read::kTooLarge: set_aside("is larger than " + std::to_string(kMaxFileBytes) + " bytes"); return false;
    case Read::kFailed: set_aside("cannot be read (" + file.error + ")"); return false;
    case Read::kOk: break;
  }
  if (!load_text(file.data, path)) {
    set_aside("is not a store file");
    return false;
  }
  return true;
}

void KeyValueStore::close() {
  wait_written();
  keep_off_ = false;
  // With no path, flush() returns false and save() takes that same route, so nothing more is
  // written until the next open().
  path_.clear();
  entries_.clear();
}

std::optional<std::string> KeyValueStore::get(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void KeyValueStore::set(const std::string& key, const std::string& value) { entries_[key] = value; }

std::string KeyValueStore::file_text() const {
  std::string content(kHeader);
  content += '\n';
  std::string body;
  // The map iterates in key order, so equal contents give identical text. The body is built apart
  // because its checksum has to come before it.
  for (const auto& [key, value] : entries_) {
    body.clear();
    escape_into(body, key);
    body += '\t';
    escape_into(body, value);
    content += hex32(line_crc(body));
    content += '\t';
    content += body;
    content += '\n';
  }
  return content;
}

bool KeyValueStore::flush() {
  if (path_.empty()) return false;
  wait_written();  // an older text must not land after this one
  if (keep_off_) {
    log::write("store: not saved: " + path_ + " is damaged and could not be kept aside");
    return false;
  }
  std::string error;
  if (!platform::write_durably(fs(), path_, file_text(), &error)) {
    log::write("store: " + error);
    return false;
  }
  return true;
}

KeyValueStore& preferences() {
  // Built without a file layer of its own, so fs() asks for platform::files() on each use instead
  // of keeping one from the first call.
  static KeyValueStore store;
  return store;
}

bool open_preferences(const std::string& data_dir) {
  platform::FileLayer& files = platform::files();
  // A failure here is only logged; the open below still runs and decides the result.
  if (!files.make_folders(data_dir)) log::write("store: cannot create folder " + data_dir + ": " + files.last_error());
  return preferences().open((std::filesystem::path(data_dir) / "preferences.kv").string());
}

}  // namespace engine::store
