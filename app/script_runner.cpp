/*
 * Plays a text script against the harness, one command a line, and stops at the first line that
 * fails. run() counts the lines and hands each to runLine(), which splits it into a command and
 * arguments, then acts through the harness or reads the runtime directly. Each line therefore sees
 * the state the earlier ones left behind. Results are printed to the stream given at construction,
 * while a failure comes back as false with a message in `error`, to which run() adds the line
 * number.
 */
#include "app/script_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/run_limits.h"
#include "desktop/screenshot.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "hub/decimal.h"

namespace app {

namespace {

// A capital letter is turned into a key by its distance from 'A', so 'C' gives 2; this needs the
// letter keys to be numbered from 0 in alphabetical order. Other names must match the table
// exactly, case included.
std::optional<engine::Key> keyNamed(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<engine::Key>(name[0] - 'A');
  static const std::pair<const char*, engine::Key> named[] = {{"Space", engine::Key::Space},
                                                              {"Enter", engine::Key::Enter},
                                                              {"Escape", engine::Key::Escape},
                                                              {"Tab", engine::Key::Tab},
                                                              {"Backspace", engine::Key::Backspace},
                                                              {"Left", engine::Key::Left},
                                                              {"Right", engine::Key::Right},
                                                              {"Up", engine::Key::Up},
                                                              {"Down", engine::Key::Down}};
  for (const auto& [text, key] : named) {
    if (name == text) return key;
  }
  return std::nullopt;
}

// The error message prints this limit through a cast to int, so it has to stay a whole number that
// fits one.
constexpr double kMaxPointerCoordinate = 1e6;

// Accepts the text only if all of it is a number: for "1.5x" the parse ends before the x and the
// result is empty. from_chars also reads "inf" and "nan", so callers must check the range
// themselves.
std::optional<double> number(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The rest of the line after the first `words` words.
std::string restAfter(const std::string& line, int words) {
  std::size_t i = 0;
  for (int w = 0; w < words; ++w) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  // Drops a single space, so any further ones belong to the text: "type Name  hi" with two spaces
  // before the last word yields " hi". A line with nothing left yields an empty string.
  if (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

// Writes one tab-separated line per control, in draw order. The first kind that matches wins, so
// an object holding both a button and a label is listed as a button.
void printControls(engine::Runtime& runtime, std::ostream& out) {
  for (engine::Object* object : runtime.ui().drawOrder()) {
    const char* kind = nullptr;
    std::string text;
    bool interactable = false;
    if (auto* button = object->get<engine::Button>()) {
      kind = "button";
      interactable = button->interactable;
      // A button has no text of its own here; the label found among its children supplies it.
      if (auto* label = object->getInChildren<engine::Label>()) text = label->plainText();
    } else if (auto* field = object->get<engine::TextField>()) {
      kind = "field";
      interactable = field->interactable;
      text = field->displayText();
    } else if (auto* slider = object->get<engine::Slider>()) {
      kind = "slider";
      interactable = slider->interactable;
      text = std::to_string(slider->value());
    } else if (auto* label = object->get<engine::Label>()) {
      kind = "label";
      text = label->plainText();
    }
    // Objects in the draw order that are none of the four kinds, such as a plain image, are left
    // out.
    if (!kind) continue;
    out << object->name() << '\t' << kind << '\t' << text << '\t' << (interactable ? "interactable" : "-")
        << '\n';
  }
}

// A colour as #rrggbbaa.
std::string hexColor(const engine::Color& color) {
  // Clamping keeps each channel within two hex digits, so the '#', eight digits and the terminator
  // exactly fill the ten bytes below. A channel of 0.5 gives 127.5, which rounds to 128 and prints
  // as 80.
  auto byte = [](float channel) {
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
  };
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b),
                byte(color.a));
  return text;
}

// The text up to the last word, and the last word ("A B C 5" -> "A B C", "5").
std::pair<std::string, std::string> splitLastWord(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t space = text.rfind(' ');
  // A single word counts as the last word, with nothing before it.
  if (space == std::string::npos) return {"", text};
  std::string last = text.substr(space + 1);
  text.resize(space);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return {text, last};
}

// Null stands for both a name that is not found and an object that has no label.
engine::Label* shownLabel(engine::Runtime& runtime, const std::string& name) {
  engine::Object* object = runtime.find(name);
  return object ? object->get<engine::Label>() : nullptr;
}

}  // namespace

// Remembers how long the log is now, so that expect-log passes over lines written before the
// runner existed.
ScriptRunner::ScriptRunner(engine::Harness& harness, std::ostream& out)
    : harness_(harness), out_(out), logStart_(harness.runtime().log().lines().size()) {}

// Clicks a button by name, but first checks that it is found, interactable and not covered, so a
// script fails with the particular reason where a player's tap would not get through.
bool ScriptRunner::press(const std::string& name, std::string& error) {
  engine::Button* button = harness_.button(name);
  if (!button) {
    error = "no shown button named '" + name + "'";
    return false;
  }
  if (!button->interactable) {
    error = "button '" + name + "' is not interactable";
    return false;
  }
  // A tap lands on the topmost control at the button's centre: a panel over it takes it.
  engine::Runtime& runtime = harness_.runtime();
  const engine::Vec2 centre = engine::screenRectOf(button->object()).center();
  // A control on the button itself or on an object below it does not count as a cover, and neither
  // does finding no control at that point.
  if (engine::Component* top = runtime.ui().controlAt(centre);
      top && !top->object().isSelfOrBelow(button->object())) {
    error = "button '" + name + "' is covered by '" + top->object().name() + "' where a tap would land";
    return false;
  }
  if (!button->click()) {
    error = "button '" + name + "' is not interactable";
    return false;
  }
  return true;
}

// Looks for the text anywhere within a line, case included. The start is kept as an index, which
// relies on the log only growing during the script.
bool ScriptRunner::logSinceStartHolds(const std::string& text) const {
  const auto lines = harness_.runtime().log().lines();
  for (std::size_t i = logStart_; i < lines.size(); ++i) {
    if (lines[i].text.find(text) != std::string::npos) return true;
  }
  return false;
}

// Tests the condition before each frame and once more after the last, so a wait of 0 seconds still
// tests once without advancing, and a wait ends on the first frame where the condition holds.
template <class Reached>
bool ScriptRunner::waitUntil(double seconds, const Reached& reached) {
  // Rounds up to whole frames: 0.11 s at 60 frames a second is 6.6 and becomes 7. The small
  // subtraction keeps a quotient that lands a hair above 6 through floating-point error from
  // becoming 7.
  const auto frames = static_cast<long long>(std::ceil(seconds / harness_.frameTime() - 1e-9));
  for (long long i = 0; i < frames; ++i) {
    if (reached()) return true;
    harness_.frames(1);
  }
  return reached();
}

bool ScriptRunner::run(std::istream& script, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the one an editor
    // shows.
    ++number;
    // Files with Windows line endings leave a '\r' that would otherwise become part of names and
    // expected texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!runLine(line, error)) {
      error = "script line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

// Carries out one line. The words are split for checking and for simple arguments, while commands
// whose last argument may contain spaces cut it from the original line with restAfter(). The
// lambdas fill `error` and return a failing value, so a branch can return straight away.
bool ScriptRunner::runLine(const std::string& line, std::string& error) {
  std::istringstream words(line);
  std::string command;
  // Only a '#' at the start of the first word makes a comment; later in the line it is ordinary
  // text.
  if (!(words >> command) || command[0] == '#') return true;
  engine::Runtime& runtime = harness_.runtime();
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  auto fail = [&](std::string message) {
    error = std::move(message);
    return false;
  };
  // A number of seconds a line may run for; otherwise the error names the command.
  auto runSeconds = [&](const std::string& text) -> std::optional<double> {
    auto seconds = number(text);
    if (seconds && runnableSeconds(*seconds)) return seconds;
    error = "'" + command + "' " + secondsRefusal(text);
    return std::nullopt;
  };
  // Checks a minimum, not an exact count, because names and texts with spaces split into more
  // words than the form suggests.
  auto need = [&](std::size_t count, const char* form) {
    if (args.size() >= count) return true;
    error = "'" + command + "' needs " + form;
    return false;
  };

  if (command == "frames") {
    if (!need(1, "a number of frames")) return false;
    auto n = hub::parseInteger(args[0]);
    if (!n || !runnableFrames(*n)) return fail("'frames' " + framesRefusal(args[0]));
    harness_.frames(*n);
  } else if (command == "seconds") {
    if (!need(1, "a number of seconds")) return false;
    auto seconds = runSeconds(args[0]);
    if (!seconds) return false;
    harness_.seconds(*seconds);
  } else if (command == "press") {
    if (!need(1, "an object name")) return false;
    // The whole rest of the line is the name, so buttons with spaces in their names can be
    // pressed. The "type" command below has to take a one-word field name, because its text
    // follows.
    return press(restAfter(line, 1), error);
  } else if (command == "type") {
    if (!need(1, "a field name and a text")) return false;
    if (!harness_.textField(args[0])) return fail("no shown text field named '" + args[0] + "'");
    harness_.type(args[0], restAfter(line, 2));
  } else if (command == "pointer") {
    if (!need(3, "down|drag|up X Y")) return false;
    auto x = number(args[1]), y = number(args[2]);
    // Far off the 1080 x 1920 layout is still a place; NaN, infinity or beyond a float is none.
    const auto place = [](std::optional<double> v) { return v && std::abs(*v) <= kMaxPointerCoordinate; };
    if (!place(x) || !place(y)) {
      return fail("bad pointer position '" + args[1] + " " + args[2] + "': each must be a number from -" +
                  std::to_string(static_cast<int>(kMaxPointerCoordinate)) + " to " +
                  std::to_string(static_cast<int>(kMaxPointerCoordinate)));
    }
    // Both values are present and within the limit here, so reading them and narrowing them to
    // float is well defined.
    engine::Vec2 at{static_cast<float>(*x), static_cast<float>(*y)};
    if (args[0] == "down") {
      harness_.pointerDown(at);
    } else if (args[0] == "drag") {
      harness_.pointerMove(at);
    } else if (args[0] == "up") {
      harness_.pointerUp(at);
    } else {
      return fail("pointer action must be down, drag or up, not '" + args[0] + "'");
    }
  } else if (command == "key") {
    if (!need(2, "down|up|press KEY")) return false;
    auto key = keyNamed(args[1]);
    if (!key) return fail("unknown key '" + args[1] + "'");
    if (args[0] == "down") {
      harness_.keyDown(*key);
    } else if (args[0] == "up") {
      harness_.keyUp(*key);
    } else if (args[0] == "press") {
      harness_.pressKey(*key);
    } else {
      return fail("key action must be down, up or press, not '" + args[0] + "'");
    }
  } else if (command == "scene") {
    out_ << "scene: " << runtime.activeSceneName() << '\n';
  } else if (command == "label" || command == "expect-label") {
    if (!need(1, "an object name")) return false;
    engine::Label* label = shownLabel(runtime, args[0]);
    if (!label) return fail("no shown label named '" + args[0] + "'");
    if (command == "label") {
      out_ << args[0] << ": " << label->plainText() << " (" << hexColor(label->color) << ")\n";
    } else if (label->plainText() != restAfter(line, 2)) {
      return fail("label '" + args[0] + "' reads '" + label->plainText() + "', expected '" +
                  restAfter(line, 2) + "'");
    }
  } else if (command == "controls") {
    printControls(runtime, out_);
  } else if (command == "expect-scene") {
    if (!need(1, "a scene name")) return false;
    std::string name = restAfter(line, 1);
    if (runtime.activeSceneName() != name) {
      return fail("the active scene is '" + runtime.activeSceneName() + "', expected '" + name + "'");
    }
  } else if (command == "screenshot") {
    if (!need(1, "a file name")) return false;
    const std::string file = restAfter(line, 1);
    if (!desktop::renderScreenshot(runtime, file)) {
      // The newest log line is quoted as the reason, so it must be read before anything else is
      // logged.
      const auto lines = runtime.log().lines();
      return fail("could not write the screenshot " + file + (lines.empty() ? "" : ": " + lines.back().text));
    }
  } else if (command == "setting" || command == "expect-setting") {
    if (!need(2, "a key and a value")) return false;
    const std::string& key = args[0];
    const std::string value = restAfter(line, 2);
    // The form of the value picks the type for both commands: "12" goes through setInt and getInt,
    // "on" through setString and getString.
    const auto integer = hub::parseInteger(value);
    engine::Settings& settings = runtime.settings();
    if (command == "setting") {
      if (integer) {
        settings.setInt(key, *integer);
      } else {
        settings.setString(key, value);
      }
      // Ends the "setting" command here; what follows in this branch serves "expect-setting"
      // alone.
      return true;
    }
    // Checked before reading, so an absent key is reported as absent and not as a value that
    // differs.
    if (!settings.hasKey(key)) return fail("there is no setting '" + key + "', expected '" + value + "'");
    // An integer is turned back into text, since the comparison below is between strings.
    const std::string stored = integer ? std::to_string(settings.getInt(key)) : settings.getString(key);
    if (stored != value)
      return fail("setting '" + key + "' reads '" + stored + "', expected '" + value + "'");
  } else if (command == "expect-log") {
    if (!need(1, "a text")) return false;
    const std::string text = restAfter(line, 1);
    if (!logSinceStartHolds(text)) return fail("no log line since the script started holds '" + text + "'");
  } else if (command == "wait-until-label") {
    if (!need(3, "a label name, a text and a number of seconds")) return false;
    // The text may contain spaces because the seconds are taken from the end: "wait-until-label
    // Score 10 pts 5" waits up to 5 seconds for "10 pts".
    auto [text, secondsText] = splitLastWord(restAfter(line, 2));
    auto seconds = runSeconds(secondsText);
    if (!seconds) return false;
    const std::string& name = args[0];
    // Looks the label up afresh at every test, since the frames in between can replace the scene
    // and its objects; a pointer kept from before could dangle.
    auto reads = [&] {
      engine::Label* label = shownLabel(runtime, name);
      return label && label->plainText() == text;
    };
    if (!waitUntil(*seconds, reads)) {
      // Found again after the wait for the same reason, and possibly null, which the message tells
      // apart from a wrong text.
      engine::Label* label = shownLabel(runtime, name);
      return fail("label '" + name + "' did not read '" + text + "' within " + secondsText + " s (" +
                  (label ? "it reads '" + label->plainText() + "'" : "there is no shown label of that name") +
                  ")");
    }
  } else if (command == "wait-until-scene") {
    if (!need(2, "a scene name and a number of seconds")) return false;
    // Works for scene names with spaces: "wait-until-scene Login New 5" splits into "Login New"
    // and "5".
    auto [name, secondsText] = splitLastWord(restAfter(line, 1));
    auto seconds = runSeconds(secondsText);
    if (!seconds) return false;
    if (!waitUntil(*seconds, [&] { return runtime.activeSceneName() == name; })) {
      return fail("the scene '" + name + "' was not loaded within " + secondsText +
                  " s (the active scene is '" + runtime.activeSceneName() + "')");
    }
  } else {
    error = "unknown command '" + command + "'";
    return false;
  }
  return true;
}

}  // namespace app
