// contact-server: the reference service behind the game's contact form. It takes the form at
// /webreq/gamemsg_ins01.cgi, stores each accepted message in an SQLite file and answers {"sts":0};
// a refused form gets {"sts":N} with a non-zero N and a 4xx status. Also lists what it stored.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "form.hpp"
#include "http_server.hpp"
#include "message_store.hpp"

namespace {

// Turns the command line into one Options value, then either lists the database or serves until
// the server's loop ends. When serving, a request passes the handler's checks in order (method and
// path, test switch, content type, form fields) before anything is stored. Outcomes are
// contact::Sts codes, from which the HTTP status and the JSON body are both derived. The store is
// opened and the signals are blocked before the server is built and bound. The exit code is 0 for
// success, 1 for a run-time failure and 2 for bad usage.
constexpr const char* kUsage = R"(usage:
  contact-server [--host ADDRESS] [--port N] --db FILE [--refuse | --reply-raw TEXT]
  contact-server --db FILE --list

Serves POST /webreq/gamemsg_ins01.cgi with the form fields gameid, uniid, dev, os, apriver,
mladr and msg (gameid, mladr and msg must not be empty; each field at most 4096 bytes, msg at
most 16384). An accepted message is stored in FILE and answered with {"sts":0}; a refused one
with a 4xx status and {"sts":N}:
  1  malformed request or form (conflicting or missing lengths, not form-encoded, broken
     %-escape, a field given twice)
  2  gameid, mladr or msg missing or empty
  3  a field or the whole request too long
  4  a field that is not UTF-8 text
  5  refused because of --refuse
  6  too many connections or posts from one address (429), or in all (503)
  8  no such service (other paths and methods)
  9  the message could not be stored (status 500)

options:
  --host ADDRESS   address to listen on (default 127.0.0.1)
  --port N         port to listen on (default 8080); 0 picks a free one. The first line on
                   stdout is always "listening on ADDRESS:PORT".
  --db FILE        the SQLite database of received messages (created when missing)
  --list           print the stored messages as JSON lines, oldest first, and exit
  --allow-origin O let pages of the origin O (e.g. http://127.0.0.1:8000, exactly as the browser
                   sends it) post from the browser: their CORS preflight is answered and every
                   answer carries Access-Control-Allow-Origin for them

limits (a slow or busy client cannot hold the service):
  --head-timeout S     seconds a client has to send its request head (default 10); its body
                       has as long again
  --per-address N      connections at once from one address (default 32)
  --max-connections N  connections at once in all (default 512)
  --posts-per-minute N posts one address may make in a minute (default 60)

test switches:
  --refuse         refuse every message with status 403 and {"sts":5}; nothing is stored
  --reply-raw TEXT answer every POST, to any path, with status 200 and the body TEXT as
                   text/plain; nothing is stored. Lets a client see a reply that is not JSON.
  --help           this text
)";

// Filled in by main and then passed on as const, so the handler can read it by reference while
// requests are served. An empty db means --db was not given.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string db;
  bool list = false;
  bool refuse = false;
  // Presence is the switch, not content: an empty TEXT still replaces the normal service.
  std::optional<std::string> reply_raw;
  std::string allow_origin;  // empty: none
  contact::Limits limits;
};

int usage_error(const std::string& what) {
  std::cerr << "contact-server: " << what << " (see --help)\n";
  return 2;
}

// The enumerator's number itself is sent, so renumbering contact::Sts changes what clients
// receive.
std::string reply_json(contact::Sts sts) { return nlohmann::json{{"sts", static_cast<int>(sts)}}.dump(); }

int http_status_for(contact::Sts sts) {
  switch (sts) {
    case contact::Sts::kStored: return 200;
    case contact::Sts::kTooLong: return 413;
    case contact::Sts::kRefused: return 403;
    case contact::Sts::kNoSuchService: return 404;
    case contact::Sts::kBusy: return 429;
    case contact::Sts::kStoreFailed: return 500;
    // Malformed, incomplete and non-UTF-8 forms all share 400; the client tells them apart by the
    // sts number in the body.
    default: return 400;
  }
}

bool is_form_content(const contact::Request& req) {
  const std::string& type = req.content_type;
  const std::string form = "application/x-www-form-urlencoded";
  // Parameters may follow the type, so "application/x-www-form-urlencoded; charset=UTF-8" passes,
  // while a longer word such as "application/x-www-form-urlencodedX" does not. The size test comes
  // first, so the character after the prefix is looked at only when there is one.
  return type.compare(0, form.size(), form) == 0 &&
         (type.size() == form.size() || type[form.size()] == ';' || type[form.size()] == ' ');
}

int list_messages(const Options& options) {
  // Read-only, so a mistyped path is reported as an error instead of creating an empty database.
  contact::MessageStore store(options.db, /*read_only=*/true);
  if (!store.ok()) {
    std::cerr << "contact-server: cannot open " << options.db << ": " << store.error() << "\n";
    return 1;
  }
  const bool read = store.for_each([](const contact::StoredMessage& row) {
    const contact::Message& m = row.message;
    // The ordered type keeps the keys in the sequence written here. Line breaks inside msg come
    // out escaped, so one row stays one output line.
    nlohmann::ordered_json line = {
        {"id", row.id}, {"received_at", row.received_at}, {"gameid", m.gameid}, {"uniid", m.uniid}, {"dev", m.dev},
        {"os", m.os},   {"apriver", m.apriver},           {"mladr", m.mladr},   {"msg", m.msg}};
    // Rows are checked to be UTF-8 when stored; a file edited by hand must still list.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  });
  // Rows printed before a read failure stay valid output; flushing puts them out ahead of the
  // error message.
  std::cout.flush();
  if (!read) {
    std::cerr << "contact-server: cannot read " << options.db << ": " << store.error() << "\n";
    return 1;
  }
  return 0;
}

int serve(const Options& options) {
  contact::MessageStore store(options.db, /*read_only=*/false);
  if (!store.ok()) {
    std::cerr << "contact-server: cannot open " << options.db << ": " << store.error() << "\n";
    return 1;
  }

  // SIGINT and SIGTERM are read by the server's loop, so that it stops between requests.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Must come before the server starts any thread, because new threads inherit this mask. A thread
  // with these signals unblocked could take one with its default action and end the process in the
  // middle of a request.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of killing the
  // whole process.
  signal(SIGPIPE, SIG_IGN);

  contact::Limits limits = options.limits;
  // The body limit comes from the form's own rules, and no command-line option changes it.
  limits.max_body = contact::kBodyMax;
  // Captures store and options by reference; both outlive the server, which is declared later and
  // so destroyed first. The response is local to each call, so concurrent requests share only the
  // store, and its add takes a lock.
  auto handler = [&](const contact::Request& req) {
    contact::Response res;
    auto answer = [&](contact::Sts sts) {
      res.status = http_status_for(sts);
      res.body = reply_json(sts);
      return res;
    };
    // Comes before the path check, so a POST to any path gets the raw text, while other methods
    // still get the "no such service" answer.
    if (options.reply_raw) {
      if (req.method != "POST") return answer(contact::Sts::kNoSuchService);
      res.content_type = "text/plain";
      res.body = *options.reply_raw;
      return res;
    }
    // Tested before --refuse, so a wrong path is answered 404 even when every message is being
    // refused.
    if (req.method != "POST" || req.target != "/webreq/gamemsg_ins01.cgi") return answer(contact::Sts::kNoSuchService);
    if (options.refuse) return answer(contact::Sts::kRefused);
    if (!is_form_content(req)) {
      std::cerr << "refused: not a form body (sts 1)\n";
      return answer(contact::Sts::kMalformed);
    }
    const contact::ParseResult parsed = contact::parse_message(req.body);
    if (parsed.sts != contact::Sts::kStored) {
      std::cerr << "refused: " << parsed.reason << " (sts " << static_cast<int>(parsed.sts) << ")\n";
      return answer(parsed.sts);
    }
    const long long id = store.add(parsed.message);
    // SQLite hands out ids from 1 in this table, which leaves 0 free to mean failure.
    if (id == 0) {
      std::cerr << "could not store a message (sts 9)\n";
      return answer(contact::Sts::kStoreFailed);
    }
    std::cerr << "stored message " << id << "\n";
    return answer(contact::Sts::kStored);
  };
  // Refusals made before a request reaches the handler get a body in the service's form too.
  auto refusal = [](int status) {
    // Works the opposite way to http_status_for: the status is already chosen and the sts is
    // derived from it. The status is passed through unchanged, so a 503 stays 503, although
    // http_status_for would turn kBusy into 429.
    const contact::Sts sts = status == 413                    ? contact::Sts::kTooLong
                             : status == 429 || status == 503 ? contact::Sts::kBusy
                             : status == 404                  ? contact::Sts::kNoSuchService
                                                              : contact::Sts::kMalformed;
    return contact::Response{status, "application/json", reply_json(sts)};
  };
  contact::HttpServer server(limits, handler, refusal);
  server.allow_origin(options.allow_origin);
  std::string error;
  // Returns the port really bound, which differs from the requested one when that was 0.
  const int port = server.bind(options.host, options.port, &error);
  if (port < 0) {
    std::cerr << "contact-server: cannot listen on " << options.host << ":" << options.port << ": " << error << "\n";
    return 1;
  }
  const bool v6 = options.host.find(':') != std::string::npos;
  // An IPv6 address holds colons itself, so it is bracketed to keep the port apart: ::1 prints as
  // [::1]:8080. std::endl flushes, so a program waiting on a pipe sees the line before run()
  // blocks.
  std::cout << "listening on " << (v6 ? "[" : "") << options.host << (v6 ? "]" : "") << ":" << port << std::endl;
  const bool listened = server.run();
  return listened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances the loop's own index, so the value is not parsed as an option next. Whatever
    // follows is taken, even text that starts with dashes.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--host") {
      auto v = value();
      if (!v || v->empty()) return usage_error("--host needs an address");
      options.host = *v;
    } else if (arg == "--port") {
      auto v = value();
      char* end = nullptr;
      const long port = v ? std::strtol(v->c_str(), &end, 10) : -1;
      // The checks for a missing value come first because end is still null then. Text left after
      // the digits, as in "80x", is rejected, and a number too big for long is clamped by strtol
      // and fails the range test.
      if (!v || v->empty() || *end != '\0' || port < 0 || port > 65535) return usage_error("--port needs 0..65535");
      options.port = static_cast<int>(port);
    } else if (arg == "--db") {
      auto v = value();
      if (!v || v->empty()) return usage_error("--db needs a file");
      options.db = *v;
    } else if (arg == "--head-timeout" || arg == "--per-address" || arg == "--max-connections" ||
               arg == "--posts-per-minute") {
      auto v = value();
      char* end = nullptr;
      const long n = v ? std::strtol(v->c_str(), &end, 10) : -1;
      if (!v || v->empty() || *end != '\0' || n < 1 || n > 1000000) return usage_error(arg + " needs a number from 1");
      if (arg == "--head-timeout") {
        // One option sets both timeouts, so head and body are each given n seconds.
        options.limits.head_timeout = options.limits.body_timeout = std::chrono::seconds(n);
      } else if (arg == "--per-address") {
        options.limits.max_per_address = static_cast<int>(n);
      } else if (arg == "--max-connections") {
        options.limits.max_connections = static_cast<int>(n);
      } else {
        options.limits.posts_per_minute = static_cast<int>(n);
      }
    } else if (arg == "--allow-origin") {
      auto v = value();
      // One exact origin: a scheme, a host and maybe a port; never "*" or a list.
      if (!v || !(v->rfind("http://", 0) == 0 || v->rfind("https://", 0) == 0) ||
          v->find_first_of(" ,*/", v->find("://") + 3) != std::string::npos)
        return usage_error("--allow-origin needs one origin, such as http://127.0.0.1:8000");
      options.allow_origin = *v;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--refuse") {
      options.refuse = true;
    } else if (arg == "--reply-raw") {
      auto v = value();
      if (!v) return usage_error("--reply-raw needs a text");
      options.reply_raw = *v;
    } else {
      return usage_error("unknown argument " + arg);
    }
  }
  // Checked after the loop, so options may come in any order.
  if (options.db.empty()) return usage_error("--db is required");
  if (options.refuse && options.reply_raw) return usage_error("--refuse and --reply-raw exclude each other");
  // --list wins over the serving options, which are then accepted but have no effect.
  return options.list ? list_messages(options) : serve(options);
}
