/*
 * Decides which writes, runs, queries and reads from the app are refused, and trims documents to
 * what the asking account may see. The refuse functions return a reason, or nothing when the
 * request may go on, and they keep no state between calls. A write passes the collection, sign-in
 * and owner checks, then refuseContents, and only then the comparisons with the account and the
 * stored score, which rely on the fields being present with the right types.
 */
#include "platform/cloud/store_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/cloud/competition_games.h"
#include "platform/cloud/credential_checks.h"
#include "platform/cloud/nickname_key.h"
#include "platform/cloud/run_verifier.h"
#include "platform/cloud/score_bounds.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 3> kReadOnlyCollections = {"forceupdate", "remainingtime", "prizes"};
constexpr std::array<std::string_view, 3> kPublicScoreFields = {"nickname", "score", "gametime"};
// Sorting or filtering by one of these could reveal values that visibleToClient strips from score
// documents and from other players' user records, so refuseClientQuery checks against this list.
constexpr std::array<std::string_view, 3> kPrivateFields = {"email", "userid", "referencecode"};
constexpr std::size_t kBytesOfOtherValues = 8;

// An account without a display name owns nothing; without that test it would match an empty id.
// The comparison is exact, so letter case counts.
bool isOwner(const std::optional<Account>& signedIn, std::string_view id) {
  return signedIn && !signedIn->displayName.empty() && signedIn->displayName == id;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What a field of a player's document may hold.
enum class Kind { Text, TextOrNull, Integer, ServerTime };

struct FieldRule {
  std::string_view name;
  Kind kind;
  bool required;
};

constexpr std::array<FieldRule, 5> kUserFields = {{
    {"email", Kind::Text, true},
    {"nickname", Kind::Text, true},
    {"userid", Kind::Text, false},
    {"referencecode", Kind::TextOrNull, false},
    {"regtime", Kind::ServerTime, false},
}};

// The names refuseClientWrite passes to valueOf (nickname, email and, for scores, score) are
// marked required in these tables and must stay so. gametime may be missing and is looked up
// separately.
constexpr std::array<FieldRule, 4> kScoreFields = {{
    {"nickname", Kind::Text, true},
    {"email", Kind::Text, true},
    {"score", Kind::Integer, true},
    {"gametime", Kind::Integer, false},
}};

// Compares the held type and converts nothing: a double 5.0 is refused where an integer is wanted.
// ServerTime accepts just the placeholder that the store resolves, so a concrete Timestamp does
// not pass.
bool hasKind(const Value& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return std::holds_alternative<std::string>(value);
    case Kind::TextOrNull:
      return std::holds_alternative<std::string>(value) || std::holds_alternative<Null>(value);
    case Kind::Integer:
      return std::holds_alternative<std::int32_t>(value);
    case Kind::ServerTime:
      return std::holds_alternative<ServerTimestamp>(value);
  }
  return false;
}

std::string_view kindName(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "a text";
    case Kind::TextOrNull:
      return "a text or null";
    case Kind::Integer:
      return "a 32-bit integer";
    case Kind::ServerTime:
      return "the server's timestamp";
  }
  return "";
}

// The value of a field that passed refuseContents, so it is there and has its kind.
const Value& valueOf(const Fields& fields, std::string_view name) {
  // The search result is dereferenced untested, so asking for an absent field is undefined
  // behaviour. The reference points into the caller's fields.
  return std::find_if(fields.begin(), fields.end(), [&](const Field& field) { return field.name == name; })
      ->value;
}

template <std::size_t N>
std::optional<std::string> refuseContents(std::string_view path, const Fields& fields,
                                          const std::array<FieldRule, N>& rules) {
  // The first pass goes over what was sent: the name must be in the table, the type must fit, and
  // a text of 256 bytes passes where 257 is refused.
  for (const auto& field : fields) {
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const FieldRule& candidate) { return candidate.name == field.name; });
    if (rule == rules.end()) return fmt::format("refused: \"{}\" has no field \"{}\"", path, field.name);
    if (!hasKind(field.value, rule->kind)) {
      return fmt::format("refused: \"{}\" of \"{}\" must be {}", field.name, path, kindName(rule->kind));
    }
    const auto* text = std::get_if<std::string>(&field.value);
    if (text && text->size() > kMaxClientTextBytes) {
      return fmt::format("refused: \"{}\" of \"{}\" is {} bytes long; at most {} are allowed", field.name,
                         path, text->size(), kMaxClientTextBytes);
    }
  }
  // The second pass goes over the table, since a field that was left out does not show up in the
  // loop above.
  for (const auto& rule : rules) {
    if (!rule.required) continue;
    const bool present = std::any_of(fields.begin(), fields.end(),
                                     [&](const Field& field) { return field.name == rule.name; });
    if (!present) return fmt::format("refused: \"{}\" needs \"{}\"", path, rule.name);
  }
  if (documentBytes(fields) > kMaxClientDocumentBytes) {
    return fmt::format("refused: \"{}\" is larger than {} bytes", path, kMaxClientDocumentBytes);
  }
  return std::nullopt;
}

// Empty when there is no score or it is not a number; the write is then judged as if there were no
// best to beat. An int32 fits a double exactly, so the comparison loses nothing.
std::optional<double> storedScoreOf(const Document& stored) {
  const Value* value = stored.find("score");
  if (value == nullptr) return std::nullopt;
  if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
  if (const auto* number = std::get_if<double>(value)) return *number;  // written by an older version
  return std::nullopt;
}

// A score no run of the document's play time could reach in its game.
std::optional<std::string> refuseImplausibleScore(std::string_view collection, std::string_view path,
                                                  const Fields& fields, std::int32_t score) {
  const auto gametime =
      std::find_if(fields.begin(), fields.end(), [](const Field& field) { return field.name == "gametime"; });
  // A missing gametime counts as 0 s, so leaving it out brings the bound for 0 s instead of
  // skipping the check. std::get cannot throw here, because refuseContents has already required an
  // integer.
  const std::int32_t seconds = gametime == fields.end() ? 0 : std::get<std::int32_t>(gametime->value);
  if (seconds < 0) return fmt::format("refused: \"gametime\" of \"{}\" is negative", path);
  const auto most = plausibleScoreBound(collection, seconds);
  // Without a bound no limit is applied; a score equal to the bound passes.
  if (most && score > *most) {
    return fmt::format("refused: score {} of \"{}\" is more than a run of {} s can reach (at most {})", score,
                       path, seconds, *most);
  }
  return std::nullopt;
}

}  // namespace

// The list of games decides this alone: a collection added there takes on the score rules for
// writes, runs and visibility.
bool isScoreCollection(std::string_view collection) {
  return std::any_of(kCompetitionGames.begin(), kCompetitionGames.end(),
                     [&](const CompetitionGame& game) { return game.collection == collection; });
}

// Names count as well as values: a nickname of "Ann", a score and a gametime make (8 + 3) + (5 +
// 8) + (8 + 8) = 40 bytes.
std::size_t documentBytes(const Fields& fields) {
  std::size_t bytes = 0;
  for (const auto& field : fields) {
    bytes += field.name.size();
    const auto* text = std::get_if<std::string>(&field.value);
    bytes += text ? text->size() : kBytesOfOtherValues;
  }
  return bytes;
}

// The order of the checks decides the cause reported: isOwner is also false for a signed-out
// sender, so SignedOut must be tested before NotOwner.
std::optional<RunRefusal> refuseClientRun(std::string_view collection, std::string_view id,
                                          std::size_t replayBytes, const std::optional<Account>& signedIn) {
  using Cause = RunRefusal::Cause;
  if (!isScoreCollection(collection))
    return RunRefusal{
        Cause::NotScores,
        fmt::format("refused: \"{}\" is not a score collection; runs are sent for scores only", collection)};
  if (!signedIn)
    return RunRefusal{Cause::SignedOut,
                      fmt::format("permission denied: sending a run of \"{}/{}\" needs a signed-in player",
                                  collection, id)};
  if (!isOwner(signedIn, id))
    return RunRefusal{Cause::NotOwner,
                      fmt::format("permission denied: \"{}/{}\" belongs to another player", collection, id)};
  if (replayBytes > kMaxReplayBytes)
    return RunRefusal{Cause::TooLarge,
                      fmt::format("refused: the run is {} bytes long; at most {} are allowed", replayBytes,
                                  kMaxReplayBytes)};
  return std::nullopt;
}

std::optional<std::string> refuseClientWrite(std::string_view collection, std::string_view id,
                                             const Fields& fields, const std::optional<Account>& signedIn,
                                             const Document* stored) {
  if (contains(kReadOnlyCollections, collection)) {
    return fmt::format("permission denied: \"{}\" is read-only", collection);
  }
  const bool scores = isScoreCollection(collection);
  if (!scores && collection != "users")
    return fmt::format("permission denied: \"{}\" cannot be written by the app", collection);
  if (!signedIn)
    return fmt::format("permission denied: writing \"{}/{}\" needs a signed-in player", collection, id);
  if (!isOwner(signedIn, id)) {
    return fmt::format("permission denied: \"{}/{}\" belongs to another player", collection, id);
  }

  const std::string path = fmt::format("{}/{}", collection, id);
  const auto refusal =
      scores ? refuseContents(path, fields, kScoreFields) : refuseContents(path, fields, kUserFields);
  // Past this point nickname and email, and score in a score document, are present with their
  // types, so the std::get calls below cannot throw.
  if (refusal) return refusal;
  if (std::get<std::string>(valueOf(fields, "nickname")) != id) {
    return fmt::format("permission denied: \"nickname\" of \"{}\" must be \"{}\"", path, id);
  }
  if (!isSameEmail(std::get<std::string>(valueOf(fields, "email")), signedIn->email)) {
    return fmt::format("permission denied: \"email\" of \"{}\" must be the signed-in account's", path);
  }
  if (!scores) return std::nullopt;

  const auto score = std::get<std::int32_t>(valueOf(fields, "score"));
  if (auto refusal = refuseImplausibleScore(collection, path, fields, score)) return refusal;
  if (stored == nullptr) return std::nullopt;
  const auto best = storedScoreOf(*stored);
  // An equal score is allowed, so the same result can be sent again: with a stored 1200, 1200
  // passes and 1199 is refused.
  if (best && score < *best) {
    return fmt::format("refused: score {} is lower than the stored best {} of \"{}\"", score, *best, path);
  }
  return std::nullopt;
}

std::optional<std::string> refuseClientQuery(const Query& query, const std::optional<Account>& signedIn) {
  if (query.orderByDescending && contains(kPrivateFields, *query.orderByDescending)) {
    return fmt::format("permission denied: \"{}\" is private; no query is ordered by it",
                       *query.orderByDescending);
  }
  if (const auto* nickname = nicknameChecked(query)) {
    if (auto problem = checkNicknameCharacters(*nickname))
      return fmt::format("refused: no player can have this nickname: {}", *problem);
  }
  if (!query.whereEqual || !contains(kPrivateFields, query.whereEqual->name)) return std::nullopt;
  const auto* email = std::get_if<std::string>(&query.whereEqual->value);
  // signedIn and email are tested before isSameEmail because its arguments dereference them. A
  // filter by userid or referencecode is refused even for the player's own value.
  const bool ownAddress = query.whereEqual->name == "email" && signedIn && email != nullptr &&
                          isSameEmail(*email, signedIn->email);
  if (!ownAddress) {
    return fmt::format(
        "permission denied: \"{}\" is private; documents are looked up by e-mail only for the signed-in "
        "account's own address",
        query.whereEqual->name);
  }
  return std::nullopt;
}

// The pointer leads into the query and must not outlive it. A nickname compared with something
// other than a text also gives null.
const std::string* nicknameChecked(const Query& query) {
  if (query.collection != "users" || !query.whereEqual || query.whereEqual->name != "nickname")
    return nullptr;
  return std::get_if<std::string>(&query.whereEqual->value);
}

// Collections other than users pass whoever asks; what a score document holds back is left to
// visibleToClient.
std::optional<std::string> refuseClientRead(std::string_view collection, std::string_view id,
                                            const std::optional<Account>& signedIn) {
  if (collection != "users" || isOwner(signedIn, id)) return std::nullopt;
  return fmt::format("permission denied: \"users/{}\" is readable by its owner only", id);
}

Document visibleToClient(std::string_view collection, Document document,
                         const std::optional<Account>& signedIn) {
  // The predicate names the fields that stay. The others are erased in place from this function's
  // own copy, so the remaining ones keep their order.
  const auto keepOnly = [&](auto&& shown) {
    std::erase_if(document.fields, [&](const Field& field) { return !shown(field.name); });
  };
  if (isScoreCollection(collection)) {
    keepOnly([](std::string_view name) { return contains(kPublicScoreFields, name); });
  } else if (collection == "users") {
    if (!isOwner(signedIn, document.id)) keepOnly([](std::string_view name) { return name == "nickname"; });
  }
  return document;
}

}  // namespace platform
