#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/settings.h"
#include "engine/replay/replay.h"

namespace engine::replay {

// The settings store as a run sees it: every call goes to the real store, and while a run is
// recorded the first read of each key notes the value the run found there (a key the run writes
// before it reads it needs no note: the replay writes it too).
class RecordingSettings final : public base::Settings {
 public:
  explicit RecordingSettings(base::Settings& store) : store_(store) {}

  void beginRun() {
    recording_ = true;
    emptied_ = false;
    touched_.clear();
    found_.clear();
  }
  // Ends the run and hands over what it found.
  std::vector<Setting> endRun() {
    recording_ = false;
    touched_.clear();
    return std::move(found_);
  }

  int getInt(std::string_view key, int fallback = 0) const override {
    note(key);
    return store_.getInt(key, fallback);
  }
  std::string getString(std::string_view key, std::string_view fallback = "") const override {
    note(key);
    return store_.getString(key, fallback);
  }
  bool hasKey(std::string_view key) const override {
    note(key);
    return store_.hasKey(key);
  }
  void setInt(std::string_view key, int value) override {
    touch(key);
    store_.setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    touch(key);
    store_.setString(key, value);
  }
  void deleteKey(std::string_view key) override {
    touch(key);
    store_.deleteKey(key);
  }
  void deleteAll() override;

 private:
  // Marks a key as known to the run; true the first time.
  bool touch(std::string_view key) const { return recording_ && touched_.emplace(key).second; }
  void note(std::string_view key) const;

  base::Settings& store_;
  bool recording_ = false;
  mutable std::set<std::string, std::less<>> touched_;
  mutable std::vector<Setting> found_;
  // After deleteAll every key the run reads is absent, whatever it was before.
  bool emptied_ = false;
};

}  // namespace engine::replay
