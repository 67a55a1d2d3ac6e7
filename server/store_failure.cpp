#include "server/store_failure.h"

#include <fmt/format.h>

#include <cstdio>

namespace server {

std::string storeFailure(std::string_view cause) {
  fmt::print(stderr, "hubcloud: store failure: {}\n", cause);
  return std::string(kStoreFailure);
}

}  // namespace server
