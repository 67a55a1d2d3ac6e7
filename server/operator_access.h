#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_store.h"

namespace server {

// The operator's direct access to a competition store, SQLite folder or PostgreSQL alike: no
// client rules (it is how "forceupdate" and "remainingtime" are kept), but ids and fields are
// checked and server timestamps resolved as for a client. What `hubcloud`'s commands write through.
class OperatorAccess {
 public:
  virtual ~OperatorAccess() = default;

  virtual platform::WriteResult set(const std::string& collection, const std::string& id,
                                    platform::Fields fields) = 0;
  virtual platform::QueryResult query(const platform::Query& query) = 0;
};

// `where` is a folder holding cloud.db or a "postgresql://" address (see openStore). Nothing, with
// the reason in `why`, when the store cannot be used. A damaged cloud.db that was moved aside (and
// replaced by a fresh one) is reported in `damage`. A cloud.db opened to read only is opened
// read-only: it must exist, and nothing is written to it or its folder.
std::unique_ptr<OperatorAccess> openOperatorAccess(
    const std::string& where, std::string& why, std::optional<std::string>& damage,
    platform::CloudAccess access = platform::CloudAccess::ReadWrite);

}  // namespace server
