#pragma once

#include <string>
#include <string_view>

namespace base {

// The device settings store as the game sees it: integers and strings by key.
// Reads of an absent key give the caller's default (0 or "" when none is given).
// Every write must be durable on its own; the game never asks the store to save.
class Settings {
 public:
  virtual ~Settings() = default;

  virtual int getInt(std::string_view key, int fallback = 0) const = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = "") const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  // Removes one key: hasKey is false afterwards.
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
};

}  // namespace base
