#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class ContentType { Standard, Email, Password };

// A single-line text input. The focused field takes the typed text (UTF-8);
// onValueChanged runs on every change of the text. Typed text that is not well-formed UTF-8
// arrives as replacement marks, one a broken sequence.
class TextField : public Component {
 public:
  std::string placeholder;
  ContentType contentType = ContentType::Standard;
  std::size_t characterLimit = 0;  // in characters; 0 is no limit
  bool interactable = true;
  Color textColor = Color::black();
  float fontSize = 44;
  std::function<void(const std::string&)> onValueChanged;
  std::function<void(const std::string&)> onSubmit;

  std::unique_ptr<Component> clone() const override { return std::make_unique<TextField>(*this); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Appends typed text, keeping the character limit.
  void append(const std::string& typed);
  // Removes the last character (a whole UTF-8 sequence).
  void backspace();
  // What is drawn: the text, dots for a password.
  std::string displayText() const;

 private:
  std::string text_;
};

}  // namespace engine
