#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/render/sprite.h"

namespace lanedash {

// The pictures of the five character skins, by skin index (the shop's item order).
std::vector<engine::Sprite> characterSkinSprites(float diameter);
// The colours of the five character skins, by skin index: their pieces and trails.
std::vector<engine::Color> characterSkinColors();
// The background colours the shop offers, by background index.
std::vector<engine::Color> backgroundColors();

}  // namespace lanedash
