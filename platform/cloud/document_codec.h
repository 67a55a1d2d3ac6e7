#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/value.h"

namespace platform {

// Stored form of a document's fields: one JSON object whose members keep the fields' order.
// Texts, 32-bit integers, doubles and null are plain JSON values (a double always carries a
// decimal point, so 5.0 stays a double); a timestamp is {"timestamp": microseconds since the epoch}.

// Expects fields that passed checkFields and hold no ServerTimestamp (resolve those first).
std::string encodeFields(const Fields& fields);
// Nothing when the text is not a body that encodeFields could have written.
std::optional<Fields> decodeFields(std::string_view body);

// Puts `now` in place of every server-timestamp marker.
void resolveServerTimestamps(Fields& fields, Timestamp now);

}  // namespace platform
