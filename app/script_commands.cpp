/*
 * Implements the automation script commands as a table of plain functions, together with the
 * lookup and the help text built from that table. A command function receives the split line,
 * drives or inspects the runtime through the harness, and prints its answers to the context's
 * stream. When a line cannot be carried out it returns false with the message in `error`. The
 * functions index `args` without checking, so the caller must compare the word count with
 * minimumArguments first. Names and texts that may hold spaces are cut from the raw line with
 * ScriptLine::rest, single words come from `args`.
 */
#include "app/script_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "app/run_limits.h"
#include "desktop/screenshot.h"
#include "engine/render/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "hub/decimal.h"

namespace app {

// Works on the raw text, because `args` has lost the spacing between words. When the line has no
// more than `words` words the scan stops at the end and the result is empty.
std::string ScriptLine::rest(int words) const {
  std::size_t i = 0;
  for (int w = 0; w < words; ++w) {
    while (i < text.size() && text[i] == ' ') ++i;
    while (i < text.size() && text[i] != ' ') ++i;
  }
  // Drops just one separating space, so further ones belong to the text: rest(2) of "type Name
  // hi" is " hi".
  if (i < text.size() && text[i] == ' ') ++i;
  return text.substr(i);
}

namespace {

// Small enough that a coordinate fits a float and that the limit can be printed as an int in the
// refusal.
constexpr double kMaxPointerCoordinate = 1e6;

// Returns false so that a command can set its message and stop in one return statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Names are case-sensitive: "a" or "space" gives no key.
std::optional<engine::Key> keyNamed(const std::string& name) {
  // Relies on engine::Key starting with A to Z in alphabetical order: "C" becomes value 2.
  // Reordering that enum would silently press other keys.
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

// from_chars ignores the locale and takes no leading space or plus sign. It does accept "inf" and
// "nan", so callers must check the range themselves.
std::optional<double> number(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "5s" parses as 5 but stops before the "s", and is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number of seconds a line may run for; otherwise the error names the command.
std::optional<double> runSeconds(const ScriptLine& line, const std::string& text, std::string& error) {
  auto seconds = number(text);
  // Unreadable text and a number out of range share one refusal, which quotes the text as the
  // script wrote it.
  if (seconds && runnableSeconds(*seconds)) return seconds;
  error = "'" + line.command + "' " + secondsRefusal(text);
  return std::nullopt;
}

// A colour as #rrggbbaa.
std::string hexColor(const engine::Color& color) {
  auto byte = [](float channel) {
    // Clamping keeps a channel brighter than 1 or below 0 within two hex digits. A channel of 0.5
    // gives 127.5, rounds to 128 and prints as 80.
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
  };
  // One '#', eight digits and the terminating null fill the ten bytes exactly.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(color.r), byte(color.g), byte(color.b),
                byte(color.a));
  return text;
}

// A position as "x y z" with two decimals.
std::string positionText(engine::Vec3 position) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", position.x, position.y, position.z);
  return text;
}

// The text up to the last word, and the last word ("A B C 5" -> "A B C", "5").
std::pair<std::string, std::string> splitLastWord(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t space = text.rfind(' ');
  // A lone word counts as the last word and leaves the first part empty.
  if (space == std::string::npos) return {"", text};
  std::string last = text.substr(space + 1);
  text.resize(space);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return {text, last};
}

// Null both when no object is found and when the object itself carries no label, so callers report
// the two cases with one message. Labels on its children are not looked at.
engine::Label* shownLabel(engine::Runtime& runtime, const std::string& name) {
  engine::Object* object = runtime.find(name);
  return object ? object->get<engine::Label>() : nullptr;
}

// Every object of the scene below `object`, shown or not, in scene order.
template <class Visit>
void forEachObject(engine::Object& object, const Visit& visit) {
  // A parent is visited before its children, which gives the scene order. The visitor cannot end
  // the walk early.
  visit(object);
  for (engine::Object* child : object.children()) forEachObject(*child, visit);
}

template <class Visit>
void forEachObject(engine::Runtime& runtime, const Visit& visit) {
  for (engine::Object* root : runtime.roots()) forEachObject(*root, visit);
}

// Searches the whole tree by exact name. When several objects share the name, the first in scene
// order wins; the walk still goes on to the end, so `found` must not be overwritten.
engine::Object* objectShownOrNot(engine::Runtime& runtime, const std::string& name) {
  engine::Object* found = nullptr;
  forEachObject(runtime, [&](engine::Object& object) {
    if (!found && object.name() == name) found = &object;
  });
  return found;
}

// Runs frames until `reached` holds or `seconds` have passed; true when it held.
template <class Reached>
bool waitUntil(engine::Harness& harness, double seconds, const Reached& reached) {
  // Rounds up so that the wait is not shorter than asked. The small margin absorbs division error:
  // 1 s at 1/60 s a frame should be 60 frames, and a quotient a hair above 60 would otherwise cost
  // a 61st.
  const auto frames = static_cast<long long>(std::ceil(seconds / harness.frameTime() - 1e-9));
  for (long long i = 0; i < frames; ++i) {
    // Tested before each frame, so a condition that already holds costs no frame.
    if (reached()) return true;
    harness.frames(1);
  }
  // The last frame may have brought the condition about, so it gets one more look.
  return reached();
}

bool runFrames(ScriptContext& context, const ScriptLine& line, std::string& error) {
  auto n = hub::parseInteger(line.args[0]);
  // The count is checked before the harness is touched, so a refused line advances nothing.
  if (!n || !runnableFrames(*n)) return fail(error, "'frames' " + framesRefusal(line.args[0]));
  context.harness.frames(*n);
  return true;
}

// A window's frames are not all alike; a frame time outside what the runtime plays is refused.
bool runFrameTime(ScriptContext& context, const ScriptLine& line, std::string& error) {
  auto seconds = number(line.args[0]);
  // Written as !(x > 0) so that NaN, which compares false with everything, is refused too.
  if (!seconds || !(*seconds > 0) || *seconds > engine::Runtime::kMaxFrameTime) {
    return fail(error,
                "'frame-time' needs a number of seconds above 0 and at most 1/3, not '" + line.args[0] + "'");
  }
  // Stays in force for the lines that follow and changes how many frames a wait takes: at 0.1 s a
  // frame, a wait of 1 s runs at most 10.
  context.harness.setFrameTime(*seconds);
  return true;
}

bool runSecondsCommand(ScriptContext& context, const ScriptLine& line, std::string& error) {
  auto seconds = runSeconds(line, line.args[0], error);
  if (!seconds) return false;
  context.harness.seconds(*seconds);
  return true;
}

// A tap lands on the topmost control at the button's centre: a panel over it takes it.
bool runPress(ScriptContext& context, const ScriptLine& line, std::string& error) {
  // The rest of the line is the name, so a button name may contain spaces.
  const std::string name = line.rest(1);
  engine::Button* button = context.harness.button(name);
  if (!button) return fail(error, "no shown button named '" + name + "'");
  if (!button->interactable) return fail(error, "button '" + name + "' is not interactable");
  engine::Runtime& runtime = context.harness.runtime();
  const engine::Vec2 centre = engine::screenRectOf(button->object()).center();
  // Asks the UI what a tap at that point would hit. A hit on the button or on something below it,
  // such as its own label, counts as the button; when there is no control at the point, nothing
  // covers it and the press goes on.
  if (engine::Component* top = runtime.ui().controlAt(centre);
      top && !top->object().isSelfOrBelow(button->object())) {
    return fail(error,
                "button '" + name + "' is covered by '" + top->object().name() + "' where a tap would land");
  }
  // The click reports for itself whether it was taken, so a refusal at this point also stops the
  // script.
  if (!button->click()) return fail(error, "button '" + name + "' is not interactable");
  return true;
}

bool runType(ScriptContext& context, const ScriptLine& line, std::string& error) {
  if (!context.harness.textField(line.args[0]))
    return fail(error, "no shown text field named '" + line.args[0] + "'");
  // The text keeps its inner spacing. With a name alone rest(2) is empty, which is why the table
  // asks for just one word: such a line empties the field.
  context.harness.type(line.args[0], line.rest(2));
  return true;
}

// Far off the 1080 x 1920 layout is still a place; NaN, infinity or beyond a float is none.
bool runPointer(ScriptContext& context, const ScriptLine& line, std::string& error) {
  auto x = number(line.args[1]), y = number(line.args[2]);
  // Missing, NaN and infinite values all fail this test, so the float conversions below stay in
  // range.
  const auto place = [](std::optional<double> v) { return v && std::abs(*v) <= kMaxPointerCoordinate; };
  if (!place(x) || !place(y)) {
    const std::string limit = std::to_string(static_cast<int>(kMaxPointerCoordinate));
    return fail(error, "bad pointer position '" + line.args[1] + " " + line.args[2] +
                           "': each must be a number from -" + limit + " to " + limit);
  }
  const engine::Vec2 at{static_cast<float>(*x), static_cast<float>(*y)};
  // The action is looked at after the coordinates, so a line with both wrong is told about the
  // position.
  const std::string& action = line.args[0];
  if (action == "down") {
    context.harness.pointerDown(at);
  } else if (action == "drag") {
    context.harness.pointerMove(at);
  } else if (action == "up") {
    context.harness.pointerUp(at);
  } else {
    return fail(error, "pointer action must be down, drag or up, not '" + action + "'");
  }
  return true;
}

bool runKey(ScriptContext& context, const ScriptLine& line, std::string& error) {
  // The key is resolved before the action, so nothing is sent to the harness for a name that is
  // not in the list.
  auto key = keyNamed(line.args[1]);
  if (!key) return fail(error, "unknown key '" + line.args[1] + "'");
  const std::string& action = line.args[0];
  if (action == "down") {
    context.harness.keyDown(*key);
  } else if (action == "up") {
    context.harness.keyUp(*key);
  } else if (action == "press") {
    context.harness.pressKey(*key);
  } else {
    return fail(error, "key action must be down, up or press, not '" + action + "'");
  }
  return true;
}

bool runScene(ScriptContext& context, const ScriptLine&, std::string&) {
  context.out << "scene: " << context.harness.runtime().activeSceneName() << '\n';
  return true;
}

bool runLabel(ScriptContext& context, const ScriptLine& line, std::string& error) {
  engine::Label* label = shownLabel(context.harness.runtime(), line.args[0]);
  if (!label) return fail(error, "no shown label named '" + line.args[0] + "'");
  context.out << line.args[0] << ": " << label->plainText() << " (" << hexColor(label->color) << ")\n";
  return true;
}

// The comparison is exact, including case and trailing spaces. A line with only the label name
// expects an empty label.
bool runExpectLabel(ScriptContext& context, const ScriptLine& line, std::string& error) {
  engine::Label* label = shownLabel(context.harness.runtime(), line.args[0]);
  if (!label) return fail(error, "no shown label named '" + line.args[0] + "'");
  if (label->plainText() != line.rest(2)) {
    return fail(error, "label '" + line.args[0] + "' reads '" + label->plainText() + "', expected '" +
                           line.rest(2) + "'");
  }
  return true;
}

// Prints one tab-separated line for each recognised control, in the UI's draw order.
bool runControls(ScriptContext& context, const ScriptLine&, std::string&) {
  for (engine::Object* object : context.harness.runtime().ui().drawOrder()) {
    const char* kind = nullptr;
    std::string text;
    bool interactable = false;
    // The first matching kind decides, so an object with both a button and a label is listed once,
    // as a button. A button's text comes from a label found on or below it, and stays empty
    // without one.
    if (auto* button = object->get<engine::Button>()) {
      kind = "button";
      interactable = button->interactable;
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
      // A label leaves `interactable` false and so prints "-" in the last column.
      kind = "label";
      text = label->plainText();
    }
    // Objects with none of the four kinds, such as plain containers, are left out.
    if (!kind) continue;
    context.out << object->name() << '\t' << kind << '\t' << text << '\t'
                << (interactable ? "interactable" : "-") << '\n';
  }
  return true;
}

// Hidden objects are listed too, marked in the last column. A tag that matches nothing prints
// nothing and still succeeds.
bool runObjects(ScriptContext& context, const ScriptLine& line, std::string&) {
  const std::string& tag = line.args[0];
  forEachObject(context.harness.runtime(), [&](engine::Object& object) {
    if (!object.compareTag(tag)) return;
    context.out << object.name() << '\t' << positionText(object.transform().position()) << '\t'
                << (object.activeInHierarchy() ? "shown" : "hidden") << '\n';
  });
  return true;
}

bool runPosition(ScriptContext& context, const ScriptLine& line, std::string& error) {
  const std::string name = line.rest(1);
  engine::Object* object = objectShownOrNot(context.harness.runtime(), name);
  if (!object) return fail(error, "no object named '" + name + "'");
  context.out << name << ": " << positionText(object->transform().position()) << '\n';
  return true;
}

// Unlike the label commands, this looks below the named object as well, since the animator may sit
// on a child. An empty state name prints as "-", so the output has a value to read.
bool runAnimation(ScriptContext& context, const ScriptLine& line, std::string& error) {
  const std::string name = line.rest(1);
  engine::Object* object = objectShownOrNot(context.harness.runtime(), name);
  if (!object) return fail(error, "no object named '" + name + "'");
  auto* animator = object->getInChildren<engine::Animator>(true);
  if (!animator) return fail(error, "object '" + name + "' has no animator");
  context.out << name << ": " << (animator->currentState().empty() ? "-" : animator->currentState()) << '\n';
  return true;
}

bool runScreenshot(ScriptContext& context, const ScriptLine& line, std::string& error) {
  const std::string file = line.rest(1);
  engine::Runtime& runtime = context.harness.runtime();
  // On failure the newest log line, if there is one, is added to the message as the likely cause.
  if (!desktop::renderScreenshot(runtime, file)) {
    const auto lines = runtime.log().lines();
    return fail(error,
                "could not write the screenshot " + file + (lines.empty() ? "" : ": " + lines.back().text));
  }
  return true;
}

// The type follows from how VALUE reads: a value that parses as an integer is stored with setInt,
// other text with setString. expect-setting uses the same rule to choose its getter, so the two
// must change together.
bool runSetting(ScriptContext& context, const ScriptLine& line, std::string&) {
  const std::string value = line.rest(2);
  base::Settings& settings = context.harness.runtime().settings();
  if (const auto integer = hub::parseInteger(value)) {
    settings.setInt(line.args[0], *integer);
  } else {
    settings.setString(line.args[0], value);
  }
  return true;
}

bool runExpectSetting(ScriptContext& context, const ScriptLine& line, std::string& error) {
  const std::string& key = line.args[0];
  const std::string value = line.rest(2);
  // The expected value picks the getter, since the store is not asked which type it holds.
  const auto integer = hub::parseInteger(value);
  base::Settings& settings = context.harness.runtime().settings();
  // An absent key reads as 0 or as empty text, so without this check expecting 0 would pass for a
  // setting that was never stored.
  if (!settings.hasKey(key))
    return fail(error, "there is no setting '" + key + "', expected '" + value + "'");
  const std::string stored = integer ? std::to_string(settings.getInt(key)) : settings.getString(key);
  if (stored != value)
    return fail(error, "setting '" + key + "' reads '" + stored + "', expected '" + value + "'");
  return true;
}

bool runExpectScene(ScriptContext& context, const ScriptLine& line, std::string& error) {
  // Scene names may hold spaces, as "Login 3" does, so the whole rest of the line is the name.
  const std::string name = line.rest(1);
  const std::string& active = context.harness.runtime().activeSceneName();
  if (active != name) return fail(error, "the active scene is '" + active + "', expected '" + name + "'");
  return true;
}

bool runExpectLog(ScriptContext& context, const ScriptLine& line, std::string& error) {
  const std::string text = line.rest(1);
  const auto lines = context.harness.runtime().log().lines();
  // Starts at the count taken when the runner was built and looks at every later line, not just
  // those of the previous command. A case-sensitive part of a line is enough to match.
  for (std::size_t i = context.logStart; i < lines.size(); ++i) {
    if (lines[i].text.find(text) != std::string::npos) return true;
  }
  return fail(error, "no log line since the script started holds '" + text + "'");
}

bool runWaitUntilLabel(ScriptContext& context, const ScriptLine& line, std::string& error) {
  // The text may have several words and the last word is the time: "wait-until-label Score 10
  // points 5" waits up to 5 s for "10 points". Spaces before the time are trimmed, so the expected
  // text cannot end in one.
  auto [text, secondsText] = splitLastWord(line.rest(2));
  auto seconds = runSeconds(line, secondsText, error);
  if (!seconds) return false;
  engine::Runtime& runtime = context.harness.runtime();
  const std::string& name = line.args[0];
  // Looks the label up afresh on each test, because frames run in between and a scene change may
  // replace the object. A label that is not there yet counts as not reading the text.
  auto reads = [&] {
    engine::Label* label = shownLabel(runtime, name);
    return label && label->plainText() == text;
  };
  if (waitUntil(context.harness, *seconds, reads)) return true;
  // Looked up once more after the wait, so the message tells what the label reads at the end.
  engine::Label* label = shownLabel(runtime, name);
  return fail(error,
              "label '" + name + "' did not read '" + text + "' within " + secondsText + " s (" +
                  (label ? "it reads '" + label->plainText() + "'" : "there is no shown label of that name") +
                  ")");
}

bool runWaitUntilScene(ScriptContext& context, const ScriptLine& line, std::string& error) {
  // The last word is always taken as the time. "wait-until-scene Login 3 5" waits 5 s for "Login
  // 3", while "wait-until-scene Login 3" waits 3 s for "Login".
  auto [name, secondsText] = splitLastWord(line.rest(1));
  auto seconds = runSeconds(line, secondsText, error);
  if (!seconds) return false;
  engine::Runtime& runtime = context.harness.runtime();
  if (waitUntil(context.harness, *seconds, [&] { return runtime.activeSceneName() == name; })) return true;
  return fail(error, "the scene '" + name + "' was not loaded within " + secondsText +
                         " s (the active scene is '" + runtime.activeSceneName() + "')");
}

// Goes through scriptHelp, declared in the header, because the table that lists this function is
// defined further down.
bool runHelp(ScriptContext& context, const ScriptLine&, std::string&) {
  context.out << scriptHelp();
  return true;
}

// The order here is the order of the help. Names must be unique, since the lookup stops at the
// first match. The minimum word count must cover each `args` index the function reads; raise it
// when a command starts to read another word.
constexpr ScriptCommand kCommands[] = {
    {"frames", "N", 1, "a number of frames", "advance N frames (at most a day of them)", runFrames},
    {"seconds", "S", 1, "a number of seconds", "advance S seconds (at most a day)", runSecondsCommand},
    {"frame-time", "S", 1, "a number of seconds", "the time of each frame from now on (1/60 s at first)",
     runFrameTime},
    {"press", "NAME", 1, "an object name",
     "press the shown, interactable button on NAME as a tap on its centre would", runPress},
    {"type", "NAME TEXT...", 1, "a field name and a text", "replace the text of the text field NAME",
     runType},
    {"pointer", "down|drag|up X Y", 3, "down|drag|up X Y",
     "the pointer at reference-layout coordinates (1080 x 1920)", runPointer},
    {"key", "down|up|press KEY", 2, "down|up|press KEY",
     "a key: A-Z, Space, Enter, Escape, Tab, Backspace, Left, Right, Up, Down", runKey},
    {"scene", "", 0, "", "print the active scene", runScene},
    {"label", "NAME", 1, "an object name", "print the text and colour of the label on NAME", runLabel},
    {"controls", "", 0, "", "print the shown controls: name, kind, text, interactable", runControls},
    {"objects", "TAG", 1, "a tag",
     "print the objects of the scene with TAG: name, world position, shown or hidden", runObjects},
    {"position", "NAME", 1, "an object name", "print the world position of the object NAME, shown or not",
     runPosition},
    {"animation", "NAME", 1, "an object name", "print the state the animator on NAME (or below it) plays",
     runAnimation},
    {"screenshot", "FILE", 1, "a file name", "draw the current frame into a PNG file", runScreenshot},
    {"setting", "KEY VALUE", 2, "a key and a value",
     "store a setting: an integer when VALUE is one, else the text", runSetting},
    {"expect-setting", "KEY VALUE", 2, "a key and a value",
     "stop with an error unless the setting reads VALUE", runExpectSetting},
    {"expect-scene", "NAME", 1, "a scene name", "stop with an error unless the active scene is NAME",
     runExpectScene},
    {"expect-label", "NAME TEXT...", 1, "an object name", "stop with an error unless the label reads TEXT",
     runExpectLabel},
    {"expect-log", "TEXT...", 1, "a text", "stop with an error unless a log line since the start holds TEXT",
     runExpectLog},
    {"wait-until-label", "NAME TEXT... SECONDS", 3, "a label name, a text and a number of seconds",
     "run frames until the label reads TEXT, at most SECONDS", runWaitUntilLabel},
    {"wait-until-scene", "NAME SECONDS", 2, "a scene name and a number of seconds",
     "run frames until NAME is the active scene, at most SECONDS", runWaitUntilScene},
    {"help", "", 0, "", "print this list", runHelp},
};

}  // namespace

// The view points at the constant table, so it stays valid for the whole run of the program.
std::span<const ScriptCommand> scriptCommands() {
  return kCommands;
}

// Exact, case-sensitive match; null for an unknown name, which the caller must check.
const ScriptCommand* findScriptCommand(std::string_view name) {
  for (const ScriptCommand& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string scriptHelp() {
  std::string text;
  for (const ScriptCommand& command : kCommands) {
    const std::size_t start = text.size();
    text.append("  ").append(command.name);
    if (!command.arguments.empty()) text.append(" ").append(command.arguments);
    // The width includes the two leading spaces. "  frames N" is 10 wide and gets 22 spaces, so
    // summaries start at column 32; an entry already that wide, such as wait-until-label with 39,
    // gets a single space instead.
    const std::size_t width = text.size() - start;
    text.append(width < 32 ? 32 - width : 1, ' ');
    text.append(command.summary).append("\n");
  }
  return text;
}

}  // namespace app
