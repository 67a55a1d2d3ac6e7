/*
 * Hands the cause of a store failure to the installed log function, or to stderr when there is
 * none, and returns the fixed client text.
 */
#include "server/store_failure.h"

#include <fmt/format.h>

#include <cstdio>

#include "server/store.h"

namespace server {

void Store::logFailuresTo(std::function<void(std::string_view cause)> log) {
  std::lock_guard lock(failureLogMutex_);
  failureLog_ = std::move(log);
}

std::string Store::reportFailure(std::string_view cause) const {
  {
    std::lock_guard lock(failureLogMutex_);
    if (failureLog_) {
      // Called with the lock held, so the function must not call back into either method.
      failureLog_(cause);
      return std::string(kStoreFailure);
    }
  }
  fmt::print(stderr, "hubcloud: store failure: {}\n", cause);
  return std::string(kStoreFailure);
}

}  // namespace server
