#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/harness.h"

namespace app {

// Runs an automation script against a headless hub, one command a line:
//
//   frames N              advance N frames (at most a day of them)
//   seconds S             advance S seconds (at most a day)
//   press NAME            press the shown, interactable button on the object NAME, as a tap on its
//                         centre would: a control or panel drawn over it takes the tap instead
//   type NAME TEXT...     replace the text of the text field NAME (the rest of the line)
//   pointer down|drag|up X Y   the pointer at reference-layout coordinates (1080 x 1920)
//   key down|up|press KEY      a key: A-Z, Space, Enter, Escape, Tab, Backspace, Left, Right, Up, Down
//   scene                 print the active scene
//   label NAME            print the text and colour of the label on the object NAME
//   controls              print the shown controls of the scene: name, kind, text, interactable
//   screenshot FILE       draw the current frame into a PNG file
//   setting KEY VALUE     store a setting: an integer when VALUE is one, else the text
//   expect-setting KEY VALUE   stop with an error unless the setting reads VALUE
//   expect-scene NAME     stop with an error unless the active scene is NAME
//   expect-label NAME TEXT...  stop with an error unless the label reads TEXT
//   expect-log TEXT...    stop with an error unless a log line since the script started holds TEXT
//   wait-until-label NAME TEXT... SECONDS   run frames until the label reads TEXT, at most SECONDS
//   wait-until-scene NAME SECONDS           run frames until NAME is the active scene, at most SECONDS
//
// Blank lines and lines starting with # are skipped. An unknown command, or a control that is
// not there, stops the script with one clear message naming the line.
class ScriptRunner {
 public:
  // Log lines written before this are not seen by expect-log.
  ScriptRunner(engine::Harness& harness, std::ostream& out);

  // Returns true when every line ran; otherwise `error` holds the message.
  bool run(std::istream& script, std::string& error);
  bool runLine(const std::string& line, std::string& error);

 private:
  bool press(const std::string& name, std::string& error);
  bool logSinceStartHolds(const std::string& text) const;
  // Runs frames until `reached` holds or `seconds` have passed; true when it held.
  template <class Reached>
  bool waitUntil(double seconds, const Reached& reached);

  engine::Harness& harness_;
  std::ostream& out_;
  std::size_t logStart_;
};

}  // namespace app
