/*
 * Turns a stage record into a fixed-width key and turns the difference between two records into a
 * short text step, which can later be tested against a record. Nothing is kept between calls: the
 * functions share only the record's sign conventions and the step wording. The words and number
 * order written when a step is named are the ones read back when it is tested, so both sides must
 * change together.
 */
#include "game/stage/hint_steps.hpp"

#include <cstdio>

namespace game::hints {
namespace {

// FNV-1a: stable across builds and machines, so a table written at build time matches the game.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  }
  // Feeds the low byte first by shifting, so the digest does not depend on the machine's byte
  // order.
  void add32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) add(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
};

std::string name(const char* what, int a, const char* second = nullptr, int b = 0) {
  char buf[48];
  if (second)
    std::snprintf(buf, sizeof buf, "%s %d %s %d", what, a, second, b);
  else
    std::snprintf(buf, sizeof buf, "%s %d", what, a);
  return buf;
}

}  // namespace

// The order of the fields is part of the key: reordering these loops changes every key and orphans
// tables built earlier.
std::string progress_key(const pu_EscVars& stage) {
  Digest d;
  for (const actsVars& a : stage.actsvs) {
    d.add(static_cast<std::uint8_t>(a.sts));
    d.add32(a.click_bit_sts);
  }
  for (const itemsVars& it : stage.itemsvs) d.add(static_cast<std::uint8_t>(it.sts));
  // Only solved or unsolved counts, so other changes to an input's value leave the key alone.
  for (const inputsVars& in : stage.inputsvs) d.add(static_cast<std::uint8_t>(in.sts < 0 ? 1 : 0));
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(d.h));
  return buf;
}

// Both records need equally long lists, since the sizes of the later one bound the indexing of
// both. One tap can change several things and only the first match is named: if action 4 moves to
// state 1 while item 2 is used up, the result is "act 4 state 1", not "use 2".
std::string step_between(const pu_EscVars& before, const pu_EscVars& after, std::int8_t tapped_act) {
  for (std::size_t k = 0; k < after.inputsvs.size(); ++k)
    if (before.inputsvs[k].sts >= 0 && after.inputsvs[k].sts < 0) return name("code", int(k));
  auto added_bit = [&](std::size_t a) {
    // Keeps only newly set bits: 5 before and 13 after leaves 8, so area 3 is returned.
    const std::int32_t added = after.actsvs[a].click_bit_sts & ~before.actsvs[a].click_bit_sts;
    for (int c = 0; c < 31; ++c)
      if (added & (std::int32_t{1} << c)) return c;
    return -1;
  };
  const bool tapped = tapped_act >= 0 && static_cast<std::size_t>(tapped_act) < after.actsvs.size();
  // The 0 is only a filler; each use of t is guarded by tapped.
  const std::size_t t = tapped ? static_cast<std::size_t>(tapped_act) : 0;
  // An item taken from an action marks the action's click area used up for good.
  if (tapped && added_bit(t) >= 0) return name("act", tapped_act, "click", added_bit(t));
  for (std::size_t n = 0; n < after.itemsvs.size(); ++n)
    if (before.itemsvs[n].sts < 0 && after.itemsvs[n].sts >= 0) return name("take", int(n));
  for (std::size_t n = 0; n < after.itemsvs.size(); ++n) {
    const std::int8_t was = before.itemsvs[n].sts, now = after.itemsvs[n].sts;
    if (was >= 0 && now >= 0 && was != now) return name("item", int(n), "state", now);
  }
  if (tapped && before.actsvs[t].sts != after.actsvs[t].sts)
    return name("act", tapped_act, "state", after.actsvs[t].sts);
  for (std::size_t a = 0; a < after.actsvs.size(); ++a)
    if (before.actsvs[a].sts != after.actsvs[a].sts) return name("act", int(a), "state", after.actsvs[a].sts);
  for (std::size_t a = 0; a < after.actsvs.size(); ++a)
    if (added_bit(a) >= 0) return name("act", int(a), "click", added_bit(a));
  for (std::size_t n = 0; n < after.itemsvs.size(); ++n)
    if (before.itemsvs[n].sts >= 0 && after.itemsvs[n].sts < 0) return name("use", int(n));
  return "";
}

bool step_done(const std::string& step, const pu_EscVars& st) {
  char what[8] = {0}, second[8] = {0};
  int a = 0, b = 0;
  // The widths leave room for the terminator in the 8-byte buffers. The count tells two-part steps
  // from four-part ones, and text that fits no form ends as not done.
  const int got = std::sscanf(step.c_str(), "%7s %d %7s %d", what, &a, second, &b);
  const std::string w = what, s2 = second;
  auto in = [](int v, std::size_t n) { return v >= 0 && static_cast<std::size_t>(v) < n; };
  if (w == "code" && got >= 2 && in(a, st.inputsvs.size())) return st.inputsvs[std::size_t(a)].sts < 0;
  if (w == "take" && got >= 2 && in(a, st.itemsvs.size())) return st.itemsvs[std::size_t(a)].sts >= 0;
  if (w == "use" && got >= 2 && in(a, st.itemsvs.size())) return st.itemsvs[std::size_t(a)].sts < 0;
  if (w == "item" && got == 4 && in(a, st.itemsvs.size())) return st.itemsvs[std::size_t(a)].sts >= b;
  if (w == "act" && got == 4 && in(a, st.actsvs.size())) {
    const actsVars& act = st.actsvs[std::size_t(a)];
    if (s2 == "click") return b >= 0 && b < 31 && (act.click_bit_sts & (std::int32_t{1} << b)) != 0;
    // States move on and never come back; a gone action (negative) has passed every state.
    if (s2 == "state") return b < 0 ? act.sts == b : (act.sts >= b || act.sts < 0);
  }
  return false;
}

}  // namespace game::hints
