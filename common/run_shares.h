// Work split into shares that run side by side, for the walk and the cache's stamps.
#pragma once

#include <functional>

namespace tarvelo {

// Runs share(0) .. share(count - 1): share 0 on the calling thread, the others on
// threads of their own, and returns when every one has returned. A share whose thread
// cannot be started runs on the calling thread afterwards, so none is ever left out.
void RunShares(int count, const std::function<void(int share)>& share);

}  // namespace tarvelo
