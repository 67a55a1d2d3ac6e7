/*
 * Keeps settings in one ordered map where an entry holds either an int or a string, both kinds
 * sharing the same keys. A setter replaces whatever its key held, type included; a getter returns
 * its fallback when the key is missing or holds the other type.
 */
#pragma once

#include <map>
#include <string>
#include <variant>

#include "base/settings.h"

namespace engine {

// A settings store that lives in memory only: the runtime's fallback and a test double.
class MemorySettings final : public base::Settings {
 public:
  int getInt(std::string_view key, int fallback = 0) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null on the other type where std::get would throw: after setString("n", "5"),
    // getInt("n") returns the fallback.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
  }
  std::string getString(std::string_view key, std::string_view fallback = "") const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
  }
  void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void setString(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
  void deleteKey(std::string_view key) override {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  }
  void deleteAll() override { values_.clear(); }

 private:
  // std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

}  // namespace engine
