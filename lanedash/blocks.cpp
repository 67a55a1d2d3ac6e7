/*
 * Turns short lists of shapes into templates, each a name paired with a function that fills the
 * root object it is handed. A block's function captures its part list and colour, then builds a
 * falling body, an Obstacle and one "Shape" child, to which addPart gives a picture and a trigger
 * for each part. A bonus is simpler: body, trigger and picture all sit on the root. The public
 * functions at the end hold the measurements.
 */
#include "lanedash/blocks.h"

#include <string>

#include "engine/object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "lanedash/bonus.h"
#include "lanedash/obstacle.h"
#include "lanedash/tags.h"

namespace lanedash {

namespace {
using engine::Vec2;

constexpr engine::Color kBlockColor = engine::Color::rgb(42, 45, 51, 235);
constexpr engine::Color kLateBlockColor = engine::Color::rgb(120, 32, 48, 235);

enum class PartKind { Box, Circle, Diamond, Triangle };

// One piece of a block shape, in the shape's own frame.
struct Part {
  // Selects both the picture and the collider, so the two keep the same outline.
  PartKind kind;
  Vec2 offset;
  // Full width and height. A Circle reads only size.x, as its diameter: MiniDisc's 0.5 gives a
  // radius of 0.25.
  Vec2 size;
};

// A moving body whose areas only report overlaps: blocks, bonuses and pieces pass through each other.
void addFallingBody(engine::Object& root) {
  auto& body = root.add<engine::Rigidbody2D>();
  body.bodyType = engine::BodyType::Dynamic;
  // Gravity would add to the descent that Bonus::update already makes from its own speed.
  body.gravityScale = 0;
  body.freezeRotation = true;
}

// Corners run counter-clockwise from the top with the offset already added, so the collider gets
// no separate one. MiniDiamond (0.55 by 0.55 at the origin) gives (0, 0.275), (-0.275, 0), (0,
// -0.275), (0.275, 0).
std::vector<Vec2> diamondPoints(Vec2 size, Vec2 at) {
  return {{at.x, at.y + size.y / 2},
          {at.x - size.x / 2, at.y},
          {at.x, at.y - size.y / 2},
          {at.x + size.x / 2, at.y}};
}

// The offset marks the middle of the height, not the centroid: MiniSpike (0.6 by 0.52) has its tip
// at y 0.26 and its base at y -0.26.
std::vector<Vec2> trianglePoints(Vec2 size, Vec2 at) {
  return {{at.x, at.y + size.y / 2},
          {at.x - size.x / 2, at.y - size.y / 2},
          {at.x + size.x / 2, at.y - size.y / 2}};
}

// The picture goes on a new child, but the collider goes on the shape itself, so the offset is
// applied to each. Sharing one object matters: Character counts touches per object, so a piece
// overlapping two parts of one block loses one life, not two.
void addPart(engine::Object& shape, const Part& part, engine::Color color, int index) {
  engine::Runtime& rt = shape.runtime();
  engine::Object& piece = rt.createObject("Part" + std::to_string(index), &shape);
  piece.setTag(tags::kObstacle);
  piece.transform().localPosition = {part.offset.x, part.offset.y, 0};
  auto& renderer = piece.add<engine::SpriteRenderer>();
  renderer.color = color;
  renderer.sortingOrder = 2;
  switch (part.kind) {
    case PartKind::Box: {
      renderer.sprite = engine::Sprite::rounded(part.size, 0.15f);
      auto& area = shape.add<engine::BoxCollider2D>();
      area.isTrigger = true;
      area.size = part.size;
      area.offset = part.offset;
      break;
    }
    case PartKind::Circle: {
      renderer.sprite = engine::Sprite::circle(part.size.x);
      auto& area = shape.add<engine::CircleCollider2D>();
      area.isTrigger = true;
      area.radius = part.size.x / 2;
      area.offset = part.offset;
      break;
    }
    case PartKind::Diamond: {
      renderer.sprite = engine::Sprite::diamond(part.size);
      auto& area = shape.add<engine::PolygonCollider2D>();
      area.isTrigger = true;
      area.points = diamondPoints(part.size, part.offset);
      break;
    }
    case PartKind::Triangle: {
      renderer.sprite = engine::Sprite::triangle(part.size);
      auto& area = shape.add<engine::PolygonCollider2D>();
      area.isTrigger = true;
      area.points = trianglePoints(part.size, part.offset);
      break;
    }
  }
}

engine::Template block(std::string name, std::vector<Part> parts, engine::Color color) {
  return {name, [parts = std::move(parts), color](engine::Object& root) {
            root.setTag(tags::kObstacle);
            addFallingBody(root);
            auto& obstacle = root.add<Obstacle>();
            // Must stay the root's first child: the bot reads a block's colliders from child(0).
            engine::Object& shape = root.runtime().createObject("Shape", &root);
            shape.setTag(tags::kObstacle);
            for (std::size_t i = 0; i < parts.size(); ++i)
              addPart(shape, parts[i], color, static_cast<int>(i));
            // Runs after the parts exist, and lists the picture objects, not the shape that holds
            // them.
            for (engine::Object* piece : shape.children()) obstacle.transforms.emplace_back(piece);
          }};
}

engine::Template bonus(std::string name, engine::Sprite sprite, engine::Color color) {
  return {name, [sprite = std::move(sprite), color](engine::Object& root) {
            root.setTag(tags::kBonus);
            addFallingBody(root);
            root.add<Bonus>();
            auto& area = root.add<engine::CircleCollider2D>();
            area.isTrigger = true;
            // One radius serves every kind, whatever its picture: the coin, 0.46 across, can be
            // caught 0.03 beyond its edge.
            area.radius = 0.26f;
            auto& renderer = root.add<engine::SpriteRenderer>();
            renderer.sprite = sprite;
            renderer.color = color;
            renderer.sortingOrder = 3;
          }};
}

constexpr float kThick = 0.34f;
}  // namespace

std::vector<engine::Template> bigBlockTemplates() {
  using K = PartKind;
  // Offsets make parts meet: BigL's upright starts at 0.36 - 0.2 = 0.16, just inside the bar's
  // half thickness of 0.17, and its left side, -0.43 - 0.17 = -0.6, is flush with the bar's end.
  return {
      block("BigBar", {{K::Box, {0, 0}, {1.4f, kThick}}}, kBlockColor),
      block("BigSquare", {{K::Box, {0, 0}, {0.8f, 0.8f}}}, kBlockColor),
      block("BigL", {{K::Box, {0, 0}, {1.2f, kThick}}, {K::Box, {-0.43f, 0.36f}, {kThick, 0.4f}}},
            kBlockColor),
      block("BigT", {{K::Box, {0, 0}, {1.2f, kThick}}, {K::Box, {0, -0.36f}, {kThick, 0.4f}}}, kBlockColor),
      block("BigPlus",
            {{K::Box, {0, 0}, {1.0f, 0.3f}},
             {K::Box, {0, 0.33f}, {0.3f, 0.36f}},
             {K::Box, {0, -0.33f}, {0.3f, 0.36f}}},
            kBlockColor),
      block("BigPair", {{K::Box, {-0.45f, 0}, {0.42f, 0.42f}}, {K::Box, {0.45f, 0}, {0.42f, 0.42f}}},
            kBlockColor),
      block("LongBar", {{K::Box, {0, 0}, {1.9f, 0.3f}}}, kLateBlockColor),
      block("BigZ",
            {{K::Box, {0, 0}, {0.3f, 0.8f}},
             {K::Box, {-0.38f, 0.25f}, {0.46f, 0.3f}},
             {K::Box, {0.38f, -0.25f}, {0.46f, 0.3f}}},
            kLateBlockColor),
  };
}

std::vector<engine::Template> miniBlockTemplates() {
  using K = PartKind;
  return {
      block("MiniSquare", {{K::Box, {0, 0}, {0.45f, 0.45f}}}, kBlockColor),
      block("MiniBar", {{K::Box, {0, 0}, {0.75f, 0.26f}}}, kBlockColor),
      block("MiniDiamond", {{K::Diamond, {0, 0}, {0.55f, 0.55f}}}, kBlockColor),
      block("MiniDisc", {{K::Circle, {0, 0}, {0.5f, 0.5f}}}, kLateBlockColor),
      block("MiniSpike", {{K::Triangle, {0, 0}, {0.6f, 0.52f}}}, kLateBlockColor),
  };
}

std::vector<engine::Template> bonusTemplates() {
  // Kinds differ only in name and look; Character gives 5 points for any of them.
  return {
      bonus("BonusStar", engine::Sprite::star(0.52f), {1, 0.82f, 0.2f, 1}),
      bonus("BonusGem", engine::Sprite::diamond({0.42f, 0.52f}), {0.3f, 0.9f, 0.95f, 1}),
      bonus("BonusCoin", engine::Sprite::circle(0.46f), {1, 0.6f, 0.15f, 1}),
  };
}

}  // namespace lanedash
