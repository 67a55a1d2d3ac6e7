#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"

namespace app {
namespace {

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() : runtime(options()), harness(runtime), runner(harness, out) {
    runtime.scenes().add("Menu", [this](engine::Runtime& rt) {
      engine::Object& play = rt.createObject("PlayButton");
      play.add<engine::UiRect>().size = {300, 120};
      play.add<engine::Button>().onClick = [&rt] { rt.loadScene("Game"); };
      engine::Object& title = rt.createObject("Title");
      title.add<engine::UiRect>().offset = {0, -600};
      title.add<engine::Label>().text = "<b>Menü</b>";
      engine::Object& name = rt.createObject("NameField");
      name.add<engine::UiRect>().offset = {0, 400};
      name.add<engine::TextField>().onValueChanged = [this](const std::string&) { ++changes; };
    });
    runtime.scenes().add("Game", [](engine::Runtime&) {});
    runtime.start();
  }
  static engine::RuntimeOptions options() {
    engine::RuntimeOptions o;
    o.echoLog = false;
    return o;
  }
  bool run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in, error);
  }

  engine::Runtime runtime;
  engine::Harness harness;
  std::ostringstream out;
  ScriptRunner runner;
  std::string error;
  int changes = 0;
};

TEST_F(ScriptTest, PressTypeAndPrint) {
  ASSERT_TRUE(
      run("# menu\nscene\nlabel Title\ntype NameField Çağrı Yılmaz\ncontrols\n\npress PlayButton\nframes 1\n"
          "expect-scene Game\nscene\n"))
      << error;
  EXPECT_EQ(changes, 1);
  std::string printed = out.str();
  EXPECT_NE(printed.find("scene: Menu\n"), std::string::npos);
  EXPECT_NE(printed.find("Title: Menü\n"), std::string::npos);
  EXPECT_NE(printed.find("PlayButton\tbutton\t\tinteractable\n"), std::string::npos);
  EXPECT_NE(printed.find("NameField\tfield\tÇağrı Yılmaz\tinteractable\n"), std::string::npos);
  EXPECT_NE(printed.find("scene: Game\n"), std::string::npos);
}

TEST_F(ScriptTest, PointerTapPressesTheButtonUnderIt) {
  ASSERT_TRUE(run("pointer down 540 960\nframes 1\npointer up 540 960\nframes 2\nexpect-scene Game\n"))
      << error;
}

TEST_F(ScriptTest, StopsAtTheFirstBadLineWithItsNumber) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"scene\njump 3\n", "script line 2: unknown command 'jump'"},
      {"press StartButton\n", "script line 1: no shown button named 'StartButton'"},
      {"frames 1\nlabel Nothing\n", "script line 2: no shown label named 'Nothing'"},
      {"key press Q1\n", "script line 1: unknown key 'Q1'"},
      {"expect-label Title Oyun\n", "script line 1: label 'Title' reads 'Menü', expected 'Oyun'"},
      {"expect-scene Game\n", "script line 1: the active scene is 'Menu', expected 'Game'"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(run(c.script));
    EXPECT_EQ(error, c.message);
  }
}

TEST_F(ScriptTest, ADisabledButtonIsReported) {
  runtime.find("PlayButton")->get<engine::Button>()->interactable = false;
  EXPECT_FALSE(run("press PlayButton\n"));
  EXPECT_EQ(error, "script line 1: button 'PlayButton' is not interactable");
}

}  // namespace
}  // namespace app
