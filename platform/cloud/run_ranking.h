#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/auth.h"
#include "platform/cloud/run_verifier.h"
#include "platform/cloud/value.h"

namespace platform {

// How a played run becomes a ranked score, the same for every store (the local cloud and the
// competition server), which each feed what they keep.

// Why a run that was played is refused, or nothing: it must have played to the end it claims
// (the check's reason otherwise) and be of the game of `collection`, the score it was sent for.
std::optional<std::string> refusePlayedRun(const RunCheck& check, std::string_view collection);

// The ranked score document a verified run writes for `player`: "nickname" = the display name,
// "email" = the account's address, "score" = the score reached, "gametime" = the play seconds.
Fields rankedScore(const RunCheck& check, const Account& player);

// Why the verified run does not replace `ranked`, the ranked score document there is (null when
// none), or nothing: a verified run never lowers the ranked score, and one that equals it takes
// its place (so a score ranked before runs were kept gets a run to watch).
std::optional<std::string> keepsRankedScore(const RunCheck& check, const Document* ranked);

}  // namespace platform
