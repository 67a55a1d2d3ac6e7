/*
 * Writes and reads the messages by which servers on one database tell each other of new scores.
 * announcementsOf() packs a list of scores into JSON payloads of limited size, and
 * announcedChange() turns a received payload back into a change, dropping the listener's own.
 * Scores that cannot be read do not lose the announcement: the change then comes without scores,
 * which makes ScoreRanks::changed() discard its board.
 */
#include "server/score_announcement.h"

#include <fmt/format.h>

#include <limits>

#include "platform/remote/wire.h"

namespace server {

namespace {

using platform::wire::Json;

// PostgreSQL refuses a payload of 8000 bytes or more.
constexpr std::size_t kMaxPayload = 7900;

// One bad entry rejects the whole list, since a partial list would pass for a complete one and
// leave the receiver's ranking out of date.
std::optional<std::vector<ScoreChange>> scoresIn(const Json& scores) {
  if (!scores.is_array()) return std::nullopt;
  std::vector<ScoreChange> read;
  read.reserve(scores.size());
  for (const auto& entry : scores) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_number_integer())
      return std::nullopt;
    const auto score = entry[1].get<std::int64_t>();
    // Checked before narrowing: 2147483648 would otherwise wrap to -2147483648.
    if (score < std::numeric_limits<std::int32_t>::min() || score > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    read.push_back({entry[0].get<std::string>(), static_cast<std::int32_t>(score)});
  }
  return read;
}

}  // namespace

std::vector<std::string> announcementsOf(const AnnouncementOrigin& origin, const std::string& collection,
                                         const std::vector<ScoreChange>& scores) {
  const auto head =
      fmt::format(R"({{"from":{},"schema":{},"collection":{},"scores":[)", Json(origin.instance).dump(),
                  Json(origin.schema).dump(), Json(collection).dump());
  std::vector<std::string> payloads;
  std::string payload = head;
  for (const auto& score : scores) {
    const auto entry = fmt::format(
        "[{},{}]", Json(score.id).dump(-1, ' ', false, Json::error_handler_t::replace), score.score);
    // The 3 is the comma and the closing "]}": at 7890 bytes an entry of 7 still fits (7900),
    // while one of 8 starts a new payload. A bare head is not flushed, so no payload goes out
    // without scores.
    if (payload.size() > head.size() && payload.size() + entry.size() + 3 > kMaxPayload) {
      payloads.push_back(payload + "]}");
      payload = head;
    }
    if (payload.size() > head.size()) payload += ',';
    payload += entry;
  }
  if (payload.size() > head.size()) payloads.push_back(payload + "]}");
  return payloads;
}

std::optional<CollectionChange> announcedChange(const std::string& payload,
                                                const AnnouncementOrigin& listener) {
  const auto json = platform::wire::parse(payload);
  if (!json || !json->is_object()) {
    // In the older form, "s1 skyhoop" splits at its first space into sender and collection. It
    // carries no schema, so only the sender is checked.
    const auto space = payload.find(' ');
    if (space == std::string::npos) return std::nullopt;
    if (payload.compare(0, space, listener.instance) == 0) return std::nullopt;
    return CollectionChange{payload.substr(space + 1), std::nullopt};
  }
  const auto from = json->find("from");
  const auto schema = json->find("schema");
  const auto collection = json->find("collection");
  if (from == json->end() || schema == json->end() || collection == json->end() || !collection->is_string())
    return std::nullopt;
  if (*from == listener.instance || *schema != listener.schema) return std::nullopt;
  const auto scores = json->find("scores");
  return CollectionChange{collection->get<std::string>(),
                          scores == json->end() ? std::nullopt : scoresIn(*scores)};
}

}  // namespace server
