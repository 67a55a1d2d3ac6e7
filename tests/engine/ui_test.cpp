#include <gtest/gtest.h>

#include "engine/harness.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/utf8_text.h"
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
  EXPECT_EQ(codePointCount(field.text()), 5u);
  harness.pressKey(Key::Backspace);
  EXPECT_EQ(field.text(), "Çağr");
  EXPECT_EQ(changes, 2);
  field.characterLimit = 5;
  runtime.input().typeText("ıış");
  harness.frames(1);
  EXPECT_EQ(field.text(), "Çağrı");
}

TEST(LabelTest, PlainTextDropsRichTextTags) {
  Label label;
  label.text = "<color=#ff0000>Kalan</color> <b>3</b> < 4";
  EXPECT_EQ(label.plainText(), "Kalan 3 < 4");
}

}  // namespace
}  // namespace engine
