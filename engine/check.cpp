#include "engine/check.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
void report(base::Log* log, std::string_view message, bool aborting) {
  if (log) log->error(message);
  // The log may be quiet (tests); an abort must still say why.
  if (aborting || !log) {
    std::fprintf(stderr, "engine check failed: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}
}  // namespace

void checkFailed(base::Log* log, std::string_view message) {
  report(log, message, kChecksAbort);
  if constexpr (kChecksAbort) std::abort();
}

void fatalCheckFailed(base::Log* log, std::string_view message) {
  report(log, message, true);
  std::abort();
}

}  // namespace engine
