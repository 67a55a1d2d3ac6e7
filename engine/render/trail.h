#pragma once

#include <deque>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// A fading line behind a moving object: it remembers where the object was over the last
// `lifetime` seconds of game time.
class Trail : public Component {
 public:
  struct Point {
    Vec3 position;
    double time;
  };

  float lifetime = 0.3f;
  float width = 0.2f;
  Color color = Color::white();
  int sortingOrder = 0;

  std::unique_ptr<Component> clone() const override {
    auto copy = std::make_unique<Trail>(*this);
    copy->clear();
    return copy;
  }
  const std::deque<Point>& points() const { return points_; }
  void clear() { points_.clear(); }
  void lateUpdate() override;
  void onDisable() override { clear(); }

 private:
  std::deque<Point> points_;
};

}  // namespace engine
