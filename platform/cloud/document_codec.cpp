/*
 * Turns a document's fields into stored bytes and back. Encoding builds an ordered JSON object and
 * packs it; decoding lets the parser drive a reader that fills the fields event by event and gives
 * up at the first event that does not fit. Both sides must change together, since the reader
 * accepts only the shapes the encoder writes. Server-timestamp markers are replaced in a separate
 * step that has to come before encoding.
 */
#include "platform/cloud/document_codec.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

constexpr const char* kTimestampKey = "timestamp";

struct EncodeValue {
  nlohmann::ordered_json operator()(Null) const { return nullptr; }
  nlohmann::ordered_json operator()(const std::string& text) const { return text; }
  nlohmann::ordered_json operator()(std::int32_t number) const { return number; }
  nlohmann::ordered_json operator()(double number) const { return number; }
  nlohmann::ordered_json operator()(Timestamp time) const {
    return nlohmann::ordered_json{{kTimestampKey, time.time_since_epoch().count()}};
  }
  // Resolved before encoding; kept as null should a caller forget, never as a bogus time.
  nlohmann::ordered_json operator()(ServerTimestamp) const { return nullptr; }
};

// Reads a body straight into Fields, without building a JSON tree first: the ranking reads ten
// bodies per query and this keeps that cheap.
class FieldsReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Filled in the order the keys arrive. It may hold part of a document after a refused event, so
  // decodeFields hands it out only when the whole parse succeeded.
  Fields fields;

  bool null() override { return value(Null{}); }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t number) override { return integer(number); }
  bool number_unsigned(number_unsigned_t number) override {
    // A larger number would not fit the signed type the cast below produces.
    if (number > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) return false;
    return integer(static_cast<std::int64_t>(number));
  }
  bool number_float(number_float_t number, const string_t&) override { return value(number); }
  bool string(string_t& text) override { return value(std::move(text)); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return true;
    // A nested object is a timestamp, and only as a field's value.
    return depth_ == 2 && !fields.empty() && inField_;
  }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      // Null is a placeholder until the value arrives. inField_ marks that wait, so exactly one
      // value can follow a key.
      fields.push_back({std::move(name), Null{}});
      inField_ = true;
      return true;
    }
    timestampKeySeen_ = name == kTimestampKey;
    return timestampKeySeen_;
  }
  bool end_object() override {
    if (depth_ == 2) {
      // Refuses an empty nested object, which closes without having given a timestamp.
      if (!timestampDone_) return false;
      timestampDone_ = false;
      inField_ = false;
    }
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool integer(std::int64_t number) {
    // Only a timestamp may need more than 32 bits: {"t": 3000000000} is refused, but {"t":
    // {"timestamp": 3000000000}} reads as 3,000 seconds after the epoch.
    if (depth_ == 2) {
      if (!timestampKeySeen_ || timestampDone_) return false;
      fields.back().value = Timestamp(std::chrono::microseconds(number));
      timestampDone_ = true;
      return true;
    }
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    return value(static_cast<std::int32_t>(number));
  }
  bool value(Value read) {
    // Depth 0 is a body that is a bare value instead of an object; depth 2 is something other than
    // an integer inside a timestamp. Both are refused.
    if (depth_ != 1 || !inField_) return false;
    fields.back().value = std::move(read);
    inField_ = false;
    return true;
  }

  int depth_ = 0;
  bool inField_ = false;
  bool timestampKeySeen_ = false;
  bool timestampDone_ = false;
};

}  // namespace

std::string encodeFields(const Fields& fields) {
  // Starts as an object because a default JSON value is null: a document without fields then packs
  // as an empty map, which the reader accepts, while a bare null would be refused.
  auto body = nlohmann::ordered_json::object();
  for (const auto& field : fields) body[field.name] = std::visit(EncodeValue{}, field.value);
  std::string packed;
  nlohmann::ordered_json::to_msgpack(body, packed);
  return packed;
}

std::optional<Fields> decodeFields(std::string_view body, BodyFormat format) {
  FieldsReader reader;
  const auto input = format == BodyFormat::Packed ? nlohmann::json::input_format_t::msgpack
                                                  : nlohmann::json::input_format_t::json;
  // The parse is strict by default, so extra bytes after the object make the body unreadable too.
  if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader, input)) return std::nullopt;
  return std::move(reader.fields);
}

void resolveServerTimestamps(Fields& fields, Timestamp now) {
  for (auto& field : fields) {
    if (std::holds_alternative<ServerTimestamp>(field.value)) field.value = now;
  }
}

}  // namespace platform
