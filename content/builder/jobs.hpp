// A list of independent picture and sound jobs, run on all cores: the content build is mostly
// PNG encoding, which is single-threaded per picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace content {

struct Jobs {
  std::vector<std::function<void()>> list;
  void add(std::function<void()> f) { list.push_back(std::move(f)); }
  // Runs every job; returns false if any threw (the message is printed).
  bool run();
};

}  // namespace content
