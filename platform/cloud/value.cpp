#include "platform/cloud/value.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace platform {

const Value* Document::find(std::string_view name) const {
  for (const auto& field : fields) {
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

namespace {

struct TextOf {
  std::string operator()(Null) const { return "null"; }
  std::string operator()(const std::string& text) const { return text; }
  std::string operator()(std::int32_t number) const { return fmt::to_string(number); }
  std::string operator()(double number) const { return fmt::to_string(number); }
  std::string operator()(Timestamp time) const {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    const auto micros = (time - seconds).count();
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z", seconds, micros);
  }
  std::string operator()(ServerTimestamp) const { return "(server timestamp)"; }
};

}  // namespace

std::string toText(const Value& value) {
  return std::visit(TextOf{}, value);
}

Timestamp timestampNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace platform
