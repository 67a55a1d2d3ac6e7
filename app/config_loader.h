#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hub/config.h"

namespace app {

// The command line of arcadehub.
struct CommandLine {
  bool headless = false;
  std::optional<int> frames;
  std::optional<std::string> script;
  std::optional<std::string> bot;
  std::optional<double> seconds;
  std::optional<std::string> screenshot;
  std::optional<std::string> scene;
  // A stored run to play again (in a window; headless with --headless or --screenshot).
  std::optional<std::string> replay;
  // Where a headless bot's run is written in its stored form (the run a device would send).
  std::optional<std::string> record;
  std::optional<std::string> configFile;
  bool help = false;
  // Settings given on the command line, applied over the file and the environment.
  std::vector<std::pair<std::string, std::string>> overrides;
};

// Parses the arguments; on a bad argument returns nothing and fills `error` with one line.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);

std::string usage();

// Builds the configuration: compiled-in defaults, then the config file (JSON, the --config file or
// arcadehub.json in the data folder when present), then ARCADEHUB_* environment variables, then
// the command line. Returns nothing, with one clear line in `error`, for a value that is wrong.
// `getenv` is handed in so tests control the environment.
std::optional<hub::Config> loadConfig(const CommandLine& commandLine,
                                      const std::function<const char*(const char*)>& getenv,
                                      std::string& error);

}  // namespace app
