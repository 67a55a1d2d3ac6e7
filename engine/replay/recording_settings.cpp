#include "engine/replay/recording_settings.h"

#include <climits>

namespace engine::replay {

void RecordingSettings::note(std::string_view key) const {
  if (!touch(key) || emptied_ || !store_.hasKey(key)) return;
  // An integer reads the same whatever the fallback; a string key gives back the fallback.
  const int low = store_.getInt(key, INT_MIN);
  if (low == store_.getInt(key, INT_MAX)) {
    found_.push_back({std::string(key), low});
  } else {
    found_.push_back({std::string(key), store_.getString(key)});
  }
}

void RecordingSettings::deleteAll() {
  if (recording_) emptied_ = true;
  store_.deleteAll();
}

}  // namespace engine::replay
