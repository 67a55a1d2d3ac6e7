// arcadehub: the hub's executable. Reads the configuration, wires the outside services and the
// scene list, then plays in a window, headless, from a script, with a bot or into a screenshot.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/config_loader.h"
#include "app/data_folder_lock.h"
#include "app/script_runner.h"
#include "desktop/ad_overlay.h"
#include "desktop/screenshot.h"
#include "desktop/window.h"
#include "engine/harness.h"
#include "engine/replay/replay_format.h"
#include "engine/replay/replay_player.h"
#include "platform/device/local_device.h"
#include "runcheck/best_runs.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "runcheck/replay_run.h"
#include "runcheck/replayed_advertising.h"
#include "runcheck/sample_runs.h"

namespace {

int fail(const std::string& message, int code = 2) {
  std::fprintf(stderr, "arcadehub: %s\n", message.c_str());
  return code;
}

int unknownScene(const std::string& name) {
  return fail("there is no scene named '" + name + "'");
}

int runScript(engine::Harness& harness, const std::string& path) {
  std::ifstream script(path);
  if (!script) return fail("cannot read the script " + path);
  app::ScriptRunner runner(harness, std::cout);
  std::string error;
  if (!runner.run(script, error)) return fail(error, 1);
  return 0;
}

// Lets the bot play, then its round go on to its game over, and writes the longest run that
// ended in a game over, as a device would send it.
int recordBot(runcheck::HubProcess& hub, engine::Harness& harness, const app::CommandLine& line) {
  engine::replay::Replay run;
  std::string report, error;
  if (!runcheck::recordBotRun(hub, harness, *line.bot, *line.seconds, run, report)) {
    return fail("the " + *line.bot + " bot recorded no run that ended in a game over");
  }
  if (!runcheck::writeWholeFile(*line.record, engine::replay::encode(run), error)) return fail(error, 1);
  std::cout << report << '\n';
  return 0;
}

int runHeadless(const hub::Config& config, const app::CommandLine& line) {
  runcheck::HubProcess hub(config, true);
  if (line.scene && !hub.hasScene(*line.scene)) return unknownScene(*line.scene);
  engine::Harness harness(hub.runtime());
  if (line.scene) {
    hub.startAt(harness, *line.scene);
  } else {
    hub.runtime().start();
  }
  if (line.script) return runScript(harness, *line.script);
  if (line.bot && line.record) return recordBot(hub, harness, line);
  if (line.bot) {
    std::string report;
    if (!runcheck::playBot(harness, *line.bot, *line.seconds, report))
      return fail("no bot plays " + *line.bot);
    std::cout << report << '\n';
    return 0;
  }
  harness.frames(*line.frames);
  return 0;
}

// Starts the hub (its first scene carries the persistent components), moves to the asked
// scene, plays the asked frames or lets the bot play, then draws one frame into a PNG.
int runScreenshot(const hub::Config& config, const app::CommandLine& line) {
  runcheck::HubProcess hub(config, true);
  engine::Runtime& runtime = hub.runtime();
  if (!hub.hasScene(*line.scene)) return unknownScene(*line.scene);
  engine::Harness harness(runtime);
  hub.startAt(harness, *line.scene);
  if (line.bot) {
    std::string report;
    if (!runcheck::playBot(harness, *line.bot, *line.seconds, report))
      return fail("no bot plays " + *line.bot);
  }
  harness.frames(line.frames.value_or(30));
  if (!desktop::renderScreenshot(runtime, *line.screenshot)) {
    return fail("could not write " + *line.screenshot + " (the reason is logged above)", 1);
  }
  return 0;
}

// With --scene the hub starts there, the way a screenshot of that scene does.
int runWindow(const hub::Config& config, const std::optional<std::string>& scene) {
  // The overlay runs on the runtime's unscaled clock, so it goes on behind a paused game.
  engine::Runtime* clockSource = nullptr;
  auto overlay = std::make_unique<desktop::AdOverlay>(
      [&clockSource] { return clockSource ? clockSource->unscaledTime() : 0.0; });
  desktop::AdOverlay& ads = *overlay;
  runcheck::HubProcess hub(config, false, std::move(overlay));
  clockSource = &hub.runtime();
  if (scene && !hub.hasScene(*scene)) return unknownScene(*scene);
  std::string reason;
  if (!desktop::displayAvailable(reason)) {
    return fail("no display to open a window on (" + reason +
                    "); use --headless to run without one, or --screenshot FILE.png --scene NAME",
                1);
  }
  if (scene) {
    engine::Harness harness(hub.runtime());
    hub.startAt(harness, *scene);
  }
  return desktop::runWindow(hub.runtime(), ads, &hub.services().device(), desktop::WindowOptions{});
}

// A stored run, played headless: prints how it ended (or draws its last frame). Exit code 1 when
// it could not be played or did not end as it claims.
int runReplayHeadless(const hub::Config& config, const std::string& bytes, const app::CommandLine& line) {
  bool drawn = true;
  auto draw = [&](runcheck::HubProcess& hub) {
    if (line.screenshot) drawn = desktop::renderScreenshot(hub.runtime(), *line.screenshot);
  };
  const runcheck::ReplayVerdict verdict = runcheck::replayStored(bytes, config, draw);
  std::cout << runcheck::verdictJson(verdict) << '\n';
  if (!verdict.played) return fail("cannot play " + *line.replay + ": " + verdict.error, 1);
  if (!drawn) return fail("could not write " + *line.screenshot + " (the reason is logged above)", 1);
  return verdict.matches ? 0 : 1;
}

// A stored run in a window, at the pace it was played; after its last frame the window shows
// how it ended until it is closed.
int runReplayWindow(const hub::Config& config, const std::string& bytes, const std::string& path) {
  std::string error;
  auto run = engine::replay::decode(bytes, error);
  if (!run) return fail("cannot play " + path + ": " + error, 1);
  if (auto why = runcheck::replayRefusal(*run, config)) return fail("cannot play " + path + ": " + *why, 1);
  engine::Runtime* clockSource = nullptr;
  auto overlay = std::make_unique<desktop::AdOverlay>(
      [&clockSource] { return clockSource ? clockSource->unscaledTime() : 0.0; });
  desktop::AdOverlay& ads = *overlay;
  runcheck::HubProcess hub(config, false, std::move(overlay));
  clockSource = &hub.runtime();
  std::string reason;
  if (!desktop::displayAvailable(reason)) {
    return fail("no display to open a window on (" + reason + "); add --headless or --screenshot FILE.png",
                1);
  }
  engine::replay::ReplayPlayer player(hub.runtime(), *run);
  hub.runtime().provide<platform::Advertising>(std::make_shared<runcheck::ReplayedAdvertising>(player));
  runcheck::startReplay(hub, *run);
  return desktop::runWindow(hub.runtime(), ads, &hub.services().device(), desktop::WindowOptions{});
}

int runReplay(const hub::Config& config, const app::CommandLine& line) {
  std::string bytes, error;
  if (!runcheck::readWholeFile(*line.replay, bytes, error)) return fail(error, 1);
  if (line.headless || line.screenshot) return runReplayHeadless(config, bytes, line);
  return runReplayWindow(config, bytes, *line.replay);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto line = app::parseCommandLine(args, error);
  if (!line) return fail(error);
  if (line->help) {
    std::fputs(app::usage().c_str(), stdout);
    return 0;
  }
  auto config = app::loadConfig(
      *line, [](const char* name) { return std::getenv(name); }, error);
  if (!config) return fail(error);
  // A bot, or a stored run played again, plays in a sandbox of its own, never in the player's
  // folder or cloud.
  std::optional<runcheck::BotSandbox> botSandbox;
  if (line->replay) {
    botSandbox.emplace(*config);
    if (!botSandbox->ok()) return fail(botSandbox->error(), 1);
    hub::Config sandboxed = botSandbox->config();
    // The run brings its own seed; the hub needs none drawn (nor a line saying it drew one).
    sandboxed.seed = 0;
    return runReplay(sandboxed, *line);
  }
  if (line->bot) {
    botSandbox.emplace(*config);
    if (!botSandbox->ok()) return fail(botSandbox->error(), 1);
    config = botSandbox->config();
    std::fprintf(stderr, "arcadehub: %s\n", runcheck::BotSandbox::kNotice);
  }
  const app::DataFolderLock dataFolderLock(config->dataDir);
  if (dataFolderLock.refusal()) return fail(*dataFolderLock.refusal());

  // Runs without a window (scripts, bots, screenshots) replay exactly, so they keep seed 0 unless
  // given one; a player's window draws a fresh seed at every launch.
  if ((line->screenshot || line->headless) && !config->seed) config->seed = 0;
  if (line->screenshot) return runScreenshot(*config, *line);
  if (line->headless) {
    if (!line->frames && !line->script && !line->bot) {
      return fail("--headless needs --frames N, --script FILE or --bot GAME --seconds S");
    }
    return runHeadless(*config, *line);
  }
  return runWindow(*config, line->scene);
}
