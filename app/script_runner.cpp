/*
 * Reads a script line by line, splits each line into words, finds its command in the table and
 * runs it, stopping at the first failure.
 */
#include "app/script_runner.h"

#include <istream>
#include <sstream>

namespace app {

// The log size is taken here, at construction, not when run starts.
ScriptRunner::ScriptRunner(engine::Harness& harness, std::ostream& out)
    : context_{harness, out, harness.runtime().log().lines().size()} {}

bool ScriptRunner::run(std::istream& script, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    // getline leaves the carriage return of a Windows line ending, which would otherwise end up in
    // rest().
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!runLine(line, error)) {
      error = "script line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

bool ScriptRunner::runLine(const std::string& text, std::string& error) {
  ScriptLine line{text, {}, {}};
  std::istringstream words(text);
  if (!(words >> line.command) || line.command[0] == '#') return true;
  for (std::string word; words >> word;) line.args.push_back(word);

  const ScriptCommand* command = findScriptCommand(line.command);
  if (!command) {
    error = "unknown command '" + line.command + "' (the command help lists them)";
    return false;
  }
  if (line.args.size() < command->minimumArguments) {
    error = "'" + line.command + "' needs " + std::string(command->needs);
    return false;
  }
  return command->run(context_, line, error);
}

}  // namespace app
