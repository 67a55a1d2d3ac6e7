// Input that arrives while Lanedash stands still (the pause panel, the game-over panel) is not
// kept and acted on once the game runs again: taps, turn keys, start keys and a turn control let go
// behind the panel, through the automation runner as a player's input.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script_runner.h"
#include "engine/harness.h"
#include "lanedash/character_movement.h"
#include "lanedash/game_manager_lanedash.h"
#include "runcheck/hub_process.h"
#include "tests/support/temp_folder.h"

namespace lanedash {
namespace {

// Taps on both turn areas, the turn and start keys, and a turn key held and let go: all of it
// lands while the game stands still.
constexpr const char* kInputWhileStill = R"(pointer down 200 1200
frames 5
pointer up 200 1200
pointer down 900 1200
frames 3
pointer up 900 1200
key press A
key press D
key press Left
key press Right
key press Enter
key press Space
key down A
frames 20
key up A
frames 30
)";

class PausedInputTest : public ::testing::Test {
 protected:
  PausedInputTest() : hub_(config(folder_.path()), true) {
    hub_.runtime().log().setEcho(false);
    hub_.runtime().start();
  }

  static hub::Config config(const std::filesystem::path& folder) {
    hub::Config c;
    c.dataDir = folder;
    c.cloudLatencySeconds = 0;
    c.seed = 6;
    return c;
  }

  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    app::ScriptRunner runner(harness_, out);
    std::string error;
    ASSERT_TRUE(runner.run(in, error)) << error << "\n" << out.str();
  }
  float angle() { return hub_.runtime().find("Character")->transform().angleZ(); }
  GameManager_Lanedash& manager() { return *GameManager_Lanedash::Instance(hub_.runtime()); }
  CharacterMovement& movement() { return *hub_.runtime().find("Character")->get<CharacterMovement>(); }
  void startFromTheMenu() {
    run(R"(seconds 2
press PlayButton
frames 2
press KaydolmadanOynaButton
frames 3
expect-scene Main
press StartButton
seconds 1
)");
  }

  testing_support::TempFolder folder_;
  runcheck::HubProcess hub_;
  engine::Harness harness_{hub_.runtime()};
};

TEST_F(PausedInputTest, NothingPressedBehindThePausePanelActsAfterTheResume) {
  startFromTheMenu();
  // A turn control held when the pause comes (by its key), let go behind the panel.
  run("pointer down 200 1200\nframes 5\nkey press P\n");
  ASSERT_TRUE(hub_.runtime().find("PausePanel"));
  const float pausedAt = angle();
  const float played = manager().elapsedTime;
  run("pointer up 200 1200\nframes 2\n");
  run(kInputWhileStill);
  EXPECT_EQ(angle(), pausedAt) << "nothing turns while the game stands still";
  run("press ResumeButton\nframes 30\n");
  EXPECT_FALSE(movement().isRotatingLeft || movement().isRotatingRight);
  EXPECT_EQ(angle(), pausedAt) << "and nothing turns after the resume";
  EXPECT_NEAR(manager().elapsedTime, played + 0.5f, 0.05f) << "only the half second after the resume is play";
}

TEST_F(PausedInputTest, NothingPressedOnTheGameOverPanelReachesTheNextGame) {
  startFromTheMenu();
  manager().life = 0;
  run("frames 2\n");
  ASSERT_TRUE(hub_.runtime().find("GameOverPanel"));
  run(kInputWhileStill);
  EXPECT_TRUE(hub_.runtime().find("GameOverPanel")) << "no key restarts the game";
  run("press RestartButton\nframes 3\n");
  ASSERT_TRUE(hub_.runtime().find("StartScreen")) << "the next game waits for its start";
  const float designAngle = angle();
  run("press StartButton\nframes 30\n");
  EXPECT_EQ(angle(), designAngle);
  EXPECT_EQ(manager().life, 1);
}

}  // namespace
}  // namespace lanedash
