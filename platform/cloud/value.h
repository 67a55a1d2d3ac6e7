#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A point in time as the cloud keeps it: microseconds since the Unix epoch, UTC.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

using Null = std::monostate;

// Asks the store to put its own time of the write in this field. Only meaningful in writes:
// a stored document holds a Timestamp in its place.
struct ServerTimestamp {
  bool operator==(const ServerTimestamp&) const = default;
};

// One field value of a cloud document. A default-constructed value is null.
using Value = std::variant<Null, std::string, std::int32_t, double, Timestamp, ServerTimestamp>;

struct Field {
  std::string name;
  Value value;

  bool operator==(const Field&) const = default;
};

// The fields of a document in the order they were written; the order is kept by the store.
using Fields = std::vector<Field>;

struct Document {
  std::string id;
  Fields fields;

  // The value of the first field with this name, or null when the document has none.
  const Value* find(std::string_view name) const;

  bool operator==(const Document&) const = default;
};

// A value as text: strings as they are, numbers in decimal (doubles in their shortest exact form),
// timestamps as ISO 8601 UTC ("2024-05-01T12:00:00.000000Z"), null as "null". A timestamp outside
// the years 1 to 9999 shows as microseconds since the epoch ("@-62167219200000001us").
std::string toText(const Value& value);

// Whether the timestamp falls within the years 1 to 9999.
bool isShowableTimestamp(Timestamp time);

// Current time at the store's precision.
Timestamp timestampNow();

}  // namespace platform
