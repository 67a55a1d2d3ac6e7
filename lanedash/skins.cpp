/*
 * Builds the fixed lists of skin shapes, skin colours and background colours. Shapes and colours
 * are joined only by position: skin 2 pairs the star with green, so reordering one list means
 * reordering the other in the same way.
 */
#include "lanedash/skins.h"

namespace lanedash {

std::vector<engine::Sprite> characterSkinSprites(float d) {
  engine::Sprite disc = engine::Sprite::circle(d);
  disc.name = "skin-disc";
  engine::Sprite gem = engine::Sprite::diamond({d, d});
  gem.name = "skin-gem";
  engine::Sprite star = engine::Sprite::star(d * 1.1f);
  star.name = "skin-star";
  // Sizes differ by shape: for d = 10 the star is built at 11 and the tile at 9 by 9.
  engine::Sprite tile = engine::Sprite::rounded({d * 0.9f, d * 0.9f}, 0.3f);
  tile.name = "skin-tile";
  engine::Sprite arrow = engine::Sprite::triangle({d, d});
  arrow.name = "skin-arrow";
  return {disc, gem, star, tile, arrow};
}

std::vector<engine::Color> characterSkinColors() {
  return {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0.9215686f, 0.01568628f, 1}, {0, 0, 1, 1}};
}

std::vector<engine::Color> backgroundColors() {
  return {{0.5f, 0.5f, 0.5f, 1},
          {0.9433962f, 0.9105336f, 0.6808473f, 1},
          {0.8662413f, 0.9905660f, 0.6307850f, 1}};
}

}  // namespace lanedash
