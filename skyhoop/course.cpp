/*
 * Describes the pieces of a map's course as templates: a name and a function that fills in a root
 * object when the template is used. courseTemplates() sorts them into the lists, with pillars from
 * obstacle() and triggers from pickup(). A root gets its height here, with x left at 0. The
 * functions hold copies of the theme or its colours, so a template does not depend on the MapTheme
 * it was made from.
 */
#include "skyhoop/course.h"

#include <string>

#include "engine/physics2d/collider2d.h"
#include "engine/render/effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "skyhoop/course_companions.h"
#include "skyhoop/looks.h"
#include "skyhoop/tags.h"

namespace skyhoop {

namespace {
using engine::Color;
using engine::Sprite;
using engine::Vec2;
using engine::Vec3;

constexpr int kPieceOrder = 5;

// A see-through colour laid over the colour behind it, as one opaque colour: the software renderer
// fills opaque shapes much faster than it blends.
Color over(Color top, Color behind) {
  // `behind` is taken as opaque, and the result's alpha is fixed at 1. White at 0.16 over a
  // channel of 0.5 gives 0.16 + 0.42 = 0.58.
  const float a = top.a;
  return {top.r * a + behind.r * (1 - a), top.g * a + behind.g * (1 - a), top.b * a + behind.b * (1 - a), 1};
}

engine::SpriteRenderer& paint(engine::Object& o, Sprite sprite, Color color, int order) {
  auto& renderer = o.add<engine::SpriteRenderer>();
  renderer.sprite = std::move(sprite);
  renderer.color = color;
  renderer.sortingOrder = order;
  return renderer;
}

// A pillar from the ground up (rising) or from above the view down, ending `end` from the middle.
engine::Template obstacle(const MapTheme& theme, bool rising, float end, std::string name) {
  return {std::move(name), [theme, rising, end](engine::Object& root) {
            const float outer = rising ? course::kGroundTop : course::kViewHalfHeight + 0.5f;
            const float inner = rising ? -end : end;
            // The hanging pillar with end 1.4 runs from 7.0 down to 1.4: height 5.6, middle at
            // 4.2. Its rising twin runs from -5.3 to -1.4: height 3.9, middle at -3.35. inner -
            // outer is negative for the hanging one, hence the absolute value.
            const float height = std::abs(inner - outer);
            root.setTag(tags::kObstacle);
            root.transform().localPosition = {0, (inner + outer) / 2, 0};
            paint(root, Sprite::rect({course::kObstacleWidth, height}), theme.obstacle, kPieceOrder);
            root.add<engine::BoxCollider2D>().size = {course::kObstacleWidth, height};
            engine::Runtime& rt = root.runtime();
            engine::Object& cap = rt.createObject("Cap", &root);
            // Measured from the pillar's middle: at height 5.6 the hanging cap sits at -2.8 + 0.15
            // = -2.65. Half its own height is 0.225, so it passes the tip by 0.075. It gets no
            // collider, so the overhang is for the eye.
            cap.transform().localPosition = {0, (inner - outer) / 2 + (rising ? -0.15f : 0.15f), 0};
            paint(cap, Sprite::rounded({course::kCapWidth, 0.45f}, 0.4f), theme.obstacleCap, kPieceOrder + 1);
            engine::Object& stripe = rt.createObject("Stripe", &root);
            stripe.transform().localPosition = {-course::kObstacleWidth * 0.22f, 0, 0};
            paint(stripe, Sprite::rect({course::kObstacleWidth * 0.16f, height}),
                  over({1, 1, 1, 0.16f}, theme.obstacle), kPieceOrder + 1);
          }};
}

// A pickup: a trigger with a picture, at a height.
engine::Template pickup(std::string name, const char* tag, float height, Sprite sprite, Color color,
                        float radius, bool spins, Color ring = Color::clear()) {
  return {std::move(name), [=](engine::Object& root) {
            root.setTag(tag);
            root.transform().localPosition = {0, height, 0};
            if (ring.a > 0) paint(root, Sprite::circle(radius * 2.3f), ring, kPieceOrder);
            auto& area = root.add<engine::CircleCollider2D>();
            area.isTrigger = true;
            area.radius = radius;
            // The picture is a child of its own so that PlaneRotation turns it alone, while the
            // trigger and the halo on the root stay put.
            engine::Object& look = root.runtime().createObject("Look", &root);
            paint(look, sprite, color, kPieceOrder + 1);
            if (spins) look.add<PlaneRotation>();
          }};
}

// The halos of the pickups glow against the map's sky.
engine::Template coin(const MapTheme& theme, std::string name, float height) {
  return pickup(std::move(name), tags::kCoin, height, Sprite::star(0.62f), Color::rgb(255, 212, 40), 0.34f,
                true, over(Color::rgb(255, 240, 160, 90), theme.sky));
}

engine::Template shieldBonus(const MapTheme& theme, std::string name, float height) {
  return pickup(std::move(name), tags::kBonus, height, Sprite::circle(0.55f), Color::rgb(90, 220, 255), 0.4f,
                false, over(Color::rgb(90, 220, 255, 110), theme.sky));
}

engine::Template gemBonus(const MapTheme& theme, std::string name, float height) {
  return pickup(std::move(name), tags::kGemBonus, height, Sprite::diamond({0.55f, 0.75f}),
                Color::rgb(240, 70, 220), 0.4f, true, over(Color::rgb(255, 160, 250, 100), theme.sky));
}
}  // namespace

CourseTemplates courseTemplates(const MapTheme& theme) {
  CourseTemplates t;
  // "Up" is where the piece sits, so these are the hanging pillars (rising = false). Ends of 1.4
  // above and below leave a gap of 2.8, ends of 2.4 one of 4.8.
  t.upObstacles = {obstacle(theme, false, 1.4f, "UpObstacleLong"),
                   obstacle(theme, false, 2.4f, "UpObstacle")};
  t.downObstacles = {obstacle(theme, true, 1.4f, "DownObstacleLong"),
                     obstacle(theme, true, 2.4f, "DownObstacle")};
  t.upPoints = {coin(theme, "HighPoint", course::kHighPoint)};
  t.downPoints = {coin(theme, "LowPoint", course::kLowPoint)};
  t.midPoints = {coin(theme, "MidPoint", 0)};
  t.bonusPoints = {shieldBonus(theme, "LowShield", course::kLowPoint), gemBonus(theme, "MidGem", 0),
                   shieldBonus(theme, "TopShield", course::kAboveHighPoint)};
  return t;
}

engine::Template smashEffect() {
  // BurstOnce is added last because its awake() looks up the Effect and reads its duration, which
  // must be set by then.
  return {"SmashEffect", [](engine::Object& root) {
            auto& burst = root.add<engine::Effect>();
            burst.color = Color::rgb(255, 230, 120);
            burst.duration = 0.6f;
            burst.radius = 1.4f;
            burst.particles = 16;
            root.add<BurstOnce>();
          }};
}

void BurstOnce::awake() {
  auto* effect = object().get<engine::Effect>();
  if (effect) effect->play();
  // Removal is asked for right away, with the effect's duration as the delay (0.6 for
  // smashEffect()). Without an Effect the delay is 0, so the object does not linger.
  runtime().destroy(object(), effect ? effect->duration : 0.0);
}

}  // namespace skyhoop
