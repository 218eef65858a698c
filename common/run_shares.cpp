/*
 * Starts the threads before doing any work itself, so the caller's own shares overlap with theirs,
 * and joins last.
 */
#include "common/run_shares.h"

#include <system_error>
#include <thread>
#include <vector>

namespace tarvelo {

void RunShares(int count, const std::function<void(int share)>& share) {
  std::vector<std::thread> threads;
  std::vector<int> left;
  for (int k = 1; k < count; ++k) {
    try {
      threads.emplace_back(share, k);
    } catch (const std::system_error&) {
      left.push_back(k);
    }
  }
  // A count of zero or less runs nothing.
  if (count > 0) share(0);
  for (int k : left) share(k);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tarvelo
