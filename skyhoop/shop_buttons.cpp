/*
 * Applies a look from BallMove's lists to a sprite renderer and stores its number, and sets
 * whether buttons can be pressed from stored flags. ChangeSkin and ChangeWing resolve the ball and
 * the number first, and return before storing anything if either fails. Bought and Watched read
 * the settings in awake, so a flag stored later leaves the button as it is until awake runs again.
 */
#include "skyhoop/shop_buttons.h"

#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "skyhoop/ball_move.h"
#include "skyhoop/shop_keys.h"

namespace skyhoop {

namespace {
// The look of that number on the ball, or null (logged) when the ball has none of that number.
const engine::Sprite* lookOf(engine::Runtime& rt, const std::vector<engine::Sprite>& looks, int i,
                             const char* what) {
  if (i >= 0 && static_cast<std::size_t>(i) < looks.size()) return &looks[static_cast<std::size_t>(i)];
  rt.log().warning(std::string("ShopButtons: the ball has no ") + what + " " + std::to_string(i));
  return nullptr;
}

void setButton(engine::Object& object, bool interactable) {
  if (auto* button = object.get<engine::Button>()) button->interactable = interactable;
}
}  // namespace

void ShopButtons::ChangeSkin(int i) {
  engine::Object* ball = player.get();
  auto* move = ball ? ball->get<BallMove>() : nullptr;
  if (!move) return;
  const engine::Sprite* look = lookOf(runtime(), move->skins, i, "skin");
  if (!look) return;
  if (auto* renderer = ball->get<engine::SpriteRenderer>()) {
    renderer->sprite = *look;
    // The color list may be shorter than the list of looks; a look without an entry keeps the
    // color the renderer had.
    if (static_cast<std::size_t>(i) < move->skinColors.size())
      renderer->color = move->skinColors[static_cast<std::size_t>(i)];
  }
  runtime().settings().setInt(keys::kSkin, i);
}

void ShopButtons::ChangeWing(int i) {
  engine::Object* ball = player.get();
  auto* move = ball ? ball->get<BallMove>() : nullptr;
  if (!move) return;
  const engine::Sprite* look = lookOf(runtime(), move->wings, i, "wing");
  if (!look) return;
  // A missing wing object skips just the drawing; the number is still stored below.
  if (engine::Object* shown = wing.get()) {
    if (auto* renderer = shown->get<engine::SpriteRenderer>()) {
      renderer->sprite = *look;
      if (static_cast<std::size_t>(i) < move->wingColors.size())
        renderer->color = move->wingColors[static_cast<std::size_t>(i)];
    }
  }
  runtime().settings().setInt(keys::kWing, i);
}

void ShopButtons::ChangeTheme(const std::string& sceneName) {
  runtime().loadScene(sceneName);
}

void Bought::awake() {
  if (runtime().settings().getInt(std::to_string(itemNumber)) != 1) return;
  isBought = true;
  setButton(object(), true);
}

void Watched::awake() {
  if (runtime().settings().getInt(std::to_string(adNumber)) == 1) setButton(object(), false);
}

}  // namespace skyhoop
