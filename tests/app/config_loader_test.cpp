/*
 * Checks how the hub's configuration is put together and refused. Each test prepares up to three
 * sources (a JSON file in a folder of its own, a map standing for the environment, and a list of
 * arguments), and load() feeds them through parseCommandLine and then loadConfig. Both steps
 * report through the same error string, so a test reads one message whichever step stopped. The
 * data folder variable is set before a test body runs and leads the loader to the temporary folder
 * and the arcadehub.json in it.
 */
#include "app/config_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace app {
namespace {

class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() {
    // The test's name is part of the path, so tests of this fixture do not share a folder even
    // when they run at the same time.
    folder = std::filesystem::temp_directory_path() /
             ("arcadehub-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same path can come up again in a later run, so whatever an interrupted run left behind
    // is cleared first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    environment["ARCADEHUB_DATA_DIR"] = folder.string();
  }
  ~ConfigTest() override { std::filesystem::remove_all(folder); }

  // Gives nullopt when either step refuses. The error is not emptied here, so a caller that looks
  // for a text in it after several loads must clear it in between.
  std::optional<hub::Config> load(const std::vector<std::string>& args) {
    auto line = parseCommandLine(args, error);
    if (!line) return std::nullopt;
    return loadConfig(
        *line,
        [this](const char* name) -> const char* {
          // The pointer goes into the map's own string, so it holds only while that entry is
          // unchanged. A null pointer means the variable is unset, which differs from one set to
          // an empty text.
          auto it = environment.find(name);
          return it == environment.end() ? nullptr : it->second.c_str();
        },
        error);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next load. An earlier file is overwritten.
  void writeFile(const std::string& text) { std::ofstream(folder / "arcadehub.json") << text; }

  std::filesystem::path folder;
  std::map<std::string, std::string> environment;
  std::string error;
};

// The sources pile up: the file stays in place when the variable is added, and both stay when the
// arguments come. The version therefore moves from 1.0 to 1.2, 1.3 and 1.4, each step beating the
// ones before it.
TEST_F(ConfigTest, DefaultsThenFileThenEnvironmentThenCommandLine) {
  auto defaults = load({});
  ASSERT_TRUE(defaults) << error;
  EXPECT_EQ(defaults->appVersion, "1.0");
  EXPECT_EQ(defaults->dataDir, folder);
  EXPECT_FALSE(defaults->developerKeys);

  writeFile(R"({"appVersion": "1.2", "testAccountEmail": "file@x.tr", "cloudLatency": 0.2})");
  auto fromFile = load({});
  ASSERT_TRUE(fromFile) << error;
  EXPECT_EQ(fromFile->appVersion, "1.2");
  EXPECT_DOUBLE_EQ(fromFile->cloudLatencySeconds, 0.2);

  environment["ARCADEHUB_APP_VERSION"] = "1.3";
  auto fromEnvironment = load({});
  ASSERT_TRUE(fromEnvironment) << error;
  EXPECT_EQ(fromEnvironment->appVersion, "1.3");
  // Only the file sets this address, so it shows that sources are merged setting by setting and a
  // stronger source does not discard the rest of a weaker one.
  EXPECT_EQ(fromEnvironment->testAccountEmail, "file@x.tr");

  auto fromCommandLine = load({"--app-version", "1.4", "--seed", "7"});
  ASSERT_TRUE(fromCommandLine) << error;
  EXPECT_EQ(fromCommandLine->appVersion, "1.4");
  EXPECT_EQ(fromCommandLine->seed, 7u);
  auto developer = load({"--developer-keys", "on"});
  ASSERT_TRUE(developer) << error;
  EXPECT_TRUE(developer->developerKeys);
}

// An event token is six characters, whatever their bytes; text that is not UTF-8 is refused.
TEST_F(ConfigTest, EventTokensAreSixCharactersOfWellFormedText) {
  struct Case {
    const char* token;
    bool accepted;
  };
  // The accepted Turkish token takes 12 bytes and the refused five-letter one 10, while the last
  // token is six bytes that are not UTF-8. A check that counted bytes would get the first and the
  // last of these wrong.
  for (const Case c : {Case{"abc123", true}, Case{"ığşçöü", true}, Case{"abcdefg", false},
                       Case{"ığşçö", false}, Case{"\xFF\xFF\xFF\xFF\xFF\xFF", false}}) {
    environment["ARCADEHUB_SIGN_UP_EVENT_TOKEN"] = c.token;
    const auto config = load({});
    EXPECT_EQ(config.has_value(), c.accepted) << c.token << ": " << error;
    if (config) {
      EXPECT_EQ(config->signUpEventToken, c.token);
    }
  }
}

TEST_F(ConfigTest, WrongValuesStopWithOneLineThatNamesThem) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string mustMention;
  };
  const Case cases[] = {
      {{"--app-version", "1.4.2"}, "", "'1.4.2'"},
      {{"--app-version", "bir"}, "", "'bir'"},
      {{"--app-version", "-1"}, "", "App version '-1'"},
      {{"--frames", "1", "--frames", "2"}, "", "--frames"},
      {{}, R"({"appVersion": "1.2", "appVersion": "1.3"})", "Setting 'appVersion' is given twice"},
      {{"--cloud-latency", "-1"}, "", "'-1'"},
      {{"--cloud-latency", "nan"}, "", "Cloud latency 'nan'"},
      {{"--cloud-timeout", "nan"}, "", "Cloud timeout 'nan'"},
      {{"--interstitial-cap", "nan"}, "", "Interstitial cap 'nan'"},
      {{"--data-dir", ""}, "", "Data folder"},
      {{"--seed", "4294967296"}, "", "from 0 to 2147483647"},
      {{"--store-page-url", "file:///etc/passwd"}, "", "storePageUrl 'file:///etc/passwd'"},
      {{}, R"({"socialPageUrl": "https://"})", "socialPageUrl 'https://'"},
      {{"--push-app-id", "5d1c3f4e-8a2b-4c6d-9e0f-1a2b3c4d5e6"}, "", "must be a GUID"},
      {{"--push-app-id", "5d1c3f4e+8a2b-4c6d-9e0f-1a2b3c4d5e6f"}, "", "must be a GUID"},
      {{"--ad-policy", "sometimes"}, "", "'sometimes'"},
      {{"--developer-keys", "yes"}, "", "Developer keys 'yes' must be on or off"},
      {{"--frames", "many"}, "", "'many'"},
      {{"--frames", "2147483647"}, "", "from 0 to 5184000 (one day of play), not '2147483647'"},
      {{"--seconds", "1e9"}, "", "from 0 to 86400 (one day of play), not '1e9'"},
      {{"--seconds", "inf"}, "", "not 'inf'"},
      {{"--seconds", "nan"}, "", "not 'nan'"},
      {{"--warp"}, "", "not expected: --warp"},
      {{"--bot", "lanedash"}, "", "--seconds"},
      {{}, "{not json", "not a JSON object"},
      {{}, R"({"colour": "red"})", "'colour'"},
      {{}, R"({"appVersion": "x"})", "arcadehub.json"},
      {{}, R"({"signUpEventToken": "abc"})", "'abc' must be six characters"},
      {{}, R"({"accountPassword": "kısa"})", "'accountPassword' in"},
      {{}, R"({"appVersion": ["1.4"]})", "must be a text or a number"},
      {{},
       "{\"appVersion\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}",
       "nested too deeply"},
      {{"--config", folder.string()}, "", "it is not a file"},
      {{"--config", (folder / "missing.json").string()}, "", "No such file"},
  };
  for (const Case& c : cases) {
    // Removes the file of the case before, so a case with an empty file text runs with no config
    // file at all.
    std::filesystem::remove_all(folder / "arcadehub.json");
    if (!c.file.empty()) writeFile(c.file);
    // Without this, a message left by the case before could satisfy the search below.
    error.clear();
    EXPECT_FALSE(load(c.args)) << c.mustMention;
    EXPECT_NE(error.find(c.mustMention), std::string::npos) << error.substr(0, 200);
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    EXPECT_EQ(error.find("kısa"), std::string::npos) << "a password stays secret: " << error;
  }
  // The default config file's place taken by a folder.
  std::filesystem::create_directories(folder / "arcadehub.json");
  // The last case wrote no file, so the name was free for the folder just made there.
  EXPECT_FALSE(load({}));
  EXPECT_NE(error.find("it is not a file"), std::string::npos) << error;
}

}  // namespace
}  // namespace app
