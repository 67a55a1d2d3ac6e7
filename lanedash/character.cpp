#include "lanedash/character.h"

#include "engine/physics2d/collider2d.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"
#include "lanedash/destroyer.h"
#include "lanedash/fade.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/tags.h"

namespace lanedash {

namespace {
// Puts a notice where a world point appears: a screen label follows it through the camera.
void placeAt(engine::Label& notice, engine::Vec3 world) {
  engine::Object& holder = notice.object();
  holder.transform().setPosition(world);
  auto* rect = holder.get<engine::UiRect>();
  engine::Camera* camera = engine::Camera::main(notice.runtime());
  if (!rect || !camera) return;
  rect->stretch = false;
  rect->anchor = {0, 0};
  rect->offset = camera->worldToScreen(world);
}
}  // namespace

void Character::start() {
  engine::Runtime& rt = runtime();
  GM = findGameManager(rt);
  engine::Object* notice = rt.find(tags::kFloatingBonusTextObject);
  floatingBonusText = notice ? notice->get<engine::Label>() : nullptr;
}

void Character::onTriggerEnter2D(engine::Collider2D& other) {
  engine::Object& touched = other.object();
  // Something already taken away in this step (a caught bonus) counts no more.
  if (touched.markedForDestruction()) return;
  GameManager_Lanedash* manager = GM.get();
  if (!manager) return;
  if (touched.compareTag(tags::kObstacle)) {
    manager->life -= 1;
    if (manager->life == 1) manager->respawn();
    manager->startRoutine(manager->Vibrate());
  }
  if (touched.compareTag(tags::kBonus)) catchBonus(touched);
}

void Character::catchBonus(engine::Object& bonus) {
  const engine::Vec3 where = bonus.transform().position();
  runtime().destroy(bonus);
  GM->score += 5;
  engine::Label* notice = floatingBonusText.get();
  if (!notice) return;
  placeAt(*notice, where);
  notice->color.a = 1;
  startRoutine(SpriteFade(floatingBonusText, 0, 1.5f));
}

engine::Routine Character::SpriteFade(engine::Ref<engine::Label> sr, float endValue, float duration) {
  return fadeLabel(std::move(sr), endValue, duration);
}

}  // namespace lanedash
