#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"

namespace platform::wire {

// The JSON the competition server and its clients exchange. A field keeps its type on the wire:
//   {"name": "score", "integer": 5}      32-bit integer
//   {"name": "nickname", "string": "x"}  text
//   {"name": "ratio", "double": 0.5}     floating point
//   {"name": "regtime", "timestamp": 1700000000000000}  microseconds since the epoch, UTC
//   {"name": "regtime", "serverTimestamp": true}         the store's time of the write
//   {"name": "referencecode", "null": true}
// A document is {"id": ..., "fields": [...]}; fields keep their order.
using Json = nlohmann::json;

Json toJson(const Fields& fields);
// The text of toJson(fields).dump(), written out without the tree in between (a store renders one
// for every document it writes).
std::string renderFields(const Fields& fields);
Json toJson(const Document& document);
Json toJson(const Query& query);
Json toJson(const Account& account);

// Each reader returns nothing when the JSON is not of the expected shape; `why` then says what is
// wrong with it.
std::optional<Fields> readFields(const Json& json, std::string& why);
std::optional<Document> readDocument(const Json& json, std::string& why);
std::optional<Query> readQuery(const Json& json, std::string& why);
std::optional<Account> readAccount(const Json& json, std::string& why);

// An answer's error: {"error": {"code": 12, "message": "..."}}; the code is an authentication
// error number, or 1 for anything else.
Json errorBody(int code, std::string_view message);

// Parses text without throwing; nothing when it is not JSON (or nested deeper than a request
// ever needs).
std::optional<Json> parse(std::string_view text);

// Percent-encoding of one path segment (RFC 3986 unreserved characters are kept) and its inverse;
// decoding fails on a malformed escape.
std::string encodePathSegment(std::string_view text);
std::optional<std::string> decodePathSegment(std::string_view text);

}  // namespace platform::wire
