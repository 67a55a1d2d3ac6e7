/*
 * Checks that a camera's background loop lays enough tiles of a layer to fill the view, and keeps
 * them without gaps while the camera moves right. Small cases build a bare scene of one layer and
 * one camera, with a chosen width, overlap and start. The longer ones open a real round, switch
 * off the script that follows the ball and push the camera by hand. Tiles are read back as the
 * layer's children, left to right, after a harness frame has given the loop its turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/harness.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_bounds.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "skyhoop/background_loop.h"
#include "skyhoop/course_companions.h"
#include "skyhoop/scenes.h"
#include "tests/skyhoop/skyhoop_fixture.h"

namespace skyhoop {
namespace {

// A camera of the round's size with a background loop over one layer of a sprite width.
struct Sky {
  // The scene builder captures the sizes by value, so it does not depend on the constructor's
  // parameters when the runtime calls it.
  Sky(float spriteWidth, float choke, float layerX = 0) : runtime(options()), harness(runtime) {
    runtime.scenes().add("Sky", [=](engine::Runtime& rt) {
      engine::Object& layer = rt.createObject("sky");
      layer.transform().localPosition = {layerX, 2, 1};
      layer.add<engine::SpriteRenderer>().sprite = engine::Sprite::rect({spriteWidth, 3});
      engine::Object& holder = rt.createObject("Camera");
      holder.transform().localPosition = {0, 0, -10};
      holder.add<engine::Camera>().orthographicSize = kRoundViewHalfHeight;
      auto& loop = holder.add<BackgroundLoop>();
      loop.levels = {layer};
      loop.choke = choke;
    });
    runtime.start();
    // The objects exist only once start() has built the scene, so they are looked up by name
    // afterwards.
    layer = runtime.find("sky");
    camera = runtime.find("Camera");
  }
  // Static because the constructor calls it to build the runtime, before any member exists.
  static engine::RuntimeOptions options() {
    engine::RuntimeOptions o;
    o.echoLog = false;
    return o;
  }

  // Must stay declared before the harness, which is constructed from it: members are initialised
  // in the order of declaration.
  engine::Runtime runtime;
  engine::Harness harness;
  engine::Object* layer = nullptr;
  engine::Object* camera = nullptr;
};

TEST(BackgroundTest, TilesCoverTwiceTheHalfWidthFromZeroAndTheLayerStopsDrawing) {
  // The counts follow from the full view width, 2 * 3.65625 = 7.3125. A tile of 3.2 with an
  // overlap of 0.2 advances 3.0; 7.3125 / 3.0 is 2.44, rounded up to 3, and one spare makes 4. A
  // tile of 20 already covers the view alone, so it needs 1 + 1 = 2.
  struct Case {
    float width, choke, layerX;
    std::size_t tiles;
  };
  // The view's half-width is 3.65625: a tile of exactly that width needs 2 + 1 tiles.
  for (const Case c : {Case{kRoundViewHalfWidth, 0, 0, 3}, Case{3.2f, 0.2f, 0, 4}, Case{3.2f, 0.2f, 5, 4},
                       Case{20, 0.5f, -4, 2}}) {
    Sky sky(c.width, c.choke, c.layerX);
    sky.harness.frames(1);
    const auto& tiles = sky.layer->children();
    ASSERT_EQ(tiles.size(), c.tiles) << c.width;
    for (std::size_t i = 0; i < c.tiles; ++i)
      EXPECT_NE(sky.layer->findChild("sky" + std::to_string(i)), nullptr) << c.width << ": tile " << i;
    EXPECT_EQ(sky.layer->get<engine::SpriteRenderer>(), nullptr) << "only the tiles draw";
    EXPECT_NE(tiles[1]->get<engine::SpriteRenderer>(), nullptr);
    engine::Object* second = sky.layer->findChild("sky1");
    ASSERT_NE(second, nullptr);
    // The layer's own x of 5 or -4 must not shift the tiles: for width 3.2 and overlap 0.2 the
    // second one stands at 3.0 in either case. Its height, checked next, is still the layer's.
    EXPECT_FLOAT_EQ(second->transform().position().x, c.width - c.choke) << "laid from x = 0";
    EXPECT_FLOAT_EQ(second->transform().position().y, 2);
    EXPECT_EQ(sky.runtime.find("sky(copy)"), nullptr);
    EXPECT_EQ(sky.runtime.roots().size(), 2u) << "the pattern copy is gone";
  }
}

// A layer drawn at a scale of its own (the clouds are a 2.2 circle stretched 1.6 wide) gives tiles
// of its drawn width, laid and re-laid at that width less the overlap.
TEST(BackgroundTest, ScaledLayersGiveTilesOfTheirDrawnWidthBeforeAndAfterReTiling) {
  for (int map = 1; map <= 3; ++map) {
    test::FreshProcess f;
    test::SkyhoopProcess& p = f.p;
    p.openRound();
    p.harness.frames(1);
    engine::Object& camera = *p.runtime.find("Main Camera");
    auto* loop = camera.get<BackgroundLoop>();
    // Otherwise the follow script could move the camera too, and the distance covered would not be
    // the test's own.
    camera.get<CameraFollow>()->setEnabled(false);
    auto width = [](const engine::Object& tile) {
      return engine::spriteBounds(*tile.get<engine::SpriteRenderer>()).size.x;
    };
    EXPECT_NEAR(width(*p.runtime.find("Clouds")->child(0)), 2.2f * 1.6f, 1e-4) << "map " << map;
    // The first pass measures the tiles as they were laid, the second after the camera's move at
    // the end of the first pass has made them change places.
    for (int step = 0; step < 2; ++step) {
      for (const auto& level : loop->levels) {
        const auto& tiles = level->children();
        const float drawn = width(*tiles[0]);
        for (std::size_t i = 1; i < tiles.size(); ++i) {
          const std::string where = level->name() + " of map " + std::to_string(map) + ", tile " +
                                    std::to_string(i) + (step ? " after re-tiling" : "");
          EXPECT_NEAR(width(*tiles[i]), drawn, 1e-4) << where;
          const float gap = tiles[i]->transform().position().x - tiles[i - 1]->transform().position().x;
          // Tiles may overlap by one choke up to two chokes and 0.1 more, so re-laying has some
          // play but can neither open a gap nor bunch them up. With a drawn width of 3.52 and a
          // choke of 0.2, the gap would lie between 3.02 and 3.32, give or take the rounding
          // allowance.
          EXPECT_GE(gap, drawn - 2 * loop->choke - 0.1f - 1e-3f) << where;
          EXPECT_LE(gap, drawn - loop->choke + 1e-3f) << where;
        }
      }
      // Far enough right that every layer moves its first tile to the front at least once.
      for (int frame = 0; frame < 60; ++frame) {
        // Sixty steps of 0.5 make 30 units. A frame runs after each step, so the loop follows a
        // moving camera rather than one large jump.
        camera.transform().translate({0.5f, 0, 0});
        p.harness.frames(1);
      }
    }
  }
}

// The round scenes' own layers, with the camera running right at the ball's fastest.
TEST(BackgroundTest, NoMapShowsAGapWhileTheCameraRunsRightForTenMinutes) {
  for (int map = 1; map <= 3; ++map) {
    test::FreshProcess f;
    test::SkyhoopProcess& p = f.p;
    BallMove& ball = p.openRound();
    // The world runs without a round: the camera goes where the test puts it.
    ball.setEnabled(false);
    p.runtime.find("PrefabSpawner")->setActive(false);
    p.runtime.find("Ball")->setActive(false);
    // An opened round holds the time scale at 0 until the first tap, and no tap comes here.
    p.runtime.setTimeScale(1);
    engine::Object& camera = *p.runtime.find("Main Camera");
    camera.get<CameraFollow>()->setEnabled(false);
    auto* loop = camera.get<BackgroundLoop>();
    // Without a known number of layers, an empty list would pass the checks below without testing
    // anything.
    ASSERT_EQ(loop->levels.size(), 5u);
    constexpr float kSpeed = 16;
    // 36000 frames at 16 / 60 units each carry the camera about 9600 units.
    for (int frame = 0; frame < 10 * 60 * 60; ++frame) {
      camera.transform().translate({kSpeed / 60, 0, 0});
      p.harness.frames(1);
      const float view = camera.transform().position().x;
      for (const auto& level : loop->levels) {
        const auto& tiles = level->children();
        ASSERT_FALSE(tiles.empty());
        auto bounds = [&](std::size_t i) {
          return engine::spriteBounds(*tiles[i]->get<engine::SpriteRenderer>());
        };
        const std::string where =
            level->name() + " of map " + std::to_string(map) + ", frame " + std::to_string(frame);
        // Three checks together prove the view is covered: the first tile reaches its left edge,
        // the last its right edge, and each tile starts no later than its left neighbour ends.
        // They rely on the children staying in left-to-right order when the loop moves a tile.
        ASSERT_LE(bounds(0).minX(), view - kRoundViewHalfWidth) << where;
        ASSERT_GE(bounds(tiles.size() - 1).maxX(), view + kRoundViewHalfWidth) << where;
        for (std::size_t i = 1; i < tiles.size(); ++i)
          ASSERT_LE(bounds(i).minX(), bounds(i - 1).maxX()) << where;
      }
    }
    // Guards against a camera that stood still, for which the coverage checks would prove little.
    // The limit is below 9600 to leave room for rounding in the many small float steps.
    EXPECT_GT(camera.transform().position().x, 9000);
  }
}

TEST(BackgroundTest, TheDriftMovesTheCameraOnlyWithASpeedAndGameTime) {
  Sky sky(4, 0.2f);
  auto* loop = sky.camera->get<BackgroundLoop>();
  sky.harness.frames(30);
  EXPECT_FLOAT_EQ(sky.camera->transform().position().x, 0);
  // Set only after 30 frames without a speed have shown no movement. It stays at 1 for the rest of
  // the test, so the last standstill can come only from the time scale of 0.
  loop->scrollSpeed = 1;
  sky.harness.frames(30);
  const float drifted = sky.camera->transform().position().x;
  EXPECT_GT(drifted, 0);
  EXPECT_LT(drifted, 30) << "a smoothed step, a part of the target offset a frame";
  sky.runtime.setTimeScale(0);
  sky.harness.frames(30);
  EXPECT_FLOAT_EQ(sky.camera->transform().position().x, drifted);
}

}  // namespace
}  // namespace skyhoop
