#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/competition_games.h"
#include "platform/cloud/competition_period.h"
#include "platform/cloud/value.h"

namespace server {

using platform::kScoreCollections;

// The name under which a store announces that accounts changed (a ban or an unban), beside the
// score collections: servers drop the sessions they trust and check them again.
inline constexpr const char* kAccountsChanged = "accounts";

// What an operator's action did, or why it did nothing (`error`: the store failed; `refusal`:
// the action does not apply, such as banning a nickname banned already).
struct OperatorOutcome {
  std::string done;
  std::optional<std::string> refusal;
  std::optional<std::string> error;

  bool ok() const { return !refusal && !error; }

  static OperatorOutcome succeeded(std::string done) { return {std::move(done), std::nullopt, std::nullopt}; }
  static OperatorOutcome refused(std::string why) { return {{}, std::move(why), std::nullopt}; }
  static OperatorOutcome failed(std::string error) { return {{}, std::nullopt, std::move(error)}; }
};

// An account's ban, when it has one.
struct BanLookup {
  std::optional<std::string> reason;
  std::optional<std::string> error;
};

// One line of the record of operators' actions.
struct AuditEntry {
  platform::Timestamp at;
  std::string action;   // "ban", "unban", "remove-score", "close-period", "set-period", ...
  std::string subject;  // the nickname, game or period acted on
  std::string detail;
};

struct AuditResult {
  std::vector<AuditEntry> entries;  // oldest first
  std::optional<std::string> error;
};

// A closed period and its final standings.
struct Standing {
  std::string game;
  int place = 0;
  std::string nickname;
  std::int32_t score = 0;
};

struct ClosedPeriod {
  int number = 0;
  std::optional<platform::Timestamp> startedAt;  // none: the first period, begun with the cloud
  platform::Timestamp closedAt;
  std::vector<Standing> standings;  // by game as kScoreCollections, then by place
};

struct StandingsResult {
  std::vector<ClosedPeriod> periods;  // oldest first
  std::optional<std::string> error;
};

// How a period is closed: `onlyWhenEnded` closes it only once its end (the second game's, in the
// period document) is at or before `now`, which is how every server closes a period whose end has
// passed without two of them closing it twice.
struct PeriodClosing {
  platform::WallClockTime now;
  bool onlyWhenEnded = false;
  std::string by;  // who closes it, for the audit: "operator" or "server"
};

struct PeriodCloseResult {
  std::optional<int> closed;  // the number of the period closed; none when it was not due
  std::optional<std::string> error;
};

// Orders standings as they are listed: by game as kScoreCollections, then by place.
void sortStandings(std::vector<Standing>& standings);

// The fields of the period document a close leaves: each game's end that has passed moves to the
// default end after `now`, so that the next period's countdown runs again.
platform::Fields periodFieldsAfterClose(platform::Fields fields, platform::WallClockTime now);

// Whether the period of these fields is due to close at `now` (see PeriodClosing).
bool periodDue(const platform::Fields& fields, const PeriodClosing& closing);

}  // namespace server
