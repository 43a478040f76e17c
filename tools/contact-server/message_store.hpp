// The contact server's database: one table of received messages in an SQLite file.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "form.hpp"

struct sqlite3;

namespace contact {

struct StoredMessage {
  long long id = 0;
  std::string received_at;  // UTC, ISO 8601 with milliseconds
  Message message;
};

class MessageStore {
 public:
  // Opens (and for writing, creates) the database; error() says why when ok() is false.
  MessageStore(const std::string& path, bool read_only);
  ~MessageStore();
  MessageStore(const MessageStore&) = delete;
  MessageStore& operator=(const MessageStore&) = delete;

  bool ok() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }

  // Stores the message with the current time; returns its id, or 0 when the database refused it.
  // Safe to call from the server's worker threads.
  long long add(const Message& message);
  // Calls back for every stored message in the order received; false when the read failed.
  bool for_each(const std::function<void(const StoredMessage&)>& visit);

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
  std::mutex mutex_;
};

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string utc_now_text();

}  // namespace contact
