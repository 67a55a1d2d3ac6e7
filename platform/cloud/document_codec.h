#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace platform {

// Stored form of a document's fields: one JSON object whose members keep the fields' order,
// packed as MessagePack (the ranking decodes ten bodies a query, and packed bodies read in half
// the time of JSON text). Texts, 32-bit integers, doubles and null are plain values (a double
// keeps its floating-point type, so 5.0 stays a double); a timestamp is {"timestamp":
// microseconds since the epoch}. Bodies written as JSON text by earlier versions still read.
enum class BodyFormat { Packed, Json };

// Expects fields that passed checkFields and hold no ServerTimestamp (resolve those first).
// Returns the packed bytes.
std::string encodeFields(const Fields& fields);
// Nothing when the bytes are not a body that encodeFields (or an earlier version) could have written.
std::optional<Fields> decodeFields(std::string_view body, BodyFormat format = BodyFormat::Packed);

// Puts `now` in place of every server-timestamp marker.
void resolveServerTimestamps(Fields& fields, Timestamp now);

}  // namespace platform
