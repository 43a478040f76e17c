// contact-server: the reference service behind the game's contact form. It takes the form at
// /webreq/gamemsg_ins01.cgi, stores each accepted message in an SQLite file and answers {"sts":0};
// a refused form gets {"sts":N} with a non-zero N and a 4xx status. Also lists what it stored.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "form.hpp"
#include "message_store.hpp"

namespace {

constexpr const char* kUsage = R"(usage:
  contact-server [--host ADDRESS] [--port N] --db FILE [--refuse | --reply-raw TEXT]
  contact-server --db FILE --list

Serves POST /webreq/gamemsg_ins01.cgi with the form fields gameid, uniid, dev, os, apriver,
mladr and msg (gameid, mladr and msg must not be empty; each field at most 4096 bytes, msg at
most 16384). An accepted message is stored in FILE and answered with {"sts":0}; a refused one
with a 4xx status and {"sts":N}:
  1  malformed form (not form-encoded, broken %-escape, a field given twice)
  2  gameid, mladr or msg missing or empty
  3  a field or the whole request too long
  4  a field that is not UTF-8 text
  5  refused because of --refuse
  8  no such service (other paths and methods)
  9  the message could not be stored (status 500)

options:
  --host ADDRESS   address to listen on (default 127.0.0.1)
  --port N         port to listen on (default 8080); 0 picks a free one. The first line on
                   stdout is always "listening on ADDRESS:PORT".
  --db FILE        the SQLite database of received messages (created when missing)
  --list           print the stored messages as JSON lines, oldest first, and exit

test switches:
  --refuse         refuse every message with status 403 and {"sts":5}; nothing is stored
  --reply-raw TEXT answer every POST, to any path, with status 200 and the body TEXT as
                   text/plain; nothing is stored. Lets a client see a reply that is not JSON.
  --help           this text
)";

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string db;
  bool list = false;
  bool refuse = false;
  std::optional<std::string> reply_raw;
};

int usage_error(const std::string& what) {
  std::cerr << "contact-server: " << what << " (see --help)\n";
  return 2;
}

std::string reply_json(contact::Sts sts) {
  return nlohmann::json{{"sts", static_cast<int>(sts)}}.dump();
}

int http_status_for(contact::Sts sts) {
  switch (sts) {
    case contact::Sts::kStored: return 200;
    case contact::Sts::kTooLong: return 413;
    case contact::Sts::kRefused: return 403;
    case contact::Sts::kNoSuchService: return 404;
    case contact::Sts::kStoreFailed: return 500;
    default: return 400;
  }
}

void answer(httplib::Response& res, contact::Sts sts) {
  res.status = http_status_for(sts);
  res.set_content(reply_json(sts), "application/json");
}

// Handlers read the body themselves: httplib's own reading caps a form body at 8 KiB, below what
// a message may take, and parses it in ways the service does not want (query parameters mixed in).
// Returns the refusal when the body could not be read whole.
std::optional<contact::Sts> read_body(const httplib::ContentReader& reader, httplib::Response& res,
                                      std::string& body) {
  bool within_cap = true;
  const bool read = reader([&](const char* data, std::size_t length) {
    if (body.size() + length > contact::kBodyMax) {
      within_cap = false;
      return false;
    }
    body.append(data, length);
    return true;
  });
  if (read) return std::nullopt;
  // httplib sets 413 itself when the announced length is over the payload cap.
  return (!within_cap || res.status == 413) ? contact::Sts::kTooLong : contact::Sts::kMalformed;
}

bool is_form_content(const httplib::Request& req) {
  const std::string type = req.get_header_value("Content-Type");
  const std::string form = "application/x-www-form-urlencoded";
  return type.compare(0, form.size(), form) == 0 &&
         (type.size() == form.size() || type[form.size()] == ';' || type[form.size()] == ' ');
}

int list_messages(const Options& options) {
  contact::MessageStore store(options.db, /*read_only=*/true);
  if (!store.ok()) {
    std::cerr << "contact-server: cannot open " << options.db << ": " << store.error() << "\n";
    return 1;
  }
  const bool read = store.for_each([](const contact::StoredMessage& row) {
    const contact::Message& m = row.message;
    nlohmann::ordered_json line = {{"id", row.id},       {"received_at", row.received_at},
                                   {"gameid", m.gameid}, {"uniid", m.uniid},
                                   {"dev", m.dev},       {"os", m.os},
                                   {"apriver", m.apriver}, {"mladr", m.mladr},
                                   {"msg", m.msg}};
    // Rows are checked to be UTF-8 when stored; a file edited by hand must still list.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  });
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

  // SIGINT and SIGTERM are taken by a thread of our own, so that the server can stop between
  // requests; every thread started after this inherits the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  server.set_payload_max_length(contact::kBodyMax);
  // A game sends one message now and then; an idle kept-alive connection would only hold a worker
  // and make a stop wait for its timeout.
  server.set_keep_alive_max_count(1);

  if (options.reply_raw) {
    const std::string body = *options.reply_raw;
    server.Post(".*", [body](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
      std::string ignored;
      read_body(reader, res, ignored);
      res.status = 200;
      res.set_content(body, "text/plain");
    });
  } else {
    server.Post(R"(/webreq/gamemsg_ins01\.cgi)", [&](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
      std::string body;
      if (const auto refusal = read_body(reader, res, body)) {
        std::cerr << "refused: body not read whole (sts " << static_cast<int>(*refusal) << ")\n";
        return answer(res, *refusal);
      }
      if (options.refuse) return answer(res, contact::Sts::kRefused);
      if (!is_form_content(req)) {
        std::cerr << "refused: not a form body (sts 1)\n";
        return answer(res, contact::Sts::kMalformed);
      }
      const contact::ParseResult parsed = contact::parse_message(body);
      if (parsed.sts != contact::Sts::kStored) {
        std::cerr << "refused: " << parsed.reason << " (sts " << static_cast<int>(parsed.sts) << ")\n";
        return answer(res, parsed.sts);
      }
      const long long id = store.add(parsed.message);
      if (id == 0) {
        std::cerr << "could not store a message (sts 9)\n";
        return answer(res, contact::Sts::kStoreFailed);
      }
      std::cerr << "stored message " << id << "\n";
      answer(res, contact::Sts::kStored);
    });
  }
  // Statuses that httplib sets by itself (413 for an oversized body, 404 for other paths) get a
  // body in the service's form too; answers of our own handlers already carry one.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const contact::Sts sts = res.status == 413   ? contact::Sts::kTooLong
                             : res.status == 400 ? contact::Sts::kMalformed
                                                 : contact::Sts::kNoSuchService;
    res.set_content(reply_json(sts), "application/json");
  });

  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(options.host);
    if (port < 0) {
      std::cerr << "contact-server: cannot listen on " << options.host << "\n";
      return 1;
    }
  } else if (!server.bind_to_port(options.host, port)) {
    std::cerr << "contact-server: cannot listen on " << options.host << ":" << port << "\n";
    return 1;
  }
  const bool v6 = options.host.find(':') != std::string::npos;
  std::cout << "listening on " << (v6 ? "[" : "") << options.host << (v6 ? "]" : "") << ":" << port
            << std::endl;

  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.stop();
  });
  const bool listened = server.listen_after_bind();
  // Wakes the stopper if the server ended for another reason.
  kill(getpid(), SIGTERM);
  stopper.join();
  return listened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
      if (!v || v->empty() || *end != '\0' || port < 0 || port > 65535) return usage_error("--port needs 0..65535");
      options.port = static_cast<int>(port);
    } else if (arg == "--db") {
      auto v = value();
      if (!v || v->empty()) return usage_error("--db needs a file");
      options.db = *v;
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
  if (options.db.empty()) return usage_error("--db is required");
  if (options.refuse && options.reply_raw) return usage_error("--refuse and --reply-raw exclude each other");
  return options.list ? list_messages(options) : serve(options);
}
