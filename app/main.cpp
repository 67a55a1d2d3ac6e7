// arcadehub: the hub's executable. Reads the configuration, wires the outside services and the
// scene list, then plays in a window, headless, from a script, with a bot or into a screenshot.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/config_loader.h"
#include "app/scenes.h"
#include "app/script_runner.h"
#include "app/services.h"
#include "engine/harness.h"
#include "engine/runtime.h"

namespace {

int fail(const std::string& message, int code = 2) {
  std::fprintf(stderr, "arcadehub: %s\n", message.c_str());
  return code;
}

int runHeadless(engine::Runtime& runtime, const app::CommandLine& line) {
  engine::Harness harness(runtime);
  runtime.start();
  if (line.script) {
    std::ifstream script(*line.script);
    if (!script) return fail("cannot read the script " + *line.script);
    app::ScriptRunner runner(harness, std::cout);
    std::string error;
    if (!runner.run(script, error)) return fail(error, 1);
    return 0;
  }
  harness.frames(line.frames.value_or(0));
  return 0;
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
  if (line->headless && !line->frames && !line->script && !line->bot) {
    return fail("--headless needs --frames N, --script FILE or --bot GAME --seconds S");
  }

  engine::RuntimeOptions options;
  options.seed = config->seed;
  engine::Runtime runtime(options);
  runtime.provide(std::make_shared<hub::Config>(*config));
  app::registerScenes(runtime.scenes());
  bool headless = line->headless || line->screenshot.has_value();
  app::Services services(runtime, *config, headless);

  if (line->headless) return runHeadless(runtime, *line);
  return fail("the window front end is not built in yet; use --headless");
}
