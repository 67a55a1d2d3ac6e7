#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/render/camera.h"
#include "engine/scene.h"

namespace skyhoop {

// Rolls the course piece by piece ahead of the ball: at steps of 2 world units along x, an
// obstacle from the top or the bottom (usually with a point between), or a point alone (low,
// middle or high), now and then a bonus in place of or beside a point. The ball sets the pace
// by writing `timer`.
class PrefabSpawner : public engine::Component {
 public:
  // How far ahead of the ball the course is rolled, in screen widths of the round's camera.
  static constexpr float kLeadInScreenWidths = 1.5f;

  std::vector<engine::Template> upObstacles;
  std::vector<engine::Template> downObstacles;
  std::vector<engine::Template> upPoints;
  std::vector<engine::Template> downPoints;
  std::vector<engine::Template> midPoints;
  // 0 stands in for a low point, 1 for a middle point, 2 goes above a high point.
  std::vector<engine::Template> bonusPoints;
  engine::Template midObstacle;
  float obstacleToPointRatio = 0.5f;
  float timer = 2;
  float timerSave = 0;
  int xAxis = 0;
  int randomNumber = 0;
  // The ball the course runs ahead of, and how far (world units) its cursor may lead it. The
  // ball makes about 17 units of course a second against its own 6 to 16, so without a bound
  // pieces would pile up ahead for as long as a round lasts. Without a ball there is no bound.
  engine::Ref<engine::Object> pace;
  float maxLead = 11;
  // The camera the course is seen through: a roll never places a piece where the player sees it
  // appear. Its cursor skips ahead, in roll steps, until the widest piece (`pieceHalfWidth` either
  // side of the cursor) lies `viewMargin` past the view's right edge; the margin covers how far the
  // view runs on before the piece is first drawn. Without a camera pieces go wherever the cursor is.
  engine::Ref<engine::Camera> view;
  float pieceHalfWidth = 0.5f;
  float viewMargin = 1;

  void start() override;
  void update() override;

  void RollPercentage();
  void InstantiatePrefab(int plus);

  // The world x at which the next roll places its pieces.
  float cursorX() const;

 private:
  bool leadsTooFar() const;
  void skipPastView();
  void place(const std::vector<engine::Template>& list, int index);
  int indexInto(const std::vector<engine::Template>& list);
};

}  // namespace skyhoop
