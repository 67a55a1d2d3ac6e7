#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/scene.h"

namespace skyhoop {

struct MapTheme;

// The heights of the course, world units: the view spans -6.5 to 6.5 and the ground's top is at
// kGroundTop. Obstacles leave the band between kLowerGap and kUpperGap free.
namespace course {
inline constexpr float kViewHalfHeight = 6.5f;
inline constexpr float kGroundTop = -5.3f;
inline constexpr float kLowPoint = -3.4f;
inline constexpr float kHighPoint = 3.4f;
inline constexpr float kAboveHighPoint = 5.0f;
inline constexpr float kObstacleWidth = 1.0f;
// An obstacle's cap juts out either side of it: the widest piece of the course.
inline constexpr float kCapWidth = kObstacleWidth * 1.3f;
}  // namespace course

// The pieces of a map's course, in the spawner's lists.
struct CourseTemplates {
  std::vector<engine::Template> upObstacles;
  std::vector<engine::Template> downObstacles;
  std::vector<engine::Template> upPoints;
  std::vector<engine::Template> downPoints;
  std::vector<engine::Template> midPoints;
  std::vector<engine::Template> bonusPoints;
};
CourseTemplates courseTemplates(const MapTheme& theme);

// The burst where a shielded ball smashes an obstacle; it removes itself when it has played.
engine::Template smashEffect();

// Plays the effect on its object once, then removes the object.
class BurstOnce : public engine::Component {
 public:
  void awake() override;
};

}  // namespace skyhoop
