#pragma once

#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/harness.h"

namespace app {

// What a script command works on.
struct ScriptContext {
  engine::Harness& harness;
  std::ostream& out;
  std::size_t logStart;  // log lines written before the script started are not seen by expect-log
};

// One line of a script, split into its command and the words after it.
struct ScriptLine {
  std::string text;
  std::string command;
  std::vector<std::string> args;

  // The rest of the line after its first `words` words (the command is the first).
  std::string rest(int words) const;
};

// One command of the automation scripts. The table of these drives the runner, its `help` and
// the table of docs/AUTOMATION.md (a test keeps the two in step).
struct ScriptCommand {
  std::string_view name;
  std::string_view arguments;  // as the help writes them: "NAME TEXT..."
  std::size_t minimumArguments;
  std::string_view needs;    // what a line with too few words is told it needs
  std::string_view summary;  // one line for the help
  bool (*run)(ScriptContext& context, const ScriptLine& line, std::string& error);
};

std::span<const ScriptCommand> scriptCommands();
const ScriptCommand* findScriptCommand(std::string_view name);

// Every command with its arguments and summary, one a line.
std::string scriptHelp();

}  // namespace app
