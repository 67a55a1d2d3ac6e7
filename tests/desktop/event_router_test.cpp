// SDL events through the event router into the game: pointer mapping at any window size and
// typed text, checked against the pixels drawn at the same size.
#include "desktop/event_router.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "base/utf8_text.h"
#include "engine/ui/button.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_system.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

struct WindowCase {
  const char* name;
  int width, height;
  bool touch;
};

void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << c.name;
}

class PointerMapping : public ::testing::TestWithParam<WindowCase> {
 protected:
  static constexpr Rect kButtonRect{640, 300, 300, 200};
  const Color kButtonColor = Color::rgb(200, 40, 40);

  PointerMapping()
      : scene_([this](engine::Runtime& rt) {
          auto& button = placed(rt, "Button", kButtonRect).add<engine::Button>();
          button.normalColor = button.pressedColor = kButtonColor;
          button.onClick = [this] { ++clicks_; };
        }),
        router_(scene_.runtime(), nullptr, GetParam().width, GetParam().height) {}

  // A press and a release at a window point, one frame each, by mouse or by finger.
  void tapAt(Vec2 at) {
    const WindowCase& c = GetParam();
    int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    router_.handle(c.touch ? finger(SDL_FINGERDOWN, at.x, at.y, c.width, c.height)
                           : mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    scene_.harness().frames(1);
    router_.handle(c.touch ? finger(SDL_FINGERUP, at.x, at.y, c.width, c.height)
                           : mouseButton(SDL_MOUSEBUTTONUP, x, y));
    scene_.harness().frames(1);
  }

  BareScene scene_;
  EventRouter router_;
  int clicks_ = 0;
};

TEST_P(PointerMapping, ClickAtTheDrawnButtonPressesItAndBesideItDoesNot) {
  const WindowCase& c = GetParam();
  Rect drawn = Letterbox::fit(c.width, c.height).toWindow(kButtonRect);
  Vec2 centre = drawn.center();
  Vec2 beside{drawn.x + drawn.width + 4, centre.y};
  SurfacePtr frame = scene_.draw(c.width, c.height);
  ASSERT_TRUE(frame);
  // The button is really drawn where the router maps a press to it, and nothing of it beside.
  ASSERT_TRUE(
      pixelAt(*frame, static_cast<int>(centre.x), static_cast<int>(centre.y)).near(toRgba(kButtonColor)));
  ASSERT_TRUE(pixelAt(*frame, static_cast<int>(beside.x), static_cast<int>(beside.y))
                  .near(toRgba(BareScene::kBackground)));

  tapAt(beside);
  EXPECT_EQ(clicks_, 0);
  tapAt({2, centre.y});  // in a side bar, or at the left edge of the layout
  EXPECT_EQ(clicks_, 0);
  tapAt(centre);
  EXPECT_EQ(clicks_, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PointerMapping,
                         ::testing::Values(WindowCase{"Portrait540x960Mouse", 540, 960, false},
                                           WindowCase{"Landscape1280x720Mouse", 1280, 720, false},
                                           WindowCase{"Tall600x1400Touch", 600, 1400, true}),
                         [](const auto& info) { return info.param.name; });

// After a resize the router maps by the new size.
TEST(PointerMappingResize, FollowsTheWindowSize) {
  int clicks = 0;
  const Rect buttonRect{100, 1600, 300, 200};
  BareScene scene([&](engine::Runtime& rt) {
    placed(rt, "Button", buttonRect).add<engine::Button>().onClick = [&clicks] { ++clicks; };
  });
  EventRouter router(scene.runtime(), nullptr, 540, 960);
  router.handle(resizedTo(1600, 900));
  Vec2 at = Letterbox::fit(1600, 900).toWindow(buttonRect.center());
  router.handle(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
  router.handle(mouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
  scene.harness().frames(1);
  router.frameDone();
  scene.harness().frames(1);
  EXPECT_EQ(clicks, 1);
}

// A quick click (or a touchpad tap) brings its press and release between two frames; the game
// sees the press in one frame and the release in the next, as with a slower click.
TEST(QuickClick, ThePressIsSeenOneFrameBeforeItsRelease) {
  HubWithOverlay hub;
  hub.open("Map1");
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  auto quickClick = [&](Vec2 reference) {
    const Vec2 at = router.letterbox().toWindow(reference);
    router.handle(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y)));
    router.handle(mouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y)));
    hub.frames(1);
    EXPECT_TRUE(hub.runtime().input().pointerHeld()) << "held through the first frame";
    router.frameDone();
    hub.frames(1);
    EXPECT_FALSE(hub.runtime().input().pointerHeld());
    router.frameDone();
  };
  // The round starts on a tap; the pause button, clicked quickly, pauses it and it stays paused.
  quickClick({540, 1200});
  ASSERT_EQ(hub.runtime().timeScale(), 1);
  quickClick(engine::screenRectOf(hub.harness().button("PauseButton")->object()).center());
  hub.frames(10);
  EXPECT_EQ(hub.runtime().timeScale(), 0) << "the click that paused also resumed the round";
}

// The player taps the nickname field of the sign-up area and types Turkish letters.
TEST(TypedText, TurkishNicknameReachesTheSignUpField) {
  useHeadlessSdl();
  HubWithOverlay hub;
  hub.open("Login 3");
  engine::TextField* field = hub.harness().textField("UsernameRegisterField");
  ASSERT_NE(field, nullptr);
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  closeOpeningInterstitial(hub, router);
  click(hub, router, engine::screenRectOf(field->object()).center());
  ASSERT_EQ(hub.runtime().ui().focused(), field);

  // SDL sends a text event per typed character (an input method may send several at once).
  for (const char* letter : {"Ç", "a", "ğ"}) router.handle(typed(letter));
  hub.frames(1);
  router.handle(typed("rı"));
  hub.frames(1);
  EXPECT_EQ(field->text(), "Çağrı");
  EXPECT_EQ(base::codePointCount(field->text()), 5u);

  // Backspace takes the whole last letter, not one byte of it.
  router.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
  hub.frames(1);
  router.handle(key(SDL_KEYUP, SDLK_BACKSPACE));
  EXPECT_EQ(field->text(), "Çağr");

  // The other fields got nothing.
  EXPECT_EQ(hub.harness().textField("EmailRegisterField")->text(), "");
}

// Letters typed into a field are text only: they do not also reach the game as keys (the hub
// has developer shortcuts on letter keys, B asks the cloud for a ranking). Once the field has
// lost the focus, the same key is the game's again.
TEST(TypedText, LettersTypedIntoAFieldAreNotGameKeys) {
  useHeadlessSdl();
  HubWithOverlay hub;
  hub.open("Login 3");
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  closeOpeningInterstitial(hub, router);
  engine::TextField* field = hub.harness().textField("EmailRegisterField");
  ASSERT_NE(field, nullptr);
  click(hub, router, engine::screenRectOf(field->object()).center());
  ASSERT_EQ(hub.runtime().ui().focused(), field);
  // What the router wrote, which the game sees in the next frame.
  const engine::InputState& input = hub.runtime().input().next();
  auto written = [](const engine::InputState::Keys& keys, engine::Key key) {
    return keys[static_cast<std::size_t>(key)];
  };

  for (auto [code, gameKey, text] :
       {std::tuple{SDLK_b, engine::Key::B, "b"}, std::tuple{SDLK_SPACE, engine::Key::Space, " "}}) {
    router.handle(key(SDL_KEYDOWN, code));
    router.handle(typed(text));
    EXPECT_FALSE(written(input.keysDown, gameKey) || written(input.keysHeld, gameKey)) << text;
    hub.frames(1);
    router.handle(key(SDL_KEYUP, code));
  }
  EXPECT_EQ(field->text(), "b ");

  // Backspace is an editing key, not typing: it still reaches the field.
  router.handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
  EXPECT_TRUE(written(input.keysDown, engine::Key::Backspace));
  hub.frames(1);
  router.handle(key(SDL_KEYUP, SDLK_BACKSPACE));
  EXPECT_EQ(field->text(), "b");

  hub.runtime().ui().focus(nullptr);
  router.handle(key(SDL_KEYDOWN, SDLK_b));
  EXPECT_TRUE(written(input.keysDown, engine::Key::B));
}

// Losing the window's focus pauses a running game through its own pause control, once, and
// lets go of a pointer the player was holding; a game that stands still is left alone.
TEST(FocusLoss, PausesARunningGameAndReleasesThePointer) {
  HubWithOverlay hub;
  hub.open("Main");
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  closeOpeningInterstitial(hub, router);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;

  router.handle(lost);  // on the start screen time already stands still
  hub.frames(1);
  EXPECT_EQ(hub.runtime().find("PausePanel"), nullptr);

  click(hub, router, engine::screenRectOf(hub.harness().button("StartButton")->object()).center());
  hub.frames(2);
  ASSERT_EQ(hub.runtime().timeScale(), 1);
  Vec2 held = router.letterbox().toWindow(Vec2{800, 1500});
  router.handle(mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(held.x), static_cast<int>(held.y)));
  hub.frames(1);
  ASSERT_TRUE(hub.runtime().input().pointerHeld());

  router.handle(lost);
  hub.frames(1);
  EXPECT_FALSE(hub.runtime().input().pointerHeld());
  EXPECT_NE(hub.runtime().find("PausePanel"), nullptr);
  EXPECT_EQ(hub.runtime().timeScale(), 0);
  router.handle(lost);  // a second loss does not resume the game
  hub.frames(1);
  EXPECT_NE(hub.runtime().find("PausePanel"), nullptr);
  EXPECT_EQ(hub.runtime().timeScale(), 0);
}

}  // namespace
}  // namespace desktop::test

namespace desktop::test {
namespace {

// A window made wider than the picture has bars beside it. Holding the left half of the window
// turns left there too, pause or no pause, every time: presses in a bar belong to the nearest
// edge of the picture.
TEST(WideWindow, HoldingEitherHalfTurnsAfterAResizeAndAPause) {
  HubWithOverlay hub;
  hub.open("Main");
  EventRouter router(hub.runtime(), &hub.ads(), kWidth, kHeight);
  closeOpeningInterstitial(hub, router);
  click(hub, router, engine::screenRectOf(hub.harness().button("StartButton")->object()).center());
  router.handle(resizedTo(1600, 900));
  for (SDL_Keycode code : {SDLK_p, SDLK_p}) {  // pause and resume
    router.handle(key(SDL_KEYDOWN, code));
    hub.frames(1);
    router.handle(key(SDL_KEYUP, code));
    hub.frames(1);
  }
  ASSERT_EQ(hub.runtime().timeScale(), 1);
  engine::Transform& body = hub.runtime().find("Character")->transform();
  struct Hold {
    int x;  // window pixels; the picture spans 547 to 1053
    float sign;
  };
  for (Hold hold : {Hold{200, 1}, Hold{200, 1}, Hold{700, 1}, Hold{1400, -1}}) {
    SCOPED_TRACE(hold.x);
    const float before = body.angleZ();
    router.handle(mouseButton(SDL_MOUSEBUTTONDOWN, hold.x, 450));
    hub.frames(12);
    router.handle(mouseButton(SDL_MOUSEBUTTONUP, hold.x, 450));
    hub.frames(1);
    EXPECT_NEAR(std::remainder(body.angleZ() - before, 360.0f), hold.sign * 50, 4.2f);
  }
}

}  // namespace
}  // namespace desktop::test
