#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

// What servers sharing a PostgreSQL store tell each other after writing scores, as NOTIFY
// payloads: {"from": INSTANCE, "collection": C, "scores": [[ID, SCORE], ...]}, as many payloads as
// keep each under PostgreSQL's limit. The receivers keep their top tens and places current from
// them without reading the store.

std::vector<std::string> announcementsOf(const std::string& instance, const std::string& collection,
                                         const std::vector<ScoreChange>& scores);

// The change a payload announces; nothing when it is this instance's own. A payload of the older
// form "INSTANCE COLLECTION", or one that does not read, names no scores.
std::optional<CollectionChange> announcedChange(const std::string& payload, const std::string& instance);

}  // namespace server
