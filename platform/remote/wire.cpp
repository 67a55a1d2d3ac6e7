/*
 * Converts documents, queries and accounts to JSON and back, and encodes names for use in URL
 * paths. The toJson functions and the read functions mirror each other, so a change to a member's
 * name or type has to be made on both sides, and in renderFields, which writes fields straight to
 * text. Incoming text goes through parse first and then to a reader, which checks every member it
 * uses. A reader that fails returns nothing and leaves the reason in `why`. Members a document,
 * query or account reader does not know are ignored.
 */
#include "platform/remote/wire.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform::wire {

namespace {

// Far deeper than any request or answer of the protocol; refused before parsing, so a hostile
// body cannot make the parser or the destructor recurse without bound.
constexpr int kMaxDepth = 16;

// Adds one member to an entry that already holds the name, with the type as its key: a 32-bit 5
// named "score" becomes {"name": "score", "integer": 5}. std::visit does not compile unless every
// alternative of Value is handled.
struct ValueToJson {
  Json& out;
  void operator()(Null) const { out["null"] = true; }
  void operator()(const std::string& text) const { out["string"] = text; }
  void operator()(std::int32_t number) const { out["integer"] = number; }
  void operator()(double number) const { out["double"] = number; }
  void operator()(Timestamp time) const { out["timestamp"] = time.time_since_epoch().count(); }
  void operator()(ServerTimestamp) const { out["serverTimestamp"] = true; }
};

// The caller has already found "name" in the entry, so a size of 2 leaves exactly one value. The
// order of the type tests below therefore makes no difference.
std::optional<Value> readValue(const Json& field, std::string& why) {
  if (field.size() != 2) {
    why = "a field needs a name and exactly one value";
    return std::nullopt;
  }
  if (const auto it = field.find("string"); it != field.end()) {
    // The comma operator sets `why` first and then returns the empty optional; the readers below
    // use the same form.
    if (!it->is_string()) return why = "\"string\" must be a text", std::nullopt;
    return Value(it->get<std::string>());
  }
  if (const auto it = field.find("integer"); it != field.end()) {
    if (!it->is_number_integer()) return why = "\"integer\" must be a whole number", std::nullopt;
    // The parser keeps non-negative numbers unsigned; anything past 2^63 is far out of range anyway.
    const auto number =
        it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()
            ? std::numeric_limits<std::int64_t>::max()
            : it->get<std::int64_t>();
    // The cap above matters for huge values: 18446744073709551615 read directly as a signed number
    // would be -1 and pass this test. Capped to the 64-bit maximum it is refused, as is
    // 2147483648, one past the 32-bit limit.
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
      return why = "\"integer\" must fit in 32 bits", std::nullopt;
    return Value(static_cast<std::int32_t>(number));
  }
  if (const auto it = field.find("double"); it != field.end()) {
    // Whole numbers are accepted too, so 5 reads as 5.0.
    if (!it->is_number()) return why = "\"double\" must be a number", std::nullopt;
    const double number = it->get<double>();
    // JSON has no form for infinity or NaN, and dump would write either as null.
    if (!std::isfinite(number)) return why = "\"double\" must be finite", std::nullopt;
    return Value(number);
  }
  if (const auto it = field.find("timestamp"); it != field.end()) {
    // Negative values are allowed and mean times before 1970. Unsigned values beyond the signed
    // range are refused, since the conversion would make them negative.
    if (!it->is_number_integer() ||
        (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()))
      return why = "\"timestamp\" must be microseconds since the epoch", std::nullopt;
    return Value(Timestamp(std::chrono::microseconds(it->get<std::int64_t>())));
  }
  if (const auto it = field.find("serverTimestamp"); it != field.end()) {
    // The member is only a marker, so false, 1 or a text is refused instead of being taken as set.
    if (*it != true) return why = "\"serverTimestamp\" must be true", std::nullopt;
    return Value(ServerTimestamp{});
  }
  if (const auto it = field.find("null"); it != field.end()) {
    if (*it != true) return why = "\"null\" must be true", std::nullopt;
    return Value(Null{});
  }
  why = "a field's value has an unknown type";
  return std::nullopt;
}

std::optional<std::string> stringMember(const Json& json, const char* name, std::string& why) {
  const auto it = json.find(name);
  if (it == json.end() || !it->is_string()) {
    why = fmt::format("\"{}\" must be a text", name);
    return std::nullopt;
  }
  return it->get<std::string>();
}

// Counts open brackets in the raw text without checking that they match, which is left to the
// parser. Sixteen nested levels pass and the seventeenth is refused.
bool tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets after it are not counted by mistake.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json toJson(const Fields& fields) {
  auto out = Json::array();
  for (const auto& field : fields) {
    Json entry = {{"name", field.name}};
    // The visitor writes through a reference to `entry`, so it has to run before `entry` is moved
    // into the array.
    std::visit(ValueToJson{entry}, field.value);
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

// One field as toJson's object dumps it: its members in the order of their names, as a JSON
// object keeps them ("double" and "integer" before "name", the rest after it).
struct ValueText {
  std::string& out;
  const std::string& name;

  // Dumping through Json adds the quotes and escapes the name just as the tree version does.
  void named() const { out.append("\"name\":").append(Json(name).dump()); }
  // For members that sort before "name": a 32-bit 7 named "score" gives
  // {"integer":7,"name":"score"}.
  void before(std::string_view member, std::string_view value) const {
    out.append("{\"").append(member).append("\":").append(value).push_back(',');
    named();
    out.push_back('}');
  }
  // For members that sort after "name": a text "x" named "title" gives
  // {"name":"title","string":"x"}.
  void after(std::string_view member, std::string_view value) const {
    out.push_back('{');
    named();
    out.append(",\"").append(member).append("\":").append(value).push_back('}');
  }
  void operator()(Null) const { after("null", "true"); }
  void operator()(const std::string& text) const { after("string", Json(text).dump()); }
  void operator()(std::int32_t number) const { before("integer", std::to_string(number)); }
  // Json formats the number so that the digits match dump: 2.0 stays "2.0", where std::to_string
  // would give "2.000000".
  void operator()(double number) const { before("double", Json(number).dump()); }
  void operator()(Timestamp time) const {
    after("timestamp", std::to_string(time.time_since_epoch().count()));
  }
  void operator()(ServerTimestamp) const { after("serverTimestamp", "true"); }
};

}  // namespace

// Gives the text of toJson(fields).dump() without building the tree. A new value type needs its
// member placed on the correct side of "name", or the two texts differ.
std::string renderFields(const Fields& fields) {
  std::string out = "[";
  for (const auto& field : fields) {
    // A length above 1 means that something follows the opening bracket, so the comma goes between
    // entries and not before the first.
    if (out.size() > 1) out.push_back(',');
    std::visit(ValueText{out, field.name}, field.value);
  }
  out.push_back(']');
  return out;
}

Json toJson(const Document& document) {
  return {{"id", document.id}, {"fields", toJson(document.fields)}};
}

Json toJson(const Query& query) {
  Json out = {{"collection", query.collection}};
  // The condition is wrapped in a one-field list to reuse the field encoding, and the single entry
  // is taken out again.
  if (query.whereEqual) out["whereEqual"] = toJson(Fields{*query.whereEqual}).front();
  // Unset options are left out, not written as null, because readQuery refuses a null here.
  if (query.orderByDescending) out["orderByDescending"] = *query.orderByDescending;
  if (query.limit) out["limit"] = *query.limit;
  return out;
}

Json toJson(const Account& account) {
  return {{"id", account.id}, {"email", account.email}, {"displayName", account.displayName}};
}

// Keeps the order of the entries and any repeated names. An empty list is valid and gives empty
// Fields, which is not the same as the empty optional of a failure.
std::optional<Fields> readFields(const Json& json, std::string& why) {
  if (!json.is_array()) return why = "\"fields\" must be a list", std::nullopt;
  Fields fields;
  fields.reserve(json.size());
  for (const auto& entry : json) {
    if (!entry.is_object()) return why = "a field must be an object", std::nullopt;
    auto name = stringMember(entry, "name", why);
    if (!name) return std::nullopt;
    auto value = readValue(entry, why);
    if (!value) return std::nullopt;
    fields.push_back({std::move(*name), std::move(*value)});
  }
  return fields;
}

std::optional<Document> readDocument(const Json& json, std::string& why) {
  if (!json.is_object()) return why = "a document must be an object", std::nullopt;
  auto id = stringMember(json, "id", why);
  if (!id) return std::nullopt;
  const auto fields = json.find("fields");
  if (fields == json.end()) return why = "a document needs \"fields\"", std::nullopt;
  auto read = readFields(*fields, why);
  if (!read) return std::nullopt;
  return Document{std::move(*id), std::move(*read)};
}

std::optional<Query> readQuery(const Json& json, std::string& why) {
  if (!json.is_object()) return why = "a query must be an object", std::nullopt;
  Query query;
  auto collection = stringMember(json, "collection", why);
  if (!collection) return std::nullopt;
  query.collection = std::move(*collection);
  if (const auto it = json.find("whereEqual"); it != json.end()) {
    // The reverse of the wrapping in toJson. A successful read of a one-entry list yields exactly
    // one field, so front() is valid.
    auto fields = readFields(Json::array({*it}), why);
    if (!fields) return std::nullopt;
    query.whereEqual = std::move(fields->front());
  }
  if (const auto it = json.find("orderByDescending"); it != json.end()) {
    if (!it->is_string()) return why = "\"orderByDescending\" must be a field name", std::nullopt;
    query.orderByDescending = it->get<std::string>();
  }
  if (const auto it = json.find("limit"); it != json.end()) {
    // The parser stores non-negative whole numbers as unsigned, so -1 and 2.5 are refused while 0
    // passes.
    if (!it->is_number_unsigned()) return why = "\"limit\" must be a count", std::nullopt;
    query.limit = it->get<std::size_t>();
  }
  return query;
}

std::optional<Account> readAccount(const Json& json, std::string& why) {
  if (!json.is_object()) return why = "an account must be an object", std::nullopt;
  Account account;
  auto id = stringMember(json, "id", why);
  // Each member is read only if the one before it succeeded, so `why` names the first bad member,
  // and a set `name` proves that all three are there.
  auto email = id ? stringMember(json, "email", why) : std::nullopt;
  auto name = email ? stringMember(json, "displayName", why) : std::nullopt;
  if (!name) return std::nullopt;
  return Account{std::move(*id), std::move(*email), std::move(*name)};
}

// Builds the shape readAnswer takes apart: an "error" object with a numeric "code" and a text
// "message".
Json errorBody(int code, std::string_view message) {
  return {{"error", {{"code", code}, {"message", message}}}};
}

std::optional<Json> parse(std::string_view text) {
  if (tooDeep(text)) return std::nullopt;
  // With exceptions off, malformed or empty text comes back as a discarded value, which is turned
  // into an empty optional below.
  auto json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

std::string encodePathSegment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    // Letters, digits and these four marks may stand unescaped in a URL. The bound of 0x80 keeps a
    // locale from counting other bytes as letters, and the unsigned type keeps the argument of
    // isalnum in its valid range.
    if ((c < 0x80 && std::isalnum(c) != 0) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Works byte by byte: a slash becomes %2F, and a two-byte UTF-8 letter becomes two escapes.
      // The percent sign itself becomes %25, so decoding is unambiguous.
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Undoes encodePathSegment and accepts lower-case hex digits too. A plus sign stays a plus and
// does not become a space.
std::optional<std::string> decodePathSegment(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign: "%4" is refused, while "%41" passes and gives 4
    // * 16 + 1 = 65, the letter A.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own increment then moves past the last of them.
    i += 2;
  }
  return out;
}

}  // namespace platform::wire
