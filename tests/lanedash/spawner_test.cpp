/*
 * Runs a Spawner through simulated frames and checks which shapes it picks, where and when it
 * places them and how long they live. One fixture builds a lone spawner at speed 0, so placed
 * objects stay where they appeared and their x tells the spawn point. The other starts the whole
 * game, switches the character off and sets objects down by hand at the remover or on one another.
 * Results are read by asking the runtime for Obstacle and Bonus components after a span of game
 * time, so the timing checks follow from the spawner's delay.
 */
#include "lanedash/spawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lanedash/blocks.h"
#include "lanedash/bonus.h"
#include "lanedash/character.h"
#include "lanedash/obstacle.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

constexpr float kPointSpacing = 1.1f;

// A spawner on its own, with the game's shapes, five block points in a row (x = -2.2 .. 2.2,
// the middle one at index 2 for the small blocks) and one bonus point at x = 0.
class SpawnerTest : public ::testing::Test {
 protected:
  SpawnerTest() {
    p.runtime.build([this] {
      engine::Object& holder = p.runtime.createObject("Spawner");
      spawner = &holder.add<Spawner>();
      for (int i = 0; i < 5; ++i) {
        engine::Object& point = p.runtime.createObject("SpawnPoint" + std::to_string(i), &holder);
        point.transform().localPosition = {(i - 2) * kPointSpacing, 4, 0};
        spawner->spawnPoints.emplace_back(point);
      }
      engine::Object& bonusPoint = p.runtime.createObject("BonusPoint", &holder);
      bonusPoint.transform().localPosition = {0, 5, 0};
      spawner->bonusSpawnPoints.emplace_back(bonusPoint);
      spawner->bigBlockPrefabs = bigBlockTemplates();
      spawner->miniBlockPrefabs = miniBlockTemplates();
      spawner->bonusPrefabs = bonusTemplates();
      // At speed 0 a block keeps the x and y of its point, which the position checks read seconds
      // after it appeared; tests about motion set their own speed.
      spawner->speed = 0;
    });
  }

  // The pointers are for use before the next frame; a test that waits longer wraps one in
  // engine::Ref, because the object may be destroyed meanwhile.
  std::vector<engine::Object*> blocks() {
    std::vector<engine::Object*> found;
    for (Obstacle* block : p.runtime.findObjectsOfType<Obstacle>()) found.push_back(&block->object());
    return found;
  }
  std::vector<engine::Object*> bonuses() {
    std::vector<engine::Object*> found;
    for (Bonus* bonus : p.runtime.findObjectsOfType<Bonus>()) found.push_back(&bonus->object());
    return found;
  }
  // Runs frames until something appears, returning the game time it took (or -1 after `limit`).
  template <class Probe>
  double timeUntil(Probe probe, double limit) {
    // The probe is asked after a frame has run, so a success is above 0 and up to a frame late.
    // Callers therefore compare with a tolerance and read a negative result as a timeout.
    const double from = p.runtime.time();
    while (p.runtime.time() - from < limit) {
      p.harness.frames(1);
      if (probe()) return p.runtime.time() - from;
    }
    return -1;
  }

  LanedashProcess p;
  Spawner* spawner = nullptr;
};

// Alternates small and big choices and collects the indices they leave behind. The sets must match
// exactly, so a missing index fails as well as a stray one. With an even draw over six shapes, the
// chance that 400 draws skip one is about 6 × (5/6)^400, too small to matter.
TEST_F(SpawnerTest, BlockChoiceFollowsTheVariationTable) {
  struct Case {
    int variation;
    std::set<int> small;
    std::set<int> big;
  };
  const Case cases[] = {
      {0, {0, 1, 2}, {0, 1, 2, 3, 4, 5}},
      {1, {3}, {6}},
      {2, {4}, {7}},
  };
  p.harness.frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variation);
    spawner->variation = c.variation;
    std::set<int> small, big;
    for (int i = 0; i < 400; ++i) {
      const int bigBefore = spawner->spawnBigBlockIndex;
      const engine::Template* chosen = spawner->chooseBlock(Spawner::kMiniBlockPoint);
      EXPECT_EQ(chosen, &spawner->miniBlockPrefabs[spawner->spawnMiniBlockIndex]);
      EXPECT_EQ(spawner->spawnBigBlockIndex, bigBefore);  // the other choice is left alone
      small.insert(spawner->spawnMiniBlockIndex);

      const int smallBefore = spawner->spawnMiniBlockIndex;
      const int point = i % 2 == 0 ? 0 : 4;
      chosen = spawner->chooseBlock(point);
      EXPECT_EQ(chosen, &spawner->bigBlockPrefabs[spawner->spawnBigBlockIndex]);
      EXPECT_EQ(spawner->spawnMiniBlockIndex, smallBefore);
      big.insert(spawner->spawnBigBlockIndex);
    }
    EXPECT_EQ(small, c.small);
    EXPECT_EQ(big, c.big);
  }
}

TEST_F(SpawnerTest, UnknownVariationRepeatsTheLastChoiceWithoutDrawing) {
  p.harness.frames(1);
  spawner->spawnMiniBlockIndex = 1;
  spawner->spawnBigBlockIndex = 4;
  spawner->variation = 3;
  // The same seed is set twice: the value drawn after the two choices matches the first value of
  // the sequence if neither choice consumed a number.
  p.runtime.random().seed(11);
  EXPECT_EQ(spawner->chooseBlock(Spawner::kMiniBlockPoint), &spawner->miniBlockPrefabs[1]);
  EXPECT_EQ(spawner->chooseBlock(1), &spawner->bigBlockPrefabs[4]);
  const float next = p.runtime.random().value();
  p.runtime.random().seed(11);
  EXPECT_EQ(next, p.runtime.random().value());
}

TEST_F(SpawnerTest, PlacedBlocksTakeTheVariationsShapeAtTheirPoint) {
  spawner->delay = 0.1f;
  spawner->variation = 1;
  // Six seconds at 0.1 s give up to about 60 blocks, none yet old enough for removal at ten
  // seconds. With even draws, the chance that one of the five points stays unused is about 5 ×
  // 0.8^60, below one in 100,000.
  p.harness.seconds(6);
  std::map<int, std::set<std::string>> namesByPoint;
  for (engine::Object* block : blocks()) {
    // Undoes the layout formula: x = -2.2 gives -2 + 2 = 0 and x = 1.1 gives 1 + 2 = 3. Rounding
    // is needed because a bare cast would cut 0.9999 down to 0.
    const int point = static_cast<int>(std::lround(block->transform().position().x / kPointSpacing)) + 2;
    namesByPoint[point].insert(block->name());
  }
  ASSERT_EQ(namesByPoint.size(), 5u);  // every point was drawn
  for (const auto& [point, names] : namesByPoint) {
    EXPECT_EQ(names, (std::set<std::string>{point == 2 ? "MiniDisc" : "LongBar"})) << point;
  }
}

TEST_F(SpawnerTest, ChoiceOutsideTheTemplateListPlacesNoBlockAndSpawningGoesOn) {
  spawner->miniBlockPrefabs.resize(3);  // variation 2 asks for small shape 4
  spawner->delay = 0.1f;
  spawner->variation = 2;
  p.harness.seconds(6);
  int middle = 0, others = 0;
  for (engine::Object* block : blocks())
    (std::abs(block->transform().position().x) < 0.01f ? middle : others)++;
  EXPECT_EQ(middle, 0);
  EXPECT_GT(others, 20);
  EXPECT_TRUE(p.runtime.log().contains("none placed"));
}

TEST_F(SpawnerTest, BonusesLandWithinOnePointTwoUnitsBesideTheirPointOnBothSides) {
  spawner->spawnPoints.clear();
  spawner->delay = 0.01f;  // a bonus every frame
  float lowest = 0, highest = 0;
  int seen = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    p.harness.frames(1);
    for (engine::Object* bonus : bonuses()) {
      const engine::Vec3 at = bonus->transform().position();
      EXPECT_LE(std::abs(at.x), Spawner::kBonusSpread + 1e-5f);
      EXPECT_FLOAT_EQ(at.y, 5);
      lowest = std::min(lowest, at.x);
      highest = std::max(highest, at.x);
      ++seen;
      p.runtime.destroy(*bonus);
    }
  }
  EXPECT_GT(seen, 1000);
  EXPECT_FLOAT_EQ(Spawner::kBonusSpread, 1.2f);
  // The margin of 0.01 is 1/240 of the 2.4-wide range, so with an even spread about six of 1500
  // bonuses land in it on each side. Far fewer frames would make this check a matter of luck.
  EXPECT_LT(lowest, -1.19f);
  EXPECT_GT(highest, 1.19f);
}

TEST_F(SpawnerTest, BlocksAndBonusesAreRemovedTenSecondsAfterTheyAppear) {
  double blockAt = timeUntil([&] { return !blocks().empty(); }, 3);
  ASSERT_NEAR(blockAt, 2, 0.05);
  engine::Ref<engine::Object> block(*blocks().front());
  double bonusAt = timeUntil([&] { return !bonuses().empty(); }, 3);
  ASSERT_NEAR(bonusAt, 1, 0.05);  // the bonus wait is 3 s from the start
  engine::Ref<engine::Object> bonus(*bonuses().front());

  // The clock stands at about 3 s. The block from 2 s is due to go at 12 s and is checked at 11.95
  // and 12.05. The bonus from 3 s is due at 13 s and is checked at 13.05.
  p.harness.seconds(10 - 1 - 0.05);
  EXPECT_TRUE(block);
  p.harness.seconds(0.1);
  EXPECT_FALSE(block);
  EXPECT_TRUE(bonus);
  p.harness.seconds(1);
  EXPECT_FALSE(bonus);
}

TEST_F(SpawnerTest, ABlockKeepsTheSpeedItWasCreatedWith) {
  spawner->speed = 3;
  ASSERT_GT(timeUntil([&] { return !blocks().empty(); }, 3), 0);
  engine::Ref<engine::Object> first(*blocks().front());
  // Changed after the first block exists: that one must still fall 3 units in the next second,
  // while the block made later takes 6.
  spawner->speed = 6;
  const float y = first->transform().position().y;
  p.harness.seconds(1);
  EXPECT_NEAR(y - first->transform().position().y, 3, 0.06);
  EXPECT_FLOAT_EQ(first->get<Obstacle>()->speed, 3);

  ASSERT_GT(timeUntil([&] { return blocks().size() == 2; }, 3), 0);
  for (engine::Object* block : blocks()) {
    if (block != first.get()) {
      EXPECT_FLOAT_EQ(block->get<Obstacle>()->speed, 6);
    }
  }
}

TEST_F(SpawnerTest, StartSpawningBeginsWithAFullWaitForBlocksAndBonuses) {
  p.harness.seconds(1.5);
  spawner->stopSpawning();
  EXPECT_LT(timeUntil([&] { return !blocks().empty() || !bonuses().empty(); }, 5), 0);

  spawner->delay = 1;
  spawner->startSpawning();
  EXPECT_NEAR(timeUntil([&] { return !blocks().empty(); }, 3), 1, 0.02);
  // Measured from the block's arrival at 1 s, so the bonus wait is 1.5 s in all, half as long
  // again as the block's, just as 3 s went with 2 s in the removal test.
  EXPECT_NEAR(timeUntil([&] { return !bonuses().empty(); }, 3), 0.5, 0.02);
}

TEST_F(SpawnerTest, EmptyPointListsPlaceNothing) {
  spawner->spawnPoints.clear();
  spawner->bonusSpawnPoints.clear();
  spawner->delay = 0.1f;
  p.harness.seconds(3);
  EXPECT_TRUE(blocks().empty());
  EXPECT_TRUE(bonuses().empty());
}

// The bottom remover and the bonuses in the play scene.
class PlayFieldTest : public ::testing::Test {
 protected:
  PlayFieldTest() {
    GameManager_Lanedash& manager = p.startGame();
    manager.character->get<Character>()->setEnabled(false);
  }

  engine::Object& place(const engine::Template& what, engine::Vec3 at) {
    engine::Object& made = p.runtime.instantiate(what, at);
    // Speed is cleared after creation, so the object stays at the given spot. A template may carry
    // either component, and get returns null for the one it lacks.
    if (auto* block = made.get<Obstacle>()) block->speed = 0;
    if (auto* bonus = made.get<Bonus>()) bonus->speed = 0;
    return made;
  }

  LanedashProcess p;
};

TEST_F(PlayFieldTest, BottomRemoverTakesBlocksForOnePointEachAndBonusesForNone) {
  engine::Object* remover = p.runtime.find("Destroyer");
  ASSERT_TRUE(remover);
  const engine::Vec3 bottom = remover->transform().position();
  const int score = p.manager()->score;
  auto shapes = bigBlockTemplates();
  engine::Ref<engine::Object> plus(place(shapes[4], bottom));  // three parts, one block
  engine::Ref<engine::Object> bar(place(shapes[0], bottom + engine::Vec3{2, 0, 0}));
  // Kept 2 units from the plus, since a block that touches a bonus takes it away too and would
  // hide whether the remover did.
  engine::Ref<engine::Object> star(place(bonusTemplates()[0], bottom + engine::Vec3{-2, 0, 0}));
  p.harness.frames(3);
  EXPECT_FALSE(plus);
  EXPECT_FALSE(bar);
  EXPECT_FALSE(star);
  EXPECT_EQ(p.manager()->score, score + 2);
}

TEST_F(PlayFieldTest, BlockTouchingABonusTakesItAwayWithoutPoints) {
  const int score = p.manager()->score;
  engine::Ref<engine::Object> bonus(place(bonusTemplates()[1], {1.5f, 1, 0}));
  engine::Ref<engine::Object> block(place(bigBlockTemplates()[1], {1.5f, 1.2f, 0}));
  p.harness.frames(3);
  EXPECT_FALSE(bonus);
  EXPECT_TRUE(block);
  EXPECT_EQ(p.manager()->score, score);
}

}  // namespace
}  // namespace lanedash
