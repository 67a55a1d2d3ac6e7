// What the renderer puts on screen, read back pixel by pixel from a software-rendered frame.
#include <gtest/gtest.h>

#include <limits>

#include "desktop/renderer.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

using engine::Color;
using engine::Rect;

// A window point of a reference rectangle's centre at the default 540 x 960 frame (scale 0.5).
int half(float reference) {
  return static_cast<int>(reference / 2);
}

struct BackgroundCase {
  int index;
  Rgba expected;
};

class LanedashBackground : public ::testing::TestWithParam<BackgroundCase> {};

// The play scene paints its camera with the background bought in the shop; an index the shop
// does not know keeps the scene's own colour.
TEST_P(LanedashBackground, CameraColourFillsThePlayField) {
  HubWithOverlay hub;
  hub.runtime().settings().setInt("Lanedash_Skin_Background", GetParam().index);
  hub.open("Main");
  ASSERT_TRUE(hub.harness().press("StartButton"));
  hub.frames(1);

  SurfacePtr frame = desktop::renderToSurface(hub.runtime(), kWidth, kHeight);
  ASSERT_TRUE(frame);
  // Between two lane guides, below the score and above the character: only the background.
  for (auto [x, y] : {std::pair{220, 420}, std::pair{110, 560}, std::pair{430, 300}}) {
    EXPECT_TRUE(pixelAt(*frame, x, y).near(GetParam().expected, 1))
        << "at " << x << "," << y << ": " << pixelAt(*frame, x, y) << " expected " << GetParam().expected;
  }
}

INSTANTIATE_TEST_SUITE_P(EachIndex, LanedashBackground,
                         ::testing::Values(BackgroundCase{0, {128, 128, 128}},
                                           BackgroundCase{1, {241, 232, 174}},
                                           BackgroundCase{2, {221, 253, 161}},
                                           BackgroundCase{3, {34, 40, 52}}));  // the scene's own colour

struct LabelCase {
  const char* name;
  std::string text;
  float fontSize;
  Rect rect;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
  *out << c.name;
}
void PrintTo(const BackgroundCase& c, std::ostream* out) {
  *out << "background " << c.index;
}

class LabelPixels : public ::testing::TestWithParam<LabelCase> {};

// Text shows inside its label's rectangle and nowhere else, also when it is too long for it.
TEST_P(LabelPixels, InkStaysInsideTheRectangle) {
  const LabelCase& c = GetParam();
  BareScene scene([&c](engine::Runtime& rt) {
    auto& label = placed(rt, "Label", c.rect).add<engine::Label>();
    label.text = c.text;
    label.fontSize = c.fontSize;
    label.color = Color::black();
  });
  SurfacePtr frame = scene.draw();
  ASSERT_TRUE(frame);

  Rect window = Letterbox::fit(kWidth, kHeight).toWindow(c.rect);
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool ink = pixelAt(*frame, x, y).r < 128;
      bool within =
          x >= window.x && x < window.x + window.width && y >= window.y && y < window.y + window.height;
      (within ? inside : outside) += ink ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 100) << "the text was not drawn";
  EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LabelPixels,
    ::testing::Values(
        LabelCase{"TurkishWord", "Çağrı Şükür İğne", 72, {200, 800, 700, 200}},
        LabelCase{"WrapsPastItsHeight",
                  "Kullanıcı Adı 4-16 Karakter Uzunluğunda Olmalıdır.",
                  64,
                  {240, 600, 600, 90}},
        LabelCase{"RichTextTags", "<b>Skor</b> <color=#ff0000>120</color>", 80, {100, 1400, 500, 160}}),
    [](const auto& info) { return info.param.name; });

// A hidden panel is not drawn, nor is anything inside it, however it came to be hidden.
TEST(PanelPixels, HiddenPanelsAndTheirChildrenAreNotDrawn) {
  const Color red = Color::rgb(220, 30, 30);
  const Color blue = Color::rgb(30, 30, 220);
  const Rect panelRect{100, 100, 400, 400};
  enum class Hide { Nothing, Panel, PanelImage };
  for (Hide hide : {Hide::Nothing, Hide::Panel, Hide::PanelImage}) {
    engine::Object* panel = nullptr;
    BareScene scene([&](engine::Runtime& rt) {
      panel = &placed(rt, "Panel", panelRect);
      panel->add<engine::Image>().color = red;
      // The child sits at the panel's centre.
      engine::Object& child = rt.createObject("Child", panel);
      auto& childUi = child.add<engine::UiRect>();
      childUi.size = {100, 100};
      child.add<engine::Image>().color = blue;
    });
    if (hide == Hide::Panel) panel->setActive(false);
    if (hide == Hide::PanelImage) panel->get<engine::Image>()->setEnabled(false);
    SurfacePtr frame = scene.draw();
    ASSERT_TRUE(frame);
    Rgba corner = pixelAt(*frame, half(120), half(120));
    Rgba centre = pixelAt(*frame, half(300), half(300));
    Rgba white = toRgba(BareScene::kBackground);
    switch (hide) {
      case Hide::Nothing:
        EXPECT_TRUE(corner.near(toRgba(red))) << corner;
        EXPECT_TRUE(centre.near(toRgba(blue))) << centre;
        break;
      case Hide::Panel:
        EXPECT_TRUE(corner.near(white)) << corner;
        EXPECT_TRUE(centre.near(white)) << "a child of a hidden panel was drawn: " << centre;
        break;
      case Hide::PanelImage:
        // Only the panel's own picture is off; its child is still shown.
        EXPECT_TRUE(corner.near(white)) << corner;
        EXPECT_TRUE(centre.near(toRgba(blue))) << centre;
        break;
    }
  }
}

// The interface is drawn over the world in every game, whatever the sorting order of a sprite
// and for both kinds of camera: a sprite of the highest order under a picture of the interface
// shows around it, never over it.
TEST(DrawOrderPixels, TheInterfaceLiesOverTheWorldWhateverItsOrder) {
  const Color red = Color::rgb(220, 30, 30);
  const Color blue = Color::rgb(30, 30, 220);
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    BareScene scene([&](engine::Runtime& rt) {
      auto& camera = *rt.find("Main Camera")->get<engine::Camera>();
      camera.orthographic = orthographic;
      camera.transform().localPosition = {0, 0, -10};
      auto& sprite = rt.createObject("Block").add<engine::SpriteRenderer>();
      sprite.sprite = engine::Sprite::rect({3, 3});
      sprite.color = red;
      sprite.sortingOrder = std::numeric_limits<int>::max();
      placed(rt, "Hud", {440, 860, 200, 200}).add<engine::Image>().color = blue;
    });
    SurfacePtr frame = scene.draw();
    ASSERT_TRUE(frame);
    const Rgba centre = pixelAt(*frame, half(540), half(960));
    const Rgba beside = pixelAt(*frame, half(540), half(840));
    EXPECT_TRUE(beside.near(toRgba(red))) << "the sprite is drawn: " << beside;
    EXPECT_TRUE(centre.near(toRgba(blue))) << "the interface is on top: " << centre;
  }
}

// A button that cannot be pressed is drawn in its disabled colour, with or without a picture.
TEST(ButtonPixels, DisabledButtonShowsItsDisabledColour) {
  const Color normal = Color::rgb(40, 180, 90);
  const Color disabled = Color::rgb(160, 160, 160, 128);
  const Rect rect{240, 900, 600, 200};
  for (bool withPicture : {false, true}) {
    for (bool interactable : {true, false}) {
      BareScene scene([&](engine::Runtime& rt) {
        engine::Object& object = placed(rt, "Button", rect);
        if (withPicture) object.add<engine::Image>();  // white picture: the tint shows as is
        auto& button = object.add<engine::Button>();
        button.normalColor = normal;
        button.disabledColor = disabled;
        button.interactable = interactable;
      });
      SurfacePtr frame = scene.draw();
      ASSERT_TRUE(frame);
      Rgba shown = pixelAt(*frame, half(rect.center().x), half(rect.center().y));
      Rgba expected = interactable ? toRgba(normal) : blend(disabled, BareScene::kBackground);
      EXPECT_TRUE(shown.near(expected))
          << (withPicture ? "picture, " : "shape, ") << (interactable ? "enabled: " : "disabled: ") << shown
          << " expected " << expected;
    }
  }
}

// A text longer than its field scrolls: typing on shows the newest letters at the field's
// end, and no letter is drawn over the field's right padding or border.
TEST(TextFieldPixels, LongTextKeepsItsEndInView) {
  const Rect rect{140, 700, 800, 130};
  engine::TextField* field = nullptr;
  BareScene scene([&](engine::Runtime& rt) {
    field = &placed(rt, "Field", rect).add<engine::TextField>();
    field->textColor = Color::black();
  });
  // The window pixels of the last quarter of the field's inside, and of its right padding.
  const int quarterLeft = half(rect.x + rect.width * 0.75f), paddingLeft = half(rect.x + rect.width - 18) + 1;
  const int paddingRight = half(rect.x + rect.width) - 2, top = half(rect.y) + 4,
            bottom = half(rect.y + rect.height) - 4;
  auto endOfField = [&](const std::string& text) {
    field->setText(text);
    SurfacePtr frame = scene.draw();
    std::vector<Rgba> pixels;
    int inkInPadding = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = quarterLeft; x < paddingLeft; ++x) pixels.push_back(pixelAt(*frame, x, y));
      for (int x = paddingLeft; x < paddingRight; ++x)
        inkInPadding += pixelAt(*frame, x, y).near({255, 255, 255}, 8) ? 0 : 1;
    }
    EXPECT_EQ(inkInPadding, 0) << text.size() << " letters";
    return pixels;
  };
  const std::string full(60, 'W');
  auto before = endOfField(full);
  auto after = endOfField(full + "i.i.i.i.i.i.");
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i].near(after[i], 8) ? 0 : 1;
  EXPECT_GT(changed, before.size() / 20) << "the end of the field did not follow the typing";
}

// Vibration shows as a short shake of the whole picture, which then settles where it was.
TEST(ShakePixels, VibrationMovesThePictureForAMoment) {
  const Color red = Color::rgb(220, 30, 30);
  BareScene scene([&](engine::Runtime& rt) {
    placed(rt, "Panel", {300, 600, 480, 600}).add<engine::Image>().color = red;
  });
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_TRUE(surface);
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface.get());
  ASSERT_NE(software, nullptr);
  {
    Renderer renderer(*software);
    // Where the panel's outline is drawn: its top edge and left edge along its middle lines.
    auto edges = [&] {
      renderer.draw(scene.runtime());
      int top = -1, left = -1;
      for (int y = 0; y < kHeight && top < 0; ++y) {
        if (pixelAt(*surface, half(540), y).near(toRgba(red))) top = y;
      }
      for (int x = 0; x < kWidth && left < 0; ++x) {
        if (pixelAt(*surface, x, half(900)).near(toRgba(red))) left = x;
      }
      return std::pair{top, left};
    };
    auto still = edges();
    ASSERT_EQ(still, (std::pair{half(600), half(300)}));
    renderer.shake(0.3);
    scene.harness().frames(3);
    EXPECT_NE(edges(), still);
    scene.harness().frames(30);
    EXPECT_EQ(edges(), still);
  }
  SDL_DestroyRenderer(software);
}

}  // namespace
}  // namespace desktop::test
