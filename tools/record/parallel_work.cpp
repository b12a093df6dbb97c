// A shared counter hands out the pieces, so uneven pieces balance themselves.
#include "tools/record/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace relief::tool {

// Each worker, the calling thread among them, claims the next index from the shared counter until
// it reaches the count, so no index runs twice.
void work_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = std::current_exception();
        // Later claims get at least this value, so each worker stops after its current piece.
        next = count;
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(worker);
  worker();
  // Joins the helpers, so that failure can be read without the lock.
  helpers.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace relief::tool
