#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/sprite.h"

namespace skyhoop {

// A shop item's look: a shape and its colour. Sprites are plain shapes, so the colour of each
// skin and wing travels beside it.
struct Look {
  engine::Sprite sprite;
  engine::Color color;
  std::string name;  // as the shop shows it
};

// The ball skins (12), the wing looks (4), at a size: world units for the ball, reference
// pixels for the shop's pictures.
std::vector<Look> skinLooks(float diameter);
std::vector<Look> wingLooks(float length);

// The accessories the ball can wear (numbers from 1): what the shop shows of each.
struct AccessoryLook {
  std::string name;
  engine::Color color;
};
std::vector<AccessoryLook> accessoryLooks();

// The round's ball, in world units.
inline constexpr float kBallDiameter = 0.8f;

// One piece of an accessory as the round's ball wears it: its middle in world units from the
// ball's centre (y up), its shape at that scale, its colour, and its layer (0 under 1).
struct AccessoryPart {
  std::string name;
  engine::Vec2 at;
  engine::Sprite sprite;
  engine::Color color;
  int layer = 0;
};
// The pieces of accessory number k (from 1) in entry k - 1, lower layers first: the round dresses
// the ball with them, and the menu draws the same pieces, scaled, on its picture of the ball.
std::vector<std::vector<AccessoryPart>> accessoryParts();

// The sprites of looks, in order (what the ball keeps in its skins and wings).
std::vector<engine::Sprite> spritesOf(const std::vector<Look>& looks);
std::vector<engine::Color> colorsOf(const std::vector<Look>& looks);

// What makes the three maps differ: their sky, their layers' colours and their course's colours.
struct MapTheme {
  std::string title;
  engine::Color sky;
  engine::Color farLayer;   // distant hills or mountains
  engine::Color nearLayer;  // near hills
  engine::Color cloud;
  engine::Color ground;
  engine::Color groundTop;
  engine::Color obstacle;
  engine::Color obstacleCap;
  bool mountains;  // pointed far layer instead of round hills
};
// Maps 1 to 3.
const MapTheme& mapTheme(int map);

// A convex polygon of `corners` points on an ellipse of this size, the first at the top.
engine::Sprite regularPolygon(int corners, engine::Vec2 size);

}  // namespace skyhoop
