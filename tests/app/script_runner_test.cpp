/*
 * Runs small text scripts against a two-scene runtime and checks what they print, what they change
 * and the exact message they stop with. The fixture builds the Menu scene with a button, a title
 * and a text field, starts the runtime and hands every script to one runner over a harness. Output
 * gathers in one stream for the whole test, while the error string is shared by all runs. Many
 * checks depend on state left by earlier scripts in the same test, so the order of the runs
 * matters.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"

namespace app {
namespace {

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() : runtime(options()), harness(runtime), runner(harness, out) {
    runtime.scenes().add("Menu", [this](engine::Runtime& rt) {
      // The button keeps its default offset, which puts it under the screen point 540 960 that the
      // pointer test taps.
      engine::Object& play = rt.createObject("PlayButton");
      play.add<engine::UiRect>().size = {300, 120};
      play.add<engine::Button>().onClick = [&rt] { rt.loadScene("Game"); };
      engine::Object& title = rt.createObject("Title");
      title.add<engine::UiRect>().offset = {0, -600};
      // The tags are there on purpose: scripts print and compare the title as plain Menü.
      title.add<engine::Label>().text = "<b>Menü</b>";
      engine::Object& name = rt.createObject("NameField");
      name.add<engine::UiRect>().offset = {0, 400};
      // Counts change events, so a test can tell whether typing raises one for the whole text or
      // one per letter.
      name.add<engine::TextField>().onValueChanged = [this](const std::string&) { ++changes; };
    });
    runtime.scenes().add("Game", [](engine::Runtime&) {});
    // Menu is active and its objects exist as soon as this returns; tests look up PlayButton
    // without running a frame first.
    runtime.start();
  }
  // Static because it is called while the runtime member is still being built.
  static engine::RuntimeOptions options() {
    engine::RuntimeOptions o;
    o.echoLog = false;
    return o;
  }
  // Line numbers in messages begin again at 1 with each call, even though the runner is the same.
  bool run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in, error);
  }

  // The order of these members matters: they are built from top to bottom, and the runner is given
  // the harness and the stream, the harness the runtime. They are destroyed in reverse, so none
  // outlives what it was given.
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
  // The typed name has twelve characters but counts as a single change.
  EXPECT_EQ(changes, 1);
  std::string printed = out.str();
  EXPECT_NE(printed.find("scene: Menu\n"), std::string::npos);
  EXPECT_NE(printed.find("Title: Menü (#000000ff)\n"), std::string::npos);
  // The columns are name, kind, text and state, parted by tabs. The button has no text, hence the
  // two tabs in a row.
  EXPECT_NE(printed.find("PlayButton\tbutton\t\tinteractable\n"), std::string::npos);
  EXPECT_NE(printed.find("NameField\tfield\tÇağrı Yılmaz\tinteractable\n"), std::string::npos);
  EXPECT_NE(printed.find("scene: Game\n"), std::string::npos);
}

TEST_F(ScriptTest, PointerTapPressesTheButtonUnderIt) {
  // Pressing and releasing fall on different frames at the same point, as with a real tap.
  ASSERT_TRUE(run("pointer down 540 960\nframes 1\npointer up 540 960\nframes 2\nexpect-scene Game\n"))
      << error;
}

TEST_F(ScriptTest, StopsAtTheFirstBadLineWithItsNumber) {
  struct Case {
    std::string script;
    std::string message;
  };
  // The first script shows that good lines before the bad one are still run and counted. The
  // limits agree with each other: 86400 seconds at 60 frames a second are 5184000 frames. The
  // number 2147483647 still fits a 32-bit integer, so it is the limit that refuses it.
  const Case cases[] = {
      {"scene\njump 3\n", "script line 2: unknown command 'jump' (the command help lists them)"},
      {"objects\n", "script line 1: 'objects' needs a tag"},
      {"press StartButton\n", "script line 1: no shown button named 'StartButton'"},
      {"frames 1\nlabel Nothing\n", "script line 2: no shown label named 'Nothing'"},
      {"key press Q1\n", "script line 1: unknown key 'Q1'"},
      {"expect-label Title Oyun\n", "script line 1: label 'Title' reads 'Menü', expected 'Oyun'"},
      {"expect-scene Game\n", "script line 1: the active scene is 'Menu', expected 'Game'"},
      // Runs that would never end are refused at once.
      {"seconds 1e9\n",
       "script line 1: 'seconds' needs a number of seconds from 0 to 86400 (one day of play), not '1e9'"},
      {"seconds inf\n",
       "script line 1: 'seconds' needs a number of seconds from 0 to 86400 (one day of play), not 'inf'"},
      {"frames 2147483647\n",
       "script line 1: 'frames' needs a whole number of frames from 0 to 5184000 (one day "
       "of play), not '2147483647'"},
      // A frame of no time would make every run of seconds endless; one over 1/3 s is not played.
      {"frame-time 0\n",
       "script line 1: 'frame-time' needs a number of seconds above 0 and at most 1/3, not '0'"},
      {"frame-time 0.5\n",
       "script line 1: 'frame-time' needs a number of seconds above 0 and at most 1/3, not '0.5'"},
      {"wait-until-scene Game nan\n",
       "script line 1: 'wait-until-scene' needs a number of seconds from 0 to "
       "86400 (one day of play), not 'nan'"},
      {"pointer down nan 5\n",
       "script line 1: bad pointer position 'nan 5': each must be a number from -1000000 to 1000000"},
      {"pointer drag 10 1e308\n",
       "script line 1: bad pointer position '10 1e308': each must be a number from -1000000 to 1000000"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(run(c.script));
    // The whole message is compared, so any change of wording in the runner has to be made here
    // too.
    EXPECT_EQ(error, c.message);
  }
}

TEST_F(ScriptTest, ADisabledButtonIsReported) {
  runtime.find("PlayButton")->get<engine::Button>()->interactable = false;
  EXPECT_FALSE(run("press PlayButton\n"));
  EXPECT_EQ(error, "script line 1: button 'PlayButton' is not interactable");
}

TEST_F(ScriptTest, SettingsAreStoredAsIntegersOrTextAndChecked) {
  // The value is the rest of the line, so a nickname with a space is stored and compared whole.
  ASSERT_TRUE(
      run("setting best 42\nsetting nickname Çağrı Yılmaz\nexpect-setting best 42\n"
          "expect-setting nickname Çağrı Yılmaz\n"))
      << error;
  EXPECT_EQ(runtime.settings().getInt("best"), 42);
  EXPECT_EQ(runtime.settings().getString("nickname"), "Çağrı Yılmaz");
  EXPECT_FALSE(run("expect-setting best 41\n"));
  EXPECT_EQ(error, "script line 1: setting 'best' reads '42', expected '41'");
  // A setting that was never stored does not pass as 0; the script is told that it is missing.
  EXPECT_FALSE(run("expect-setting coins 0\n"));
  EXPECT_EQ(error, "script line 1: there is no setting 'coins', expected '0'");
}

TEST_F(ScriptTest, ExpectLogSeesOnlyLinesSinceTheScriptStarted) {
  runtime.log().info("Advertisement shown before the script");
  // The log is watched from the moment a runner is made, not from the call to run: the line
  // written after this one is found, the one before it is not. The fixture's own runner is older
  // than both lines and could not show the difference.
  ScriptRunner fresh(harness, out);
  runtime.log().info("Rewarded advertisement: watched");
  std::istringstream seen("expect-log advertisement: watched\n");
  EXPECT_TRUE(fresh.run(seen, error)) << error;
  std::istringstream before("expect-log shown before\n");
  EXPECT_FALSE(fresh.run(before, error));
  EXPECT_EQ(error, "script line 1: no log line since the script started holds 'shown before'");
}

TEST_F(ScriptTest, WaitsRunFramesUntilTheSceneOrTheLabelIsThereOrTimeRunsOut) {
  // Rewrites the title on every frame once half a second has passed, so the text a wait looks for
  // appears midway through its limit.
  struct Retitler : engine::Component {
    void update() override {
      if (runtime().time() >= 0.5) runtime().find("Title")->get<engine::Label>()->text = "Hazır mısın?";
    }
  };
  runtime.createObject("retitler").add<Retitler>();
  // The last word is the time limit and everything between the label's name and it is the text,
  // spaces included.
  ASSERT_TRUE(run("wait-until-label Title Hazır mısın? 1\n")) << error;
  // The clock moves in steps of 1/60 s, so the wait may end up to one frame late; the tiny extra
  // covers rounding.
  EXPECT_NEAR(runtime.time(), 0.5, 1.0 / 60.0 + 1e-9) << "it stops as soon as the label reads the text";

  const auto framesBefore = runtime.frameCount();
  // The title no longer reads Menü and will not again, so the wait uses up its full 0.5 s, which
  // is 30 frames of 1/60 s.
  EXPECT_FALSE(run("wait-until-label Title Menü 0.5\n"));
  EXPECT_EQ(error, "script line 1: label 'Title' did not read 'Menü' within 0.5 s (it reads 'Hazır mısın?')");
  EXPECT_EQ(runtime.frameCount() - framesBefore, 30u);

  EXPECT_FALSE(run("wait-until-scene Game 0.2\n"));
  EXPECT_EQ(error,
            "script line 1: the scene 'Game' was not loaded within 0.2 s (the active scene is 'Menu')");
  ASSERT_TRUE(run("press PlayButton\nwait-until-scene Game 1\n")) << error;
}

TEST_F(ScriptTest, APressOnAButtonUnderAnOpenPanelFailsAsATapWould) {
  engine::Object& panel = runtime.createObject("PausePanel");
  panel.add<engine::UiRect>().size = {900, 900};
  // The panel is larger than the 300 by 120 button and takes pointer input, so a tap meant for the
  // button would land on the panel. Hiding it below makes the same press work.
  panel.add<engine::Image>().blocksPointer = true;
  EXPECT_FALSE(run("press PlayButton\n"));
  EXPECT_EQ(error, "script line 1: button 'PlayButton' is covered by 'PausePanel' where a tap would land");
  panel.setActive(false);
  ASSERT_TRUE(run("press PlayButton\nframes 1\nexpect-scene Game\n")) << error;
}

TEST_F(ScriptTest, ScreenshotWritesTheCurrentFrameAnywhereInTheScript) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "script_screenshot.png";
  // Removes a picture left by an earlier run, which would otherwise make the existence check pass.
  std::filesystem::remove(file);
  ASSERT_TRUE(run("frames 2\nscreenshot " + file.string() + "\npress PlayButton\n")) << error;
  ASSERT_TRUE(std::filesystem::exists(file));
  // A size above 1000 bytes rules out an empty file or one with little more than a header.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  EXPECT_FALSE(run("screenshot /nonexistent-folder/x.png\n"));
  EXPECT_NE(error.find("script line 1: could not write the screenshot /nonexistent-folder/x.png"),
            std::string::npos);
}

TEST_F(ScriptTest, ObjectsOfATagTheirPositionsAndAnimationsArePrinted) {
  engine::Object& ball = runtime.createObject("Ball");
  ball.setTag("Player");
  ball.transform().setPosition({1.5f, -2, 0});
  engine::Object& body = runtime.createObject("Body");
  body.setParent(&ball);
  // The animator sits on the child, yet the script asks for the animation of Ball, so the lookup
  // has to reach into child objects.
  body.add<engine::Animator>().play("Flap");
  engine::Object& spare = runtime.createObject("Spare");
  spare.setTag("Player");
  spare.transform().setPosition({0, 4, 2});
  // A hidden object is still listed under its tag and still has a position to print.
  spare.setActive(false);

  // A tag that no object carries prints nothing and is no error, whereas an unknown object name
  // stops the script, as the last check shows.
  ASSERT_TRUE(run("objects Player\nposition Spare\nanimation Ball\nobjects Nothing\n")) << error;
  EXPECT_EQ(
      out.str(),
      "Ball\t1.50 -2.00 0.00\tshown\nSpare\t0.00 4.00 2.00\thidden\nSpare: 0.00 4.00 2.00\nBall: Flap\n");
  EXPECT_FALSE(run("animation Title\n"));
  EXPECT_EQ(error, "script line 1: object 'Title' has no animator");
  EXPECT_FALSE(run("position Nowhere\n"));
  EXPECT_EQ(error, "script line 1: no object named 'Nowhere'");
}

// docs/AUTOMATION.md's table and the runner's own list name the same commands, with the same
// arguments, in the same order; help prints every one of them.
TEST_F(ScriptTest, TheDocumentedCommandsAreTheRunnersCommands) {
  std::ifstream doc(std::string(ARCADE_SOURCE_DIR) + "/docs/AUTOMATION.md");
  // Stops if the document cannot be opened, rather than comparing the runner's list with an empty
  // one.
  ASSERT_TRUE(doc);
  std::vector<std::string> documented;
  // A row of the table starts "| `form` |"; the form writes a "|" inside it as "\|".
  for (std::string line; std::getline(doc, line);) {
    if (!line.starts_with("| `")) continue;
    // The search starts at 3, just past the opening characters. In a row for help the closing mark
    // is found at 7, so the form is the 4 characters from index 3.
    const auto end = line.find("` |", 3);
    if (end == std::string::npos) continue;
    std::string form = line.substr(3, end - 3);
    // Each pass drops one backslash and keeps the bar after it; the loop ends when no such pair is
    // left.
    for (std::size_t at; (at = form.find("\\|")) != std::string::npos;) form.erase(at, 1);
    documented.push_back(form);
  }
  std::vector<std::string> listed;
  for (const ScriptCommand& command : scriptCommands()) {
    std::string form(command.name);
    // A command without arguments gets no trailing space, which would make it differ from its
    // documented form.
    if (!command.arguments.empty()) form += " " + std::string(command.arguments);
    listed.push_back(form);
  }
  // Comparing the lists as a whole also catches a missing command, an extra one or a changed
  // order.
  EXPECT_EQ(documented, listed);

  // No script has run before in this test, so the stream holds nothing but the help text.
  ASSERT_TRUE(run("help\n")) << error;
  for (const std::string& form : listed)
    EXPECT_NE(out.str().find("  " + form + " "), std::string::npos) << form;
}

}  // namespace
}  // namespace app
