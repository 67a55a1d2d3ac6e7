#include "lanedash/character.h"

#include "engine/physics2d/collider2d.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/ui_rect.h"
#include "lanedash/destroyer.h"
#include "lanedash/fade.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/sounds.h"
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

bool Character::firstAreaOn(engine::Object& piece, engine::Object& other) {
  // A removed object reports no exit; its entries are dropped here.
  std::erase_if(touching_, [](const Touch& touch) { return !touch.piece || !touch.other; });
  for (Touch& touch : touching_) {
    if (touch.piece.get() == &piece && touch.other.get() == &other) return ++touch.areas == 1;
  }
  touching_.push_back({engine::Ref<engine::Object>(piece), engine::Ref<engine::Object>(other), 1});
  return true;
}

void Character::pieceLeft(engine::Object& piece, engine::Collider2D& other) {
  for (Touch& touch : touching_) {
    if (touch.piece.get() == &piece && touch.other.get() == &other.object()) --touch.areas;
  }
  std::erase_if(touching_, [](const Touch& touch) { return touch.areas <= 0; });
}

void Character::pieceEntered(engine::Object& piece, engine::Collider2D& other) {
  engine::Object& touched = other.object();
  // Something already taken away in this step (a caught bonus) counts no more.
  if (touched.markedForDestruction()) return;
  if (!firstAreaOn(piece, touched)) return;
  GameManager_Lanedash* manager = GM.get();
  if (touched.compareTag(tags::kObstacle) && manager) {
    manager->life -= 1;
    if (manager->life == 1) manager->respawn();
    manager->startRoutine(manager->Vibrate());
    playSound(runtime(), Sound::Hit);
  }
  if (touched.compareTag(tags::kBonus)) catchBonus(touched);
}

void Character::catchBonus(engine::Object& bonus) {
  const engine::Vec3 where = bonus.transform().position();
  runtime().destroy(bonus);
  // Without a manager the bonus is still taken, but it gives no points and no notice.
  if (!GM) return;
  GM->score += 5;
  playSound(runtime(), Sound::Pickup);
  engine::Label* notice = floatingBonusText.get();
  if (!notice) return;
  placeAt(*notice, where);
  notice->color.a = 1;
  startRoutine(SpriteFade(floatingBonusText, 0, 1.5f));
}

engine::Routine Character::SpriteFade(engine::Ref<engine::Label> sr, float endValue, float duration) {
  return fadeLabel(std::move(sr), endValue, duration);
}

void CharacterPiece::onTriggerEnter2D(engine::Collider2D& other) {
  if (Character* owner = character.get(); owner && owner->isActiveAndEnabled())
    owner->pieceEntered(object(), other);
}

void CharacterPiece::onTriggerExit2D(engine::Collider2D& other) {
  // Exits count even while the character is switched off, so its record of what touches stays true.
  if (Character* owner = character.get()) owner->pieceLeft(object(), other);
}

}  // namespace lanedash
