// The contact server's database: one table of received messages in an SQLite file. Every value
// goes in through bound parameters of prepared statements.
#include "message_store.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace contact {
namespace {

// Keeps one SQLite connection per store and passes messages in and out through prepared
// statements. The constructor opens the file and, for writing, makes sure the table exists; add
// and for_each then take turns on the connection under one mutex. A failed open leaves db_ null,
// which both methods check first.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS messages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " received_at TEXT NOT NULL,"
    " gameid TEXT NOT NULL, uniid TEXT NOT NULL, dev TEXT NOT NULL, os TEXT NOT NULL,"
    " apriver TEXT NOT NULL, mladr TEXT NOT NULL, msg TEXT NOT NULL)";

// The numbered parameters follow the order of the values array in add; change both together.
constexpr const char* kInsert =
    "INSERT INTO messages (received_at, gameid, uniid, dev, os, apriver, mladr, msg)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

// The column order is a contract with for_each, which reads by position.
constexpr const char* kSelect =
    "SELECT id, received_at, gameid, uniid, dev, os, apriver, mladr, msg FROM messages ORDER BY id";

// Finalizes a statement on every way out.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string column_text(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // Length after the text call, which may have converted the value.
  const int bytes = sqlite3_column_bytes(stmt, column);
  // Using the byte count keeps text with embedded NULs whole; an SQL NULL becomes an empty string.
  return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

}  // namespace

std::string utc_now_text() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Only the part below a second: 1700000000123 ms gives 123.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[80];  // room for any int the format could see
  // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return buffer;
}

MessageStore::MessageStore(const std::string& path, bool read_only) {
  const int flags = read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // SQLite may return a handle even when opening fails. Its message is copied before the close
    // that invalidates it.
    error_ = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return;
  }
  // A --list run may read while the server writes; wait for the lock rather than fail at once.
  sqlite3_busy_timeout(db, 5000);
  if (!read_only) {
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
      error_ = message ? message : sqlite3_errmsg(db);
      sqlite3_free(message);
      sqlite3_close(db);
      return;
    }
  }
  // Set only after every step succeeded, so ok() is false on each early return.
  db_ = db;
}

MessageStore::~MessageStore() { sqlite3_close(db_); }

long long MessageStore::add(const Message& m) {
  // Held until the id is read, since the last rowid belongs to the connection and another insert
  // would replace it.
  std::lock_guard lock(mutex_);
  if (!db_) return 0;
  Statement s;
  if (sqlite3_prepare_v2(db_, kInsert, -1, &s.stmt, nullptr) != SQLITE_OK) return 0;
  const std::string received_at = utc_now_text();
  const std::string* values[] = {&received_at, &m.gameid, &m.uniid, &m.dev, &m.os, &m.apriver, &m.mladr, &m.msg};
  // SQLite numbers parameters from 1, but result columns from 0.
  int index = 1;
  for (const std::string* v : values) {
    if (sqlite3_bind_text(s.stmt, index++, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT) != SQLITE_OK)
      return 0;
  }
  if (sqlite3_step(s.stmt) != SQLITE_DONE) return 0;
  return sqlite3_last_insert_rowid(db_);
}

// The callback runs with the mutex held, so it must not call back into the same store.
bool MessageStore::for_each(const std::function<void(const StoredMessage&)>& visit) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  Statement s;
  if (sqlite3_prepare_v2(db_, kSelect, -1, &s.stmt, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    StoredMessage row;
    row.id = sqlite3_column_int64(s.stmt, 0);
    row.received_at = column_text(s.stmt, 1);
    std::string* fields[] = {&row.message.gameid,  &row.message.uniid, &row.message.dev, &row.message.os,
                             &row.message.apriver, &row.message.mladr, &row.message.msg};
    int column = 2;
    for (std::string* f : fields) *f = column_text(s.stmt, column++);
    visit(row);
  }
  // The loop also ends on errors, so rows may already have been visited when this returns false.
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

}  // namespace contact
