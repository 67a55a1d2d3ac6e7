#pragma once

#include <string>
#include <string_view>

namespace server {

// A store's own failure (a full disk, a database that stopped answering, a damaged document) is
// the server's fault, not the client's. The store logs its cause and reports it with this text
// instead, which is all a client is told (with status 503): a cause may name the database's
// address, a file or SQL, which are no client's business.
inline constexpr std::string_view kStoreFailure =
    "the competition store cannot answer now; try again shortly";

inline bool isStoreFailure(std::string_view error) {
  return error == kStoreFailure;
}

}  // namespace server
