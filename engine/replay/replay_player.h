#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/frame_observer.h"
#include "engine/memory_settings.h"
#include "engine/replay/replay.h"

namespace engine {
class Runtime;
}

namespace engine::replay {

// Plays a recorded run in a runtime that has the same game code: when the run's scene is built
// it restores the run's clocks, seed and settings; then each frame takes the recorded frame time
// and input (whatever the window or harness gave), presses the recorded buttons and lets the
// recorded rewarded videos end as they did. After the last recorded frame time stands still.
//
// It installs itself as the runtime's frame observer and its settings store as the runtime's;
// it must live shorter than the runtime. Buttons pressed during a frame are pressed by a
// ReplayDriver, which must be added where the recording's driver (a bot) sat: right after the
// runtime started.
class ReplayPlayer final : public FrameObserver {
 public:
  ReplayPlayer(Runtime& runtime, Replay replay);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  const Replay& replay() const { return replay_; }
  bool started() const { return started_; }
  // Every recorded frame has been played.
  bool finished() const { return started_ && next_ >= replay_.frames.size(); }
  // The run left its scene before its recording ended (a changed replay, or other game code).
  bool leftEarly() const { return leftEarly_; }
  // How the replayed run ended: its last game over, or (without one) score 0 and the state it
  // stands in after its last frame.
  const RunEnd& conclude();

  // The next rewarded video the run asks for ends as recorded; a watched one runs `reward` at
  // the recorded frame. One more than the run recorded ends closed.
  void nextRewardedVideo(std::function<void(const RewardedVideo&)> reward);

  double frameBegins(double frameTime) override;
  void sceneLeaving() override;
  void sceneBuilding(const std::string& name) override;
  void gameOver(int score) override;

  // The buttons pressed during the frame now playing (the driver calls it).
  void pressDuringFrame();

 private:
  struct PendingReward {
    std::uint32_t frame;
    std::function<void()> run;
  };
  void press(const Click& click);
  std::uint32_t runFrame() const { return next_ == 0 ? 0 : static_cast<std::uint32_t>(next_ - 1); }

  Runtime& runtime_;
  Replay replay_;
  MemorySettings settings_;
  base::Settings* formerSettings_;
  bool started_ = false;
  bool ended_ = false;
  bool leftEarly_ = false;
  std::size_t next_ = 0;
  std::size_t nextVideo_ = 0;
  std::vector<PendingReward> rewards_;
  RunEnd end_;
};

// Presses the buttons a recording's bot pressed during a frame, at the bot's place in the
// update order.
class ReplayDriver final : public Component {
 public:
  void update() override;
};

// Adds the driver on an object of its own that survives scene loads.
void addReplayDriver(Runtime& runtime);

}  // namespace engine::replay
