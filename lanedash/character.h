#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/label.h"

namespace lanedash {

class GameManager_Lanedash;

// Reacts to what touches the character's pieces: a block costs a life, a bonus gives points
// and a short floating notice where it was caught.
class Character : public engine::Component {
 public:
  engine::Ref<GameManager_Lanedash> GM;
  engine::Ref<engine::Label> floatingBonusText;

  void start() override;

  // An area of `other` began or stopped touching the trigger area of `piece`.
  void pieceEntered(engine::Object& piece, engine::Collider2D& other);
  void pieceLeft(engine::Object& piece, engine::Collider2D& other);

  engine::Routine SpriteFade(engine::Ref<engine::Label> sr, float endValue, float duration);

 private:
  // How many areas of one object touch one piece. An object made of several areas enters a
  // piece once, when its first area touches it.
  struct Touch {
    engine::Ref<engine::Object> piece;
    engine::Ref<engine::Object> other;
    int areas = 0;
  };

  // Counts one more area of `other` on `piece`; true when it is the object's first.
  bool firstAreaOn(engine::Object& piece, engine::Object& other);
  void catchBonus(engine::Object& bonus);

  std::vector<Touch> touching_;
};

// On each piece of the character: hands the contacts of the piece's own trigger area to the
// character, naming the piece.
class CharacterPiece : public engine::Component {
 public:
  engine::Ref<Character> character;

  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace lanedash
