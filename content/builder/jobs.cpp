// Runs the content jobs on a few threads; see jobs.hpp.
#include "content/builder/jobs.hpp"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace content {

bool Jobs::run() {
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  std::mutex print;
  // The thread count may be reported as 0 when unknown; the lower bound still gives one worker.
  unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t)
    threads.emplace_back([&] {
      // The atomic counter hands each index to one thread, so no job runs twice and a slow one
      // holds up only its own worker.
      for (size_t i = next++; i < list.size(); i = next++) {
        try {
          list[i]();
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(print);
          std::fprintf(stderr, "builder: %s\n", e.what());
          ok = false;
        }
      }
    });
  for (auto& t : threads) t.join();
  return ok;
}

}  // namespace content
