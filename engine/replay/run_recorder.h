#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/frame_observer.h"
#include "engine/replay/recording_settings.h"
#include "engine/replay/replay.h"

namespace engine {
class Runtime;
}

namespace engine::replay {

// Records each run of a play scene: at its start it draws a seed from the runtime's generator
// and reseeds the generator with it (so a run depends on its own seed only), notes the clocks
// and the settings the run reads, then every frame's time (kept to the microsecond, so it is
// stored exactly in a few bytes) and input, the buttons code presses and the rewarded videos.
// The run ends when its scene is left or finish() is called; `runEnded` then gets its replay.
//
// It installs itself as the runtime's frame observer and its settings in front of the runtime's
// store; it must live shorter than the runtime and longer than the store.
class RunRecorder final : public FrameObserver {
 public:
  using RunEnded = std::function<void(const Replay&)>;

  // `playScenes` maps each play scene's name to its game's name.
  RunRecorder(Runtime& runtime, std::string appVersion, std::map<std::string, std::string> playScenes,
              RunEnded runEnded);
  ~RunRecorder() override;
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Ends the run in progress, if any, and hands it over. A run without a game over ends with
  // score 0 and the hash of the state it stands in now.
  void finish();
  // Whether a run is in progress and has had a game over (a continue may still follow it).
  bool runHadGameOver() const { return run_ && run_->end.gameOver; }
  // The last run that ended.
  const std::optional<Replay>& lastRun() const { return lastRun_; }
  // Someone else who wants every run that ends, after `runEnded`.
  void addListener(RunEnded listener) { listeners_.push_back(std::move(listener)); }

  // A rewarded video the run asked for: which run, and its number in it.
  struct VideoTicket {
    std::uint64_t run;
    std::size_t video;
  };
  // A rewarded video is asked for: its ticket, or nothing when no run is recorded.
  std::optional<VideoTicket> rewardedShown();
  // Its reward action is running now; a reward that comes after its run ended is not the next run's.
  void rewardGranted(const VideoTicket& ticket, const std::string& type, int amount);

  double frameBegins(double frameTime) override;
  void sceneLeaving() override { finish(); }
  void sceneBuilding(const std::string& name) override;
  void buttonPressedByCode(const Button& button) override;
  void gameOver(int score) override;

 private:
  std::uint32_t runFrame() const;

  Runtime& runtime_;
  const std::string appVersion_;
  const std::map<std::string, std::string> playScenes_;
  RunEnded runEnded_;
  std::vector<RunEnded> listeners_;
  base::Settings& store_;
  RecordingSettings settings_;
  std::optional<Replay> run_;
  std::uint64_t runNumber_ = 0;
  std::optional<Replay> lastRun_;
  // Pressed between frames: they belong to the next frame.
  std::vector<Click> clicksBefore_;
};

}  // namespace engine::replay
