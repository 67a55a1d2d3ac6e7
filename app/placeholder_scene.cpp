/*
 * Builds a complete scene in code: a camera with a plain background, a stretched canvas, two texts
 * and a button below it. The text objects come from label(), and the button's click goes through a
 * scene loader that sits on the same object.
 */
#include "app/placeholder_scene.h"

#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "hub/scene_loader.h"

namespace app {

namespace {
engine::Object& label(engine::Runtime& rt, engine::Object* parent, const std::string& name,
                      const std::string& text, engine::Vec2 offset, float size, engine::Color color) {
  engine::Object& object = rt.createObject(name, parent);
  auto& rect = object.add<engine::UiRect>();
  rect.offset = offset;
  // The box height follows the font size: 110 gives 242.
  rect.size = {960, size * 2.2f};
  auto& l = object.add<engine::Label>();
  l.text = text;
  l.fontSize = size;
  l.color = color;
  return object;
}
}  // namespace

void buildComingSoonScene(engine::Runtime& rt, const std::string& title, const std::string& backScene) {
  auto& camera = rt.createObject("Main Camera").add<engine::Camera>();
  camera.backgroundColor = engine::Color::rgb(36, 44, 66);

  engine::Object& canvas = rt.createObject("Canvas");
  canvas.add<engine::UiRect>().stretch = true;
  label(rt, &canvas, "TitleText", title, {0, -300}, 110, engine::Color::white());
  label(rt, &canvas, "NoticeText", "Bu oyun çok yakında burada!", {0, -80}, 52,
        engine::Color::rgb(220, 224, 235));

  engine::Object& back = rt.createObject("BackButton", &canvas);
  auto& rect = back.add<engine::UiRect>();
  rect.offset = {0, 300};
  rect.size = {520, 150};
  back.add<engine::Image>().color = engine::Color::rgb(255, 179, 0);
  auto& loader = back.add<hub::SceneLoader>();
  auto& button = back.add<engine::Button>();
  // The name is copied because the parameter may be gone by the time of a click; the loader is
  // held by reference, so it must live as long as the button.
  button.onClick = [&loader, backScene] { loader.goToScene(backScene); };
  engine::Object& backText =
      label(rt, &back, "BackText", "Geri Dön", {0, 0}, 60, engine::Color::rgb(30, 30, 30));
  // The box from label() is 960 wide and the button 520, so the fixed size gives way to
  // stretching.
  backText.get<engine::UiRect>()->stretch = true;
  backText.get<engine::UiRect>()->size = {0, 0};
}

}  // namespace app
