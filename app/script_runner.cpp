#include "app/script_runner.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_system.h"
#include "hub/decimal.h"

namespace app {

namespace {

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
  if (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

void printControls(engine::Runtime& runtime, std::ostream& out) {
  for (engine::Object* object : runtime.ui().drawOrder()) {
    const char* kind = nullptr;
    std::string text;
    bool interactable = false;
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
      kind = "label";
      text = label->plainText();
    }
    if (!kind) continue;
    out << object->name() << '\t' << kind << '\t' << text << '\t' << (interactable ? "interactable" : "-")
        << '\n';
  }
}

}  // namespace

bool ScriptRunner::run(std::istream& script, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!runLine(line, error)) {
      error = "script line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

bool ScriptRunner::runLine(const std::string& line, std::string& error) {
  std::istringstream words(line);
  std::string command;
  if (!(words >> command) || command[0] == '#') return true;
  engine::Runtime& runtime = harness_.runtime();
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  auto fail = [&](std::string message) {
    error = std::move(message);
    return false;
  };
  auto need = [&](std::size_t count, const char* form) {
    if (args.size() >= count) return true;
    error = "'" + command + "' needs " + form;
    return false;
  };

  if (command == "frames") {
    if (!need(1, "a number of frames")) return false;
    auto n = hub::parseInteger(args[0]);
    if (!n || *n < 0) return fail("bad frame count '" + args[0] + "'");
    harness_.frames(*n);
  } else if (command == "seconds") {
    if (!need(1, "a number of seconds")) return false;
    auto s = number(args[0]);
    if (!s || *s < 0) return fail("bad number of seconds '" + args[0] + "'");
    harness_.seconds(*s);
  } else if (command == "press") {
    if (!need(1, "an object name")) return false;
    std::string name = restAfter(line, 1);
    engine::Button* button = harness_.button(name);
    if (!button) return fail("no shown button named '" + name + "'");
    if (!button->click()) return fail("button '" + name + "' is not interactable");
  } else if (command == "type") {
    if (!need(1, "a field name and a text")) return false;
    if (!harness_.textField(args[0])) return fail("no shown text field named '" + args[0] + "'");
    harness_.type(args[0], restAfter(line, 2));
  } else if (command == "pointer") {
    if (!need(3, "down|drag|up X Y")) return false;
    auto x = number(args[1]), y = number(args[2]);
    if (!x || !y) return fail("bad pointer position '" + args[1] + " " + args[2] + "'");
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
    engine::Object* object = runtime.find(args[0]);
    engine::Label* label = object ? object->get<engine::Label>() : nullptr;
    if (!label) return fail("no shown label named '" + args[0] + "'");
    if (command == "label") {
      out_ << args[0] << ": " << label->plainText() << '\n';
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
  } else {
    error = "unknown command '" + command + "'";
    return false;
  }
  return true;
}

}  // namespace app
