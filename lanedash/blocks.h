#pragma once

#include <vector>

#include "engine/scene.h"

namespace lanedash {

// The design-time shapes of the play field. Every block is a falling root (tag "Obstacle")
// whose first child, the shape (also "Obstacle"), carries the trigger areas and the pictures.
std::vector<engine::Template> bigBlockTemplates();   // 8 shapes: 0-5 mixed, 6 and 7 for the later stages
std::vector<engine::Template> miniBlockTemplates();  // 5 shapes for the middle placement point
std::vector<engine::Template> bonusTemplates();      // the bonus kinds (tag "Bonus1")

}  // namespace lanedash
