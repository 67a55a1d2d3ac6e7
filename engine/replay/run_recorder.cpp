/*
 * Builds a Replay while a play scene runs. sceneBuilding opens run_ with its seed and clocks,
 * frameBegins adds a frame at a time, and the button, video and game over calls attach their
 * events to the frame then current. finish closes the run, adds the settings it found and passes
 * it to runEnded_ and the listeners; outside a run these calls record nothing.
 */
#include "engine/replay/run_recorder.h"

#include <cmath>

#include "engine/replay/end_state.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"

namespace engine::replay {

RunRecorder::RunRecorder(Runtime& runtime, std::string appVersion,
                         std::map<std::string, std::string> playScenes, RunEnded runEnded)
    : runtime_(runtime),
      appVersion_(std::move(appVersion)),
      playScenes_(std::move(playScenes)),
      runEnded_(std::move(runEnded)),
      store_(runtime.settings()),
      settings_(store_) {
  runtime_.setSettings(&settings_);
  runtime_.setFrameObserver(this);
}

RunRecorder::~RunRecorder() {
  if (runtime_.frameObserver() == this) runtime_.setFrameObserver(nullptr);
  if (&runtime_.settings() == &settings_) runtime_.setSettings(&store_);
}

// The end hash is taken first, while run_ still holds the frames that runFrame() counts and the
// scene stands as the run left it.
void RunRecorder::finish() {
  if (!run_) return;
  if (!run_->end.gameOver) run_->end = {false, 0, runFrame(), endStateHash(runtime_, 0, runFrame())};
  lastRun_ = std::move(*run_);
  run_.reset();
  clicksBefore_.clear();
  lastRun_->settings = settings_.endRun();
  if (runEnded_) runEnded_(*lastRun_);
  for (const RunEnded& listener : listeners_) listener(*lastRun_);
}

std::uint32_t RunRecorder::runFrame() const {
  return run_ && !run_->frames.empty() ? static_cast<std::uint32_t>(run_->frames.size() - 1) : 0;
}

std::optional<RunRecorder::VideoTicket> RunRecorder::rewardedShown() {
  if (!run_) return std::nullopt;
  run_->videos.push_back({});
  return VideoTicket{runNumber_, run_->videos.size() - 1};
}

// The run number in the ticket keeps a late reward out of a newer run, where the same index could
// belong to another video.
void RunRecorder::rewardGranted(const VideoTicket& ticket, const std::string& type, int amount) {
  if (!run_ || ticket.run != runNumber_ || ticket.video >= run_->videos.size()) return;
  run_->videos[ticket.video] = {true, runFrame(), type, amount};
}

double RunRecorder::frameBegins(double frameTime) {
  if (!run_) return frameTime;
  Frame frame;
  // The rounded time is also returned, so the live run steps by what the replay will: 1.0 / 60
  // becomes 0.016667 in both.
  frame.time = std::round(frameTime * 1e6) / 1e6;
  frame.input = runtime_.input().next();
  // Worked out by the UI in the frame itself, so not part of what drives the run.
  frame.input.pointerOverUi = false;
  frame.clicks = std::move(clicksBefore_);
  clicksBefore_.clear();
  run_->frames.push_back(std::move(frame));
  return run_->frames.back().time;
}

void RunRecorder::sceneBuilding(const std::string& name) {
  auto play = playScenes_.find(name);
  if (play == playScenes_.end()) return;
  Replay run;
  run.appVersion = appVersion_;
  run.game = play->second;
  run.scene = name;
  // The generator is reseeded with a number drawn from itself, so this one number is enough to
  // restore it.
  run.seed = runtime_.random().bits();
  runtime_.random().seed(run.seed);
  run.clocks = runtime_.clocks();
  run_ = std::move(run);
  ++runNumber_;
  settings_.beginRun();
}

void RunRecorder::buttonPressedByCode(const Button& button) {
  if (!run_) return;
  Click click{button.object().name(), runtime_.inFrame()};
  // A press during the frame that built the scene comes before the run has any frame, so it is
  // kept for the first one as a press between frames.
  if (click.duringFrame && !run_->frames.empty()) {
    run_->frames.back().clicks.push_back(std::move(click));
  } else {
    click.duringFrame = false;
    clicksBefore_.push_back(std::move(click));
  }
}

void RunRecorder::gameOver(int score) {
  if (!run_) return;
  // A later game over in the same run replaces this one.
  run_->end = {true, score, runFrame(), endStateHash(runtime_, score, runFrame())};
}

}  // namespace engine::replay
