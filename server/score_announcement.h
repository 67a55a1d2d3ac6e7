#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

// What servers sharing a PostgreSQL store tell each other after writing scores, as NOTIFY
// payloads: {"from": INSTANCE, "schema": SCHEMA, "collection": C, "scores": [[ID, SCORE], ...]}, as
// many payloads as keep each under PostgreSQL's limit. The receivers keep their top tens and places
// current from them without reading the store. A channel belongs to the whole database, so the
// schema names which store's tables the scores are in.

// Who announces: one open store, on its schema.
struct AnnouncementOrigin {
  std::string instance;
  std::string schema;
};

std::vector<std::string> announcementsOf(const AnnouncementOrigin& origin, const std::string& collection,
                                         const std::vector<ScoreChange>& scores);

// The change a payload announces to the store `listener`; nothing when it is the listener's own or
// about another schema's tables. A payload of the older form "INSTANCE COLLECTION", or one whose
// scores do not read, names no scores.
std::optional<CollectionChange> announcedChange(const std::string& payload,
                                                const AnnouncementOrigin& listener);

}  // namespace server
