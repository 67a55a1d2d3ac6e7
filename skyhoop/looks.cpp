/*
 * Holds the game's visual catalogue: shapes and colours for ball skins, wings, accessories and map
 * themes. The look functions build fresh lists at the size asked for, while mapTheme hands out
 * references to one shared table. Position in a list is the item's identity, so code that stores
 * or passes an item number depends on the order here.
 */
#include "skyhoop/looks.h"

#include <cmath>

namespace skyhoop {

using engine::Color;
using engine::Sprite;
using engine::Vec2;

Sprite regularPolygon(int corners, Vec2 size) {
  std::vector<Vec2> points;
  for (int i = 0; i < corners; ++i) {
    // Starts at the top and goes counterclockwise, at radius 0.5 so the points fit a box of side
    // 1. For six corners, point 1 lies at 150 degrees, (-0.433, 0.25); a hexagon therefore fills
    // the box's height but only 0.866 of its width.
    const float a = engine::kPi / 2 + 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(corners);
    points.push_back({std::cos(a) / 2, std::sin(a) / 2});
  }
  // The points are in units of the size, so the same polygon serves the world and the shop.
  Sprite sprite = Sprite::polygon(std::move(points));
  sprite.size = size;
  return sprite;
}

// The menu uses the stored skin number as an index into this list and builds a fixed twelve
// entries from it. Reordering changes what a saved number shows, and a shorter list would be read
// past its end.
std::vector<Look> skinLooks(float d) {
  const Vec2 box{d, d};
  return {
      {Sprite::circle(d), Color::rgb(255, 152, 38), "Turuncu"},
      {Sprite::circle(d), Color::rgb(77, 182, 255), "Mavi"},
      {Sprite::circle(d), Color::rgb(124, 214, 72), "Yeşil"},
      {regularPolygon(8, box), Color::rgb(156, 98, 230), "Mor Sekizgen"},
      {regularPolygon(6, box), Color::rgb(235, 64, 70), "Kırmızı Altıgen"},
      {Sprite::star(d * 1.15f), Color::rgb(255, 214, 48), "Altın Yıldız"},
      {Sprite::diamond({d * 1.05f, d * 1.05f}), Color::rgb(38, 200, 180), "Turkuaz Elmas"},
      {Sprite::rounded(box, 0.3f), Color::rgb(255, 120, 190), "Pembe Küp"},
      {regularPolygon(5, box), Color::rgb(245, 245, 250), "Beyaz Beşgen"},
      {Sprite::circle(d), Color::rgb(58, 60, 72), "Gece"},
      {regularPolygon(7, {d * 0.9f, d * 1.1f}), Color::rgb(120, 240, 255), "Buz"},
      {Sprite::star(d * 1.15f), Color::rgb(230, 60, 200), "Pembe Yıldız"},
  };
}

std::vector<Look> wingLooks(float length) {
  const Vec2 size{length, length * 0.5f};
  return {
      {Sprite::triangle(size), Color::rgb(250, 250, 255), "Tüy"},
      {Sprite::rounded({length, length * 0.32f}, 0.5f), Color::rgb(90, 170, 255), "Kanatçık"},
      {Sprite::diamond({length * 1.1f, length * 0.42f}), Color::rgb(255, 200, 40), "Altın"},
      {regularPolygon(3, {length * 0.8f, length * 0.75f}), Color::rgb(240, 70, 80), "Ateş"},
  };
}

std::vector<AccessoryLook> accessoryLooks() {
  return {
      {"Şapka", Color::rgb(40, 40, 48)},
      {"Taç", Color::rgb(255, 205, 40)},
      {"Gözlük", Color::rgb(20, 22, 30)},
      {"Papyon", Color::rgb(220, 40, 70)},
  };
}

std::vector<std::vector<AccessoryPart>> accessoryParts() {
  const auto looks = accessoryLooks();
  const float r = kBallDiameter / 2;
  const Sprite crown =
      Sprite::polygon({{-0.26f, -0.12f}, {0.26f, -0.12f}, {0.3f, 0.14f}, {0, 0.02f}, {-0.3f, 0.14f}});
  // Entries follow the order of accessoryLooks, whose colours they take by index. Positions hang
  // on the ball's radius, 0.4: the hat's brim is centred at 0.38 and reaches up to 0.425, while
  // its top starts at 0.40, so the two overlap without a gap. The bridge of the glasses likewise
  // spans the 0.03 between the lenses.
  return {
      {{"Brim", {0, r * 0.95f}, Sprite::rounded({0.62f, 0.09f}, 0.5f), looks[0].color},
       {"Top", {0, r * 0.95f + 0.2f}, Sprite::rect({0.36f, 0.36f}), looks[0].color},
       {"Band", {0, r * 0.95f + 0.07f}, Sprite::rect({0.36f, 0.07f}), Color::rgb(220, 40, 60), 1}},
      {{"Crown", {0, r + 0.08f}, crown, looks[1].color},
       {"Jewel", {0, r + 0.02f}, Sprite::diamond({0.1f, 0.12f}), Color::rgb(230, 40, 80), 1}},
      {{"LeftLens", {0.02f, 0.07f}, Sprite::circle(0.22f), looks[2].color},
       {"RightLens", {0.27f, 0.07f}, Sprite::circle(0.22f), looks[2].color},
       {"Bridge", {0.145f, 0.1f}, Sprite::rect({0.1f, 0.04f}), looks[2].color}},
      {{"LeftLoop", {-0.1f, -r * 0.8f}, Sprite::triangle({0.2f, 0.22f}), looks[3].color},
       {"RightLoop", {0.1f, -r * 0.8f}, Sprite::triangle({0.2f, 0.22f}), looks[3].color},
       {"Knot", {0, -r * 0.8f}, Sprite::circle(0.1f), looks[3].color, 1}},
  };
}

std::vector<engine::Sprite> spritesOf(const std::vector<Look>& looks) {
  std::vector<engine::Sprite> sprites;
  for (const Look& look : looks) sprites.push_back(look.sprite);
  return sprites;
}

// Entry i belongs to entry i of spritesOf for the same looks, so build both from one list.
std::vector<engine::Color> colorsOf(const std::vector<Look>& looks) {
  std::vector<engine::Color> colors;
  for (const Look& look : looks) colors.push_back(look.color);
  return colors;
}

const MapTheme& mapTheme(int map) {
  static const MapTheme kThemes[] = {
      {"GÜNDÜZ", Color::rgb(120, 196, 245), Color::rgb(120, 186, 140), Color::rgb(78, 160, 86),
       Color::rgb(246, 250, 255), Color::rgb(128, 86, 52), Color::rgb(96, 190, 70), Color::rgb(70, 150, 70),
       Color::rgb(40, 110, 45), false},
      {"GÜN BATIMI", Color::rgb(250, 150, 110), Color::rgb(150, 80, 120), Color::rgb(96, 52, 96),
       Color::rgb(252, 200, 170), Color::rgb(80, 44, 60), Color::rgb(200, 110, 70), Color::rgb(110, 50, 90),
       Color::rgb(70, 30, 60), true},
      {"GECE", Color::rgb(18, 26, 58), Color::rgb(38, 52, 96), Color::rgb(28, 40, 72),
       Color::rgb(66, 74, 114), Color::rgb(26, 30, 46), Color::rgb(60, 80, 130), Color::rgb(90, 100, 150),
       Color::rgb(150, 170, 230), true},
  };
  // A number outside 1 to 3 falls back to the first map: 0 and 4 both give index 0, and 3 gives
  // index 2. The table is static, so the returned reference stays valid.
  const int index = map >= 1 && map <= 3 ? map - 1 : 0;
  return kThemes[index];
}

}  // namespace skyhoop
