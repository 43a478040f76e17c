// The key-value store's file handling: escaping, per-line checksums, and the durable
// write-sync-rename flush.
#include "engine/store/kv_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "engine/sys/log.hpp"

namespace engine::store {
namespace {

constexpr std::string_view kHeader = "escape-kv 1";

// CRC-32 (IEEE 802.3, reflected, as zlib computes it).
constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

std::uint32_t crc32(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

constexpr char kHex[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex32(std::uint32_t v) {
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
  return s;
}

void escape_into(std::string& out, std::string_view s) {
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
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else if (i + 3 < s.size() && s[i + 1] == 'x' && hex_value(s[i + 2]) >= 0 &&
               hex_value(s[i + 3]) >= 0) {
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
  if (line.size() < 10 || line[8] != '\t') return std::nullopt;
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    int v = hex_value(line[i]);
    if (v < 0) return std::nullopt;
    stored = (stored << 4) | static_cast<std::uint32_t>(v);
  }
  std::string_view body = line.substr(9);
  if (crc32(body) != stored) return std::nullopt;
  std::size_t tab = body.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  auto key = unescape(body.substr(0, tab));
  auto value = unescape(body.substr(tab + 1));
  if (!key || !value) return std::nullopt;
  return Entry{std::move(*key), std::move(*value)};
}

std::string errno_text() { return std::strerror(errno); }

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool fsync_retry(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool KeyValueStore::open(const std::string& path) {
  path_ = path;
  entries_.clear();

  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (ec) {
      log::write("store: cannot look for " + path + ": " + ec.message());
      return false;
    }
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  if (in) buf << in.rdbuf();
  if (!in || in.bad()) {
    log::write("store: cannot read " + path + "; starting empty");
    return false;
  }
  const std::string content = buf.str();

  std::string_view rest = content;
  auto next_line = [&rest]() {
    std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    return line;
  };
  if (next_line() != kHeader) {
    log::write("store: " + path + " is not a store file; its contents are skipped");
    return false;
  }
  int line_no = 1;
  while (!rest.empty()) {
    std::string_view line = next_line();
    ++line_no;
    if (auto entry = parse_line(line)) {
      entries_[std::move(entry->key)] = std::move(entry->value);
    } else {
      log::write("store: " + path + ": line " + std::to_string(line_no) + " is damaged; skipped");
    }
  }
  return true;
}

void KeyValueStore::close() {
  path_.clear();
  entries_.clear();
}

std::optional<std::string> KeyValueStore::get(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void KeyValueStore::set(const std::string& key, const std::string& value) { entries_[key] = value; }

bool KeyValueStore::flush() {
  if (path_.empty()) return false;

  std::string content(kHeader);
  content += '\n';
  std::string body;
  for (const auto& [key, value] : entries_) {
    body.clear();
    escape_into(body, key);
    body += '\t';
    escape_into(body, value);
    content += hex32(crc32(body));
    content += '\t';
    content += body;
    content += '\n';
  }

  const std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::write("store: cannot create " + tmp + ": " + errno_text());
    return false;
  }
  if (!write_all(fd, content) || !fsync_retry(fd)) {
    log::write("store: cannot write " + tmp + ": " + errno_text());
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    log::write("store: cannot close " + tmp + ": " + errno_text());
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    log::write("store: cannot replace " + path_ + ": " + errno_text());
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is only durable once the folder's entry is on disk.
  std::string dir = std::filesystem::path(path_).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    log::write("store: cannot open folder " + dir + ": " + errno_text());
    return false;
  }
  bool synced = fsync_retry(dfd);
  if (!synced) log::write("store: cannot sync folder " + dir + ": " + errno_text());
  ::close(dfd);
  return synced;
}

KeyValueStore& preferences() {
  static KeyValueStore store;
  return store;
}

bool open_preferences(const std::string& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    log::write("store: cannot create folder " + data_dir + ": " + ec.message());
  }
  return preferences().open((std::filesystem::path(data_dir) / "preferences.kv").string());
}

}  // namespace engine::store
