#pragma once

#include <iosfwd>
#include <string>

#include "engine/harness.h"

namespace app {

// Runs an automation script against a headless hub, one command a line:
//
//   frames N              advance N frames
//   seconds S             advance S seconds
//   press NAME            press the shown, interactable button on the object NAME
//   type NAME TEXT...     replace the text of the text field NAME (the rest of the line)
//   pointer down|drag|up X Y   the pointer at reference-layout coordinates (1080 x 1920)
//   key down|up|press KEY      a key: A-Z, Space, Enter, Escape, Tab, Backspace, Left, Right, Up, Down
//   scene                 print the active scene
//   label NAME            print the text of the label on the object NAME
//   controls              print the shown controls of the scene: name, kind, text, interactable
//   expect-scene NAME     stop with an error unless the active scene is NAME
//   expect-label NAME TEXT...  stop with an error unless the label reads TEXT
//
// Blank lines and lines starting with # are skipped. An unknown command, or a control that is
// not there, stops the script with one clear message naming the line.
class ScriptRunner {
 public:
  ScriptRunner(engine::Harness& harness, std::ostream& out) : harness_(harness), out_(out) {}

  // Returns true when every line ran; otherwise `error` holds the message.
  bool run(std::istream& script, std::string& error);
  bool runLine(const std::string& line, std::string& error);

 private:
  engine::Harness& harness_;
  std::ostream& out_;
};

}  // namespace app
