#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/value.h"

namespace platform {

// The store's own rules for requests that come from the app. They are one implementation for
// every store (the local cloud in this process, the competition server for many devices), so they
// know nothing of how documents are kept: each is fed the account the request was made for (after
// its session was checked; none when signed out) and the documents concerned. The operator's tool
// goes around them.

// Limits on what a player may store.
inline constexpr std::size_t kMaxClientDocumentBytes = 4096;
inline constexpr std::size_t kMaxClientTextBytes = 256;

// The score collections of the games: one document a player, named by the nickname.
bool isScoreCollection(std::string_view collection);

// Why a write of `fields` as the whole document `collection/id` is refused, or nothing:
// - "users/NICK" and "GAME/NICK" only by the signed-in account whose display name is NICK;
// - their contents: only the fields the app defines, with their types; "nickname" = NICK and
//   "email" = the account's address (letter case aside); a user record's "regtime" is the
//   server's time, never one the client names;
// - a score is a 32-bit integer no lower than the stored one, so a best never goes down, and no
//   higher than its game allows in the document's "gametime" (see plausibleScoreBound);
// - every text at most kMaxClientTextBytes, the document at most kMaxClientDocumentBytes;
// - "forceupdate", "remainingtime" and "prizes" are read-only; other collections are not writable.
// `stored` is the document as it is now (needed for score collections only).
std::optional<std::string> refuseClientWrite(std::string_view collection, std::string_view id,
                                             const Fields& fields, const std::optional<Account>& signedIn,
                                             const Document* stored);

// Why a run sent as `collection/id` is refused before it is kept, or nothing: only a score
// collection, only by the signed-in account whose display name is `id`, and at most
// kMaxReplayBytes (see run_verifier.h). The cause lets a server answer with its status.
struct RunRefusal {
  enum class Cause { NotScores, SignedOut, NotOwner, TooLarge };
  Cause cause;
  std::string message;
};
std::optional<RunRefusal> refuseClientRun(std::string_view collection, std::string_view id,
                                          std::size_t replayBytes, const std::optional<Account>& signedIn);

// Why a query is refused, or nothing: no query is ordered by a private field ("email", "userid",
// "referencecode") nor filtered by one, but for looking documents up by the signed-in account's
// own e-mail address; a nickname check asks about a text that could be a nickname.
std::optional<std::string> refuseClientQuery(const Query& query, const std::optional<Account>& signedIn);

// The nickname a query checks, when it is a nickname check ("users" whose "nickname" equals a
// text), or null. The store answers it for the name held by the account whose nickname key the
// text has (see nicknameKey), so that a look-alike of a taken name is answered as taken.
const std::string* nicknameChecked(const Query& query);

// Why a read of the document `collection/id` is refused, or nothing: a user record is its owner's.
std::optional<std::string> refuseClientRead(std::string_view collection, std::string_view id,
                                            const std::optional<Account>& signedIn);

// The part of a stored document that the asking account may see. Score documents show
// "nickname", "score" and "gametime" only, to everyone; a user record shows only "nickname" to
// anyone but its owner. Other collections are shown whole.
Document visibleToClient(std::string_view collection, Document document,
                         const std::optional<Account>& signedIn);

// The size a document counts for against kMaxClientDocumentBytes: its names and texts, and eight
// bytes for every other value.
std::size_t documentBytes(const Fields& fields);

}  // namespace platform
