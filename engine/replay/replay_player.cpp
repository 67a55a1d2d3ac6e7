/*
 * Feeds a recorded run back into a runtime as its frame observer and settings store. sceneBuilding
 * starts the replay when the recorded scene comes up; after that each frameBegins hands out one
 * recorded frame and advances next_, against which presses, rewards and frame numbers are placed.
 * gameOver and conclude work out how the replayed run ended, and once ended_ is set no more of it
 * is played.
 */
#include "engine/replay/replay_player.h"

#include "engine/replay/end_state.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"

namespace engine::replay {

ReplayPlayer::ReplayPlayer(Runtime& runtime, Replay replay)
    : runtime_(runtime), replay_(std::move(replay)), formerSettings_(&runtime.settings()) {
  runtime_.setSettings(&settings_);
  runtime_.setFrameObserver(this);
}

// Takes back only what is still its own, so an observer or store installed since then stays in
// place.
ReplayPlayer::~ReplayPlayer() {
  if (runtime_.frameObserver() == this) runtime_.setFrameObserver(nullptr);
  if (&runtime_.settings() == &settings_) runtime_.setSettings(formerSettings_);
}

// Each call uses up one recorded video, even an unwatched one, whose reward is simply not run. The
// order of calls is what matches videos to requests.
void ReplayPlayer::nextRewardedVideo(std::function<void(const RewardedVideo&)> reward) {
  if (!started_ || ended_ || nextVideo_ >= replay_.videos.size()) return;
  const RewardedVideo& video = replay_.videos[nextVideo_++];
  if (video.watched && reward) rewards_.push_back({video.frame, [reward, video] { reward(video); }});
}

double ReplayPlayer::frameBegins(double frameTime) {
  if (!started_) return frameTime;
  if (ended_ || next_ >= replay_.frames.size()) {
    conclude();
    return 0;
  }
  const Frame& frame = replay_.frames[next_];
  // Pressed between frames, as recorded: the run still stands at the frame before.
  for (const Click& click : frame.clicks) {
    if (!click.duringFrame) press(click);
  }
  // From here runFrame() names the frame about to play: with next_ at 5, the presses above ran as
  // frame 4 and the rewards below see 5.
  ++next_;
  InputState input = frame.input;
  // The recorder clears this flag, so the live value is kept.
  input.pointerOverUi = runtime_.input().next().pointerOverUi;
  runtime_.input().setNext(input);
  // A reward action ran while the main queue drained in its frame; one asked for after its
  // recorded frame (a changed replay) runs at once.
  const std::uint32_t now = runFrame();
  std::erase_if(rewards_, [&](PendingReward& reward) {
    if (reward.frame > now) return false;
    runtime_.mainQueue().post(std::move(reward.run));
    return true;
  });
  return frame.time;
}

void ReplayPlayer::sceneLeaving() {
  if (!started_ || ended_) return;
  if (next_ < replay_.frames.size()) leftEarly_ = true;
  conclude();
}

const RunEnd& ReplayPlayer::conclude() {
  if (started_ && !ended_ && !end_.gameOver)
    end_ = {false, 0, runFrame(), endStateHash(runtime_, 0, runFrame())};
  ended_ = true;
  return end_;
}

void ReplayPlayer::sceneBuilding(const std::string& name) {
  if (started_) return;
  if (name != replay_.scene) return;
  started_ = true;
  runtime_.setClocks(replay_.clocks);
  runtime_.random().seed(replay_.seed);
  // Emptied first, so a key the recording does not list reads as absent.
  settings_.deleteAll();
  for (const Setting& setting : replay_.settings) {
    if (const int* number = std::get_if<int>(&setting.value)) {
      settings_.setInt(setting.key, *number);
    } else {
      settings_.setString(setting.key, std::get<std::string>(setting.value));
    }
  }
}

void ReplayPlayer::gameOver(int score) {
  if (!started_ || ended_) return;
  end_ = {true, score, runFrame(), endStateHash(runtime_, score, runFrame())};
}

void ReplayPlayer::pressDuringFrame() {
  if (!started_ || ended_ || next_ == 0) return;
  // frameBegins has already moved next_ on, so the frame now playing is the one before it.
  for (const Click& click : replay_.frames[next_ - 1].clicks) {
    if (click.duringFrame) press(click);
  }
}

void ReplayPlayer::press(const Click& click) {
  Object* control = runtime_.find(click.control);
  Button* button = control ? control->get<Button>() : nullptr;
  // A button that is not there does nothing, as a bot's press of it did nothing.
  if (button) button->click();
}

void ReplayDriver::update() {
  if (auto* player = dynamic_cast<ReplayPlayer*>(runtime().frameObserver())) player->pressDuringFrame();
}

void addReplayDriver(Runtime& runtime) {
  Object& holder = runtime.createObject("ReplayDriver");
  runtime.keepAcrossLoads(holder);
  holder.add<ReplayDriver>();
}

}  // namespace engine::replay
