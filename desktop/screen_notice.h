#pragma once

#include <string>

namespace desktop {

class Renderer;

// A short message over the game for a few seconds, for what the player must know but no
// screen of the game says (a web address that could not be opened). Timed on the clock it
// is given each call (the runtime's unscaled time).
class ScreenNotice {
 public:
  static constexpr double kSeconds = 4;

  void show(std::string text, double now);
  bool showing(double now) const { return !text_.empty() && now - shownAt_ < kSeconds; }
  const std::string& text() const { return text_; }
  void draw(Renderer& renderer, double now) const;

 private:
  std::string text_;
  double shownAt_ = 0;
};

}  // namespace desktop
