#pragma once

#include "platform/cloud/document_store.h"
#include "platform/remote/remote_connection.h"

namespace platform {

// The document store kept by the competition server. Writes carry the session of the account
// signed in when they are made; the server applies the store's rules to them.
class RemoteDocumentStore final : public DocumentStore {
 public:
  RemoteDocumentStore(RemoteConnection& connection, base::Log& log);

  void set(std::string collection, std::string id, Fields fields, WriteCallback done) override;
  void query(Query query, QueryCallback done) override;
  void rank(std::string collection, std::int32_t score, RankCallback done) override;
  void submitRun(std::string collection, std::string id, std::string replay, RunCallback done) override;
  void fetchRun(std::string collection, std::string id, ReplayCallback done) override;

 private:
  void noteRefusedSession(const RemoteAnswer& answer);
  RunResult runResultOf(const HttpOutcome& outcome, std::string id);

  RemoteConnection& connection_;
  base::Log& log_;
};

}  // namespace platform
