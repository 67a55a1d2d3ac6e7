#include "platform/cloud/document_codec.h"

#include <charconv>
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
  Fields fields;

  bool null() override { return value(Null{}); }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t number) override { return integer(number); }
  bool number_unsigned(number_unsigned_t number) override {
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
      fields.push_back({std::move(name), Null{}});
      inField_ = true;
      return true;
    }
    timestampKeySeen_ = name == kTimestampKey;
    return timestampKeySeen_;
  }
  bool end_object() override {
    if (depth_ == 2) {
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

// The bodies encodeFields writes, read by hand: a ranking reads ten of them a query, and a
// general JSON parser spends most of that time on generality. Anything unusual (another
// layout, escapes it does not know, numbers out of range) is left to the full parser below,
// which has the last word, so both always agree on what a body holds.
class BodyScanner {
 public:
  explicit BodyScanner(std::string_view body) : text_(body) {}

  std::optional<Fields> read() {
    Fields fields;
    skipSpace();
    if (!take('{')) return std::nullopt;
    skipSpace();
    if (take('}')) return finish(std::move(fields));
    for (;;) {
      skipSpace();
      Field field;
      if (!readString(field.name)) return std::nullopt;
      skipSpace();
      if (!take(':')) return std::nullopt;
      skipSpace();
      if (!readValue(field.value)) return std::nullopt;
      fields.push_back(std::move(field));
      skipSpace();
      if (take(',')) continue;
      if (take('}')) return finish(std::move(fields));
      return std::nullopt;
    }
  }

 private:
  std::optional<Fields> finish(Fields fields) {
    skipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return fields;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool takeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  bool readValue(Value& value) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') {
      std::string text;
      if (!readString(text)) return false;
      value = std::move(text);
      return true;
    }
    if (c == 'n') {
      value = Null{};
      return takeWord("null");
    }
    if (c == '{') {
      // Only {"timestamp": microseconds}.
      ++at_;
      skipSpace();
      std::string key;
      if (!readString(key) || key != kTimestampKey) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      std::int64_t micros = 0;
      bool isDouble = false;
      if (!readNumber(micros, nullptr, isDouble) || isDouble) return false;
      skipSpace();
      if (!take('}')) return false;
      value = Timestamp(std::chrono::microseconds(micros));
      return true;
    }
    std::int64_t integer = 0;
    double number = 0;
    bool isDouble = false;
    if (!readNumber(integer, &number, isDouble)) return false;
    if (isDouble) {
      value = number;
      return true;
    }
    if (integer < std::numeric_limits<std::int32_t>::min() ||
        integer > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    value = static_cast<std::int32_t>(integer);
    return true;
  }

  // A JSON number, strictly. Integers must fit 64 bits.
  bool readNumber(std::int64_t& integer, double* number, bool& isDouble) {
    const std::size_t start = at_;
    take('-');
    if (take('0')) {
    } else if (at_ < text_.size() && text_[at_] >= '1' && text_[at_] <= '9') {
      skipDigits();
    } else {
      return false;
    }
    if (take('.')) {
      if (!skipDigits()) return false;
      isDouble = true;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!skipDigits()) return false;
      isDouble = true;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (isDouble) {
      if (!number) return false;
      auto [end, error] = std::from_chars(first, last, *number);
      return error == std::errc() && end == last;
    }
    auto [end, error] = std::from_chars(first, last, integer);
    return error == std::errc() && end == last;
  }
  bool skipDigits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  // A string of plain characters and the two escapes encodeFields writes for names and texts
  // (quote and backslash); valid UTF-8 only.
  bool readString(std::string& out) {
    if (!take('"')) return false;
    for (;;) {
      if (at_ >= text_.size()) return false;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ + 1 >= text_.size()) return false;
        const char escaped = text_[at_ + 1];
        if (escaped != '"' && escaped != '\\' && escaped != '/') return false;
        out.push_back(escaped);
        at_ += 2;
        continue;
      }
      const std::size_t length = utf8Length(at_);
      if (length == 0) return false;
      out.append(text_.substr(at_, length));
      at_ += length;
    }
  }

  // The length of the well-formed UTF-8 sequence at `i`, 0 when it is not one.
  std::size_t utf8Length(std::size_t i) const {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text_[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return 0;
    }
    if (i + length > text_.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encodeFields(const Fields& fields) {
  auto body = nlohmann::ordered_json::object();
  for (const auto& field : fields) body[field.name] = std::visit(EncodeValue{}, field.value);
  return body.dump();
}

std::optional<Fields> decodeFields(std::string_view body) {
  if (auto fields = BodyScanner(body).read()) return fields;
  FieldsReader reader;
  if (!nlohmann::json::sax_parse(body.begin(), body.end(), &reader)) return std::nullopt;
  return std::move(reader.fields);
}

void resolveServerTimestamps(Fields& fields, Timestamp now) {
  for (auto& field : fields) {
    if (std::holds_alternative<ServerTimestamp>(field.value)) field.value = now;
  }
}

}  // namespace platform
