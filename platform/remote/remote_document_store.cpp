#include "platform/remote/remote_document_store.h"

#include <fmt/format.h>

namespace platform {

RemoteDocumentStore::RemoteDocumentStore(RemoteConnection& connection, base::Log& log)
    : connection_(connection), log_(log) {}

void RemoteDocumentStore::noteRefusedSession(const RemoteAnswer& answer) {
  if (!answer.unauthorised || !connection_.account()) return;
  log_.warning("the cloud server no longer accepts this device's session; signed out");
  connection_.signedOut();
}

void RemoteDocumentStore::set(std::string collection, std::string id, Fields fields, WriteCallback done) {
  const auto path =
      fmt::format("/v1/documents/{}/{}", wire::encodePathSegment(collection), wire::encodePathSegment(id));
  connection_.submit("PUT", path, wire::Json{{"fields", wire::toJson(fields)}},
                     [this, id = std::move(id), done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       WriteResult result{id, std::nullopt};
                       if (!answer.ok()) result.error = answer.error;
                       if (done) done(result);
                     });
}

void RemoteDocumentStore::query(Query query, QueryCallback done) {
  connection_.submit("POST", "/v1/queries", wire::toJson(query),
                     [this, done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       QueryResult result;
                       if (!answer.ok()) {
                         result.error = answer.error;
                       } else if (const auto documents = answer.body->find("documents");
                                  documents == answer.body->end() || !documents->is_array()) {
                         result.error = "the cloud server's answer has no documents";
                       } else {
                         std::string why;
                         for (const auto& entry : *documents) {
                           auto document = wire::readDocument(entry, why);
                           if (!document) {
                             result = {{}, fmt::format("the cloud server sent a damaged document: {}", why)};
                             break;
                           }
                           result.documents.push_back(std::move(*document));
                         }
                       }
                       if (done) done(result);
                     });
}

void RemoteDocumentStore::rank(std::string collection, std::int32_t score, RankCallback done) {
  connection_.submit("POST", "/v1/ranks", wire::Json{{"collection", collection}, {"score", score}},
                     [this, done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       RankResult result;
                       if (!answer.ok()) {
                         result.error = answer.error;
                       } else if (const auto place = answer.body->find("place");
                                  place == answer.body->end() || !place->is_number_unsigned() ||
                                  place->get<std::size_t>() == 0) {
                         result.error = "the cloud server's answer has no place";
                       } else {
                         result.place = place->get<std::size_t>();
                       }
                       if (done) done(result);
                     });
}

}  // namespace platform
