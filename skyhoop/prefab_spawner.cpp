/*
 * Lays the course along x with a cursor that moves right. Once the countdown has run out and the
 * cursor's lead over the ball is short enough, each update rolls one step: the cursor skips past
 * the view, random draws choose the pieces, and countdown and cursor are set for the next roll.
 * Pieces become children of the spawner, so their x counts from its position.
 */
#include "skyhoop/prefab_spawner.h"

#include "engine/runtime.h"

namespace skyhoop {

namespace {
constexpr int kRollStep = 2;
constexpr int kCursorOffset = 5;
constexpr float kObstacleAloneOdds = 0.1f;
constexpr float kBonusThreshold = 0.95f;
}  // namespace

void PrefabSpawner::start() {
  timerSave = timer;
}

void PrefabSpawner::update() {
  if (timerSave > 0) {
    timerSave -= static_cast<float>(runtime().deltaTime());
  } else if (!leadsTooFar()) {
    RollPercentage();
  }
}

float PrefabSpawner::cursorX() const {
  return transform().position().x + static_cast<float>(xAxis + kCursorOffset);
}

// With `maxLead` 11, a cursor at 9 and the ball at -2 the lead is 11, so rolling waits. The
// countdown stays expired meanwhile, and the roll comes on the first update with a shorter lead.
bool PrefabSpawner::leadsTooFar() const {
  const engine::Object* ball = pace.get();
  return ball && cursorX() - ball->transform().position().x >= maxLead;
}

int PrefabSpawner::indexInto(const std::vector<engine::Template>& list) {
  return runtime().random().range(0, static_cast<int>(list.size()));
}

// Also catches the index drawn for an empty list. The piece is then left out, but the roll still
// moves the cursor on.
void PrefabSpawner::place(const std::vector<engine::Template>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(index)]) {
    runtime().log().warning("PrefabSpawner: a piece list has no entry " + std::to_string(index));
    return;
  }
  engine::Object& piece = runtime().instantiate(list[static_cast<std::size_t>(index)], &object());
  // Added to the template's own position, not assigned, so the piece keeps its height.
  piece.transform().localPosition += engine::Vec3(static_cast<float>(xAxis + kCursorOffset), 0, 0);
}

void PrefabSpawner::skipPastView() {
  const engine::Camera* camera = view.get();
  if (!camera) return;
  // With the edge at 3.66, a half width of 0.5 and a margin of 1, a cursor at 5 moves to 7,
  // because 4.5 is not beyond 4.66.
  const float rightEdge = camera->screenToWorld({engine::kReferenceWidth, 0}).x;
  while (cursorX() - pieceHalfWidth <= rightEdge + viewMargin) xAxis += kRollStep;
}

void PrefabSpawner::RollPercentage() {
  skipPastView();
  engine::Random& random = runtime().random();
  const float r1 = random.value();
  // A higher ratio means fewer obstacles: at 0.55 a draw of 0.6 gives an obstacle, 0.5 a point
  // alone.
  if (r1 > obstacleToPointRatio) {
    const float r2 = random.value();
    const int side = random.range(1, 3);
    const auto& obstacles = side == 1 ? downObstacles : upObstacles;
    if (r2 > kObstacleAloneOdds) {
      const int t = indexInto(obstacles);
      const int u = indexInto(midPoints);
      place(obstacles, t);
      if (random.value() > kBonusThreshold) {
        place(bonusPoints, 1);
      } else {
        place(midPoints, u);
      }
    } else {
      place(obstacles, indexInto(obstacles));
    }
  } else {
    const int kind = random.range(1, 4);
    if (kind == 3) {
      const int t = indexInto(upPoints);
      // Unlike the other bonuses, this one does not replace the point, which is placed as well.
      if (random.value() > kBonusThreshold) place(bonusPoints, 2);
      place(upPoints, t);
    } else if (kind == 2) {
      const int c = indexInto(midPoints);
      if (random.value() > kBonusThreshold) {
        place(bonusPoints, 1);
      } else {
        place(midPoints, c);
      }
    } else {
      const int c = indexInto(downPoints);
      if (random.value() > kBonusThreshold) {
        place(bonusPoints, 0);
      } else {
        place(downPoints, c);
      }
    }
  }
  timerSave = timer;
  xAxis += kRollStep;
}

// Places nothing: it restarts the countdown and shifts the cursor by `plus`.
void PrefabSpawner::InstantiatePrefab(int plus) {
  timerSave = timer;
  xAxis += plus;
}

}  // namespace skyhoop
