// The contact message of the common object: the step of the frame update that starts a send and
// reports its outcome in the title's About form, the request routine, and the text encoding of
// the typed fields. Neither the mail address nor the message is ever written to the log.
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/net/http.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/panels.hpp"

namespace game {

namespace {

// Numbers the sends. A request outlives a wait that ran out (its own time limit is longer), and
// its late reply must not decide the outcome of a later send.
unsigned g_send_serial = 0;

void set_status(const ContactForm& form, const char* text) {
  if (form.status) form.status->text = text;
}

std::string field_text(const engine::InputField* field) { return field ? field->text() : std::string(); }

}  // namespace

std::optional<pu_webreqjson_t00> read_contact_reply(std::string_view body) {
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  pu_webreqjson_t00 record;
  const auto sts = reply.find("sts");
  if (sts != reply.end()) {
    // Only an integer can say "accepted"; one beyond int must not wrap round to 0.
    const bool fits =
        sts->is_number_integer() &&
        (sts->is_number_unsigned() ? sts->get<std::uint64_t>() <= std::uint64_t(INT_MAX)
                                   : sts->get<std::int64_t>() >= INT_MIN && sts->get<std::int64_t>() <= INT_MAX);
    if (!fits) return std::nullopt;
    record.sts = static_cast<int>(sts->get<std::int64_t>());
  }
  return record;
}

void ComObj::lo_contact_step() {
  if (pu_waitTimeCount_inst13 <= 0) return;
  // The form lives in the title scene; without it the wait still runs its course.
  const ContactForm form = contact_form ? contact_form() : ContactForm{};

  if (pu_waitTimeCount_inst13 == pu_waitTimeCount_org) {
    set_status(form, "");
    if (engine::net::reachable()) {
      pu_webreqjson_inst13.sts = -1;
      ++g_send_serial;
      start_routine(lo_urlreq13_post(pu_aboutusSetURL1, pu_GameID, field_text(form.mail), field_text(form.message)));
      set_panel_shown(form.waiting_panel, true);
    } else {
      pu_webreqjson_inst13.sts = -999;
      pu_waitTimeCount_inst13 = 0;
      set_status(form, "No Internet Connection");
      return;
    }
  }

  // Counted in displayed frames of the fixed step, not in game time: the About panel has stopped
  // game time while the player waits.
  pu_waitTimeCount_inst13 -= engine::time::fixed_delta();

  if (pu_webreqjson_inst13.sts == 0) {
    set_status(form, "Sent a Message");
    if (form.message) form.message->set_text("");
    pu_waitTimeCount_inst13 = 0;
    set_panel_shown(form.waiting_panel, false);
  } else if (pu_waitTimeCount_inst13 <= 0) {
    pu_waitTimeCount_inst13 = 0;
    set_status(form, "Time Over!!");
    set_panel_shown(form.waiting_panel, false);
  }
}

engine::Routine ComObj::lo_urlreq13_post(std::string my_url, std::string my_gameid, std::string my_mladr,
                                         std::string my_msg) {
  const unsigned serial = g_send_serial;
  std::vector<engine::net::FormField> form = {
      {"gameid", my_gameid},
      {"uniid", pu_myuniid},
      {"dev", engine::sys::device_name()},
      {"os", engine::sys::os_text()},
      {"apriver", engine::sys::product_name() + " Ver:" + engine::sys::version_text()},
      {"mladr", lo_encodingForCGI(my_mladr)},
      {"msg", lo_encodingForCGI(my_msg)},
  };
  std::shared_ptr<engine::net::HttpRequest> req = engine::net::post_form(my_url, form);
  form.clear();
  // The awaiter is a named local on purpose: GCC 12 destroys a lambda temporary inside a co_await
  // expression twice, which here would drop the request while it runs.
  auto exchange_over = engine::wait_until([req] { return req->done(); });
  co_await exchange_over;

  if (serial == g_send_serial) {
    if (req->network_error() || req->status() >= 400) {
      pu_webreqjson_inst13.sts = -9;
    } else {
      // A body that is not a JSON object leaves the record as it is (sts -1): the wait runs out.
      if (auto record = read_contact_reply(req->body())) pu_webreqjson_inst13 = *record;
    }
  }
  req.reset();
}

std::string ComObj::lo_encodingForCGI(const std::string& text) {
  // In this order; no replacement brings in a character that a later one would touch.
  static const std::pair<char, const char*> kReplacements[] = {
      {'\n', "<br>"}, {'"', "%22"}, {'\'', "%27"}, {',', "%2C"}, {'\\', "%5C"}, {'`', "%60"},
  };
  std::string out = text;
  for (const auto& [from, to] : kReplacements) {
    std::string next;
    next.reserve(out.size());
    for (char c : out) {
      if (c == from)
        next += to;
      else
        next += c;
    }
    out.swap(next);
  }
  return out;
}

}  // namespace game
