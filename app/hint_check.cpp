/*
 * Records for each solver state the step the Hints panel names there and compares it with the
 * steps that can be made. States enter through looked_at(), a parent before its children, because
 * a child's seen items start as a copy of its parent's. made() and first_on_cheapest() supply the
 * facts to compare with, and report() joins them by lasting key and by node, so it is called once
 * those have been gathered.
 */
#include "app/hint_check.hpp"

#include <cstdio>

namespace app {

void HintCheck::looked_at(int node, int parent, std::uint64_t lasting, const game::pu_EscVars& record) {
  const std::size_t n = static_cast<std::size_t>(node);
  if (seen_.size() <= n) {
    seen_.resize(n + 1, game::StepHints::never_seen());
    hint_.resize(n + 1, -1);
    lasting_.resize(n + 1, 0);
  }
  // A start state (parent -1) keeps the never_seen() value the resize gave it.
  if (parent >= 0 && static_cast<std::size_t>(parent) < seen_.size())
    seen_[n] = seen_[static_cast<std::size_t>(parent)];
  game::StepHints::observe(record, seen_[n]);
  // The panel reads the lasting part and the items seen only: one answer for each pair.
  auto [it, fresh] = answers_.try_emplace({lasting, seen_[n]}, std::int16_t{0});
  if (fresh) it->second = static_cast<std::int16_t>(hints_.needed(record, seen_[n]));
  hint_[n] = it->second;
  lasting_[n] = lasting;
}

void HintCheck::made(std::uint64_t lasting, const std::string& step) {
  if (!step.empty()) made_[lasting].insert(step);
}

void HintCheck::first_on_cheapest(int node, const std::string& step) {
  const std::size_t n = static_cast<std::size_t>(node);
  if (cheapest_.size() <= n) cheapest_.resize(n + 1);
  cheapest_[n].insert(step);
}

std::string HintCheck::hint_name(std::size_t index) const {
  // The index just past the last step means that none is left: with 5 steps, index 5 gives
  // "clear".
  return index < hints_.steps.size() ? hints_.steps[index].step : "clear";
}

std::vector<int> HintCheck::report() const {
  std::vector<int> bad;
  std::set<std::uint64_t> lasting, lasting_bad, lasting_first;
  std::size_t looked = 0, with_way = 0, first = 0;
  for (std::size_t n = 0; n < hint_.size(); ++n) {
    if (hint_[n] < 0) continue;
    ++looked;
    lasting.insert(lasting_[n]);
    const std::string name = hint_name(static_cast<std::size_t>(hint_[n]));
    auto m = made_.find(lasting_[n]);
    // A key missing from made_ counts as bad too. The insert succeeds once per key, so if nodes 3
    // and 7 share a bad key, only 3 is returned.
    if ((m == made_.end() || !m->second.count(name)) && lasting_bad.insert(lasting_[n]).second)
      bad.push_back(static_cast<int>(n));
    if (n < cheapest_.size() && !cheapest_[n].empty()) {
      ++with_way;
      if (cheapest_[n].count(name)) {
        ++first;
        lasting_first.insert(lasting_[n]);
      }
    }
  }
  std::printf("hints: in %zu of %zu lasting states the Hints panel names a step that can be made next\n",
              lasting.size() - lasting_bad.size(), lasting.size());
  std::printf("hints: its step begins a cheapest way to the clear in %zu of %zu states (%zu lasting)\n", first,
              with_way, lasting_first.size());
  return bad;
}

std::string HintCheck::why(int node) const {
  const std::size_t n = static_cast<std::size_t>(node);
  // The node is used as an index unchecked, so it must have been looked at, as those from report()
  // have.
  std::string out = "the panel names \"" + hint_name(static_cast<std::size_t>(hint_[n])) + "\"; can be made next:";
  auto m = made_.find(lasting_[n]);
  if (m != made_.end())
    for (const std::string& s : m->second) out += " \"" + s + "\"";
  return out;
}

}  // namespace app
