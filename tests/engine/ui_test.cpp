/*
 * Checks how pointer presses and typed text reach the UI controls, when a newly shown panel holds
 * presses back, and how a label strips its markup. The fixture puts a button on a panel and counts
 * clicks through the button's callback. Separate pointer and text events take effect when a frame
 * runs, so the tests step frames before checking them, while tap and pressKey need no further
 * frame.
 */
#include <gtest/gtest.h>

#include "base/utf8_text.h"
#include "engine/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

class UiTest : public ::testing::Test {
 protected:
  UiTest() : runtime(testing::quietOptions()), harness(runtime) {
    runtime.scenes().add("Menu", [](Runtime&) {});
    runtime.start();
    Object& panel = runtime.createObject("Panel");
    auto& rect = panel.add<UiRect>();
    // Around the screen centre the panel covers x 240 to 840 and y 760 to 1160, the button x 440
    // to 640 and y 1010 to 1110. Points the tests use as empty, such as (540, 700) and (540, 300),
    // lie outside both.
    rect.size = {600, 400};
    Object& buttonObject = runtime.createObject("PlayButton", &panel);
    auto& buttonRect = buttonObject.add<UiRect>();
    buttonRect.size = {200, 100};
    buttonRect.offset = {0, 100};
    button = &buttonObject.add<Button>();
    button->onClick = [this] { ++clicks; };
  }
  Runtime runtime;
  Harness harness;
  Button* button = nullptr;
  int clicks = 0;
  // The button's centre: screen centre (540, 960) plus its offset.
  static constexpr Vec2 kCentre{540, 1060};
};

TEST_F(UiTest, PointerDownAndUpOnAButtonClicksItAndSelectsIt) {
  harness.tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(runtime.ui().selected(), button);
  harness.tap({540, 700});
  EXPECT_EQ(clicks, 1) << "outside the button";
}

TEST_F(UiTest, ReleasingElsewhereDoesNotClick) {
  harness.pointerDown(kCentre);
  harness.frames(1);
  EXPECT_TRUE(button->pressed());
  harness.pointerUp({100, 100});
  harness.frames(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->pressed());
}

TEST_F(UiTest, NonInteractableOrHiddenButtonsDoNotClick) {
  button->interactable = false;
  harness.tap(kCentre);
  // press finds the control by name instead of by a point on the screen, yet it has to refuse the
  // same buttons a tap does.
  EXPECT_FALSE(harness.press("PlayButton"));
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  runtime.find("Panel")->setActive(false);
  harness.tap(kCentre);
  EXPECT_FALSE(harness.press("PlayButton"));
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, PointerOverUiIsReportedForControlsOnly) {
  harness.pointerDown(kCentre);
  harness.frames(1);
  EXPECT_TRUE(runtime.input().pointerOverUi());
  harness.pointerUp(kCentre);
  harness.frames(1);
  harness.pointerDown({540, 300});
  harness.frames(1);
  EXPECT_FALSE(runtime.input().pointerOverUi());
}

TEST_F(UiTest, TopmostControlTakesThePointer) {
  Object& cover = runtime.createObject("Cover");
  cover.add<UiRect>().stretch = true;
  cover.add<Image>().blocksPointer = true;
  harness.tap(kCentre);
  EXPECT_EQ(clicks, 0) << "a blocking panel drawn above the button catches the press";
}

TEST_F(UiTest, FocusedFieldTakesTypedTextAndBackspaceRemovesWholeLetters) {
  Object& fieldObject = runtime.createObject("NameField");
  fieldObject.add<UiRect>().offset = {0, -500};
  auto& field = fieldObject.add<TextField>();
  int changes = 0;
  field.onValueChanged = [&](const std::string&) { ++changes; };
  harness.tap({540, 460});
  ASSERT_EQ(runtime.ui().focused(), &field);
  runtime.input().typeText("Çağrı");
  harness.frames(1);
  EXPECT_EQ(field.text(), "Çağrı");
  EXPECT_EQ(base::codePointCount(field.text()), 5u);
  harness.pressKey(Key::Backspace);
  EXPECT_EQ(field.text(), "Çağr");
  // The typed word counts as one change, not one per letter; the backspace is the second.
  EXPECT_EQ(changes, 2);
  // The limit counts letters, not bytes: "Çağr" has 4 letters in 6 bytes, so one more ı fits and
  // the rest of the typed text is dropped.
  field.characterLimit = 5;
  runtime.input().typeText("ıış");
  harness.frames(1);
  EXPECT_EQ(field.text(), "Çağrı");
}

// A panel that comes up on its own under a finger that is tapping away holds its buttons back for a
// short moment of real time (also while the game's clock stands still); one that answers a press,
// and a run of taps begun after it appeared, are taken at once.
TEST_F(UiTest, APanelThatAppearsUnderATappingFingerIgnoresThatRunOfTaps) {
  struct Case {
    const char* what;
    double tapGap;       // seconds between the taps before the panel shows (< 0: none)
    bool shownByAClick;  // the panel shows in the frame a button was clicked
    double pressAfter;   // seconds after it shows that the next tap begins
    bool clicks;
  };
  // Taken as the time since the last tap, gap plus wait, the rows with taps and no click are held
  // back at 0.1, 0.3, 0.45 and 0.6 seconds and taken at 0.8 and 1.1. The last row follows the same
  // fast taps as the first, but there a click shows the panel.
  const Case cases[] = {
      {"tapping fast, the next tap at once", 0.1, false, 0, false},
      {"tapping fast, the next tap soon after", 0.1, false, 0.2, false},
      {"tapping fast, the next tap of the same run once the moment has passed", 0.1, false, 0.35, false},
      {"tapping fast, the next tap after the finger paused", 0.1, false, 0.7, true},
      {"tapping slowly, the next tap soon after", 0.5, false, 0.1, false},
      {"not tapping before it showed", -1, false, 0.1, true},
      {"after a pause in the tapping", 1.0, false, 0.1, true},
      {"shown in answer to a click", 0.1, true, 0, true},
  };
  // Taken while the panel is active, since find does not see inactive objects.
  Object& panel = *runtime.find("Panel");
  Object& opener = runtime.createObject("Opener");
  opener.add<UiRect>().size = {100, 100};
  opener.get<UiRect>()->offset = {0, -700};
  opener.add<Button>().onClick = [&panel] { panel.setActive(true); };
  const Vec2 onOpener{540, 260};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.setActive(false);
    runtime.setTimeScale(0);
    // Two idle seconds end the previous case's run of taps. They pass in real time, as the game's
    // clock was just stopped.
    harness.seconds(2);
    clicks = 0;
    if (c.tapGap >= 0) {
      for (int i = 0; i < 4; ++i) {
        harness.tap({540, 1700});
        harness.seconds(c.tapGap);
      }
    }
    if (c.shownByAClick) {
      harness.tap(onOpener);
    } else {
      panel.setActive(true);
    }
    ASSERT_TRUE(panel.activeSelf());
    harness.seconds(c.pressAfter);
    harness.pointerDown(kCentre);
    harness.frames(1);
    EXPECT_TRUE(runtime.input().pointerOverUi()) << "a held-back tap reaches nothing under the panel";
    harness.pointerUp(kCentre);
    harness.frames(1);
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
  }
  // A script's or a test's press is never held back.
  panel.setActive(false);
  harness.tap({540, 1700});
  panel.setActive(true);
  EXPECT_TRUE(harness.press("PlayButton"));
}

TEST(LabelTest, PlainTextDropsRichTextTags) {
  Label label;
  // The lone < before the 4 opens no tag and has to stay, as do the spaces between the tags.
  label.text = "<color=#ff0000>Kalan</color> <b>3</b> < 4";
  EXPECT_EQ(label.plainText(), "Kalan 3 < 4");
}

}  // namespace
}  // namespace engine
