#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script_commands.h"
#include "engine/harness.h"

namespace app {

// Runs an automation script against a headless hub, one command a line. The commands are the table
// of script_commands.cpp (`help` prints it; docs/AUTOMATION.md describes each). Blank lines and
// lines starting with # are skipped. An unknown command, or a control that is not there, stops
// the script with one clear message naming the line.
class ScriptRunner {
 public:
  // Log lines written before this are not seen by expect-log.
  ScriptRunner(engine::Harness& harness, std::ostream& out);

  // Returns true when every line ran; otherwise `error` holds the message.
  bool run(std::istream& script, std::string& error);
  bool runLine(const std::string& line, std::string& error);

 private:
  ScriptContext context_;
};

}  // namespace app
