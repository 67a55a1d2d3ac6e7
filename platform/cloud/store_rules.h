#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace platform {

// The score collections of the games: one document a player, named by the nickname.
bool isScoreCollection(std::string_view collection);

// The store's own rules for writes that come from the app (the operator's tool goes around them):
// - "users/NICK" and "GAME/NICK" only by the signed-in account whose display name is NICK;
// - a score document must carry a numeric "score" no lower than the stored one, so a player's
//   best in the cloud never goes down;
// - "forceupdate" and "remainingtime" are read-only; other collections are not writable.
// `signedInName` is the display name of the account the request came from, if any; `stored` the
// document as it is now (looked up for score collections only). Returns why the write is refused.
std::optional<std::string> refuseClientWrite(std::string_view collection, std::string_view id,
                                             const Fields& fields,
                                             const std::optional<std::string>& signedInName,
                                             const Document* stored);

}  // namespace platform
