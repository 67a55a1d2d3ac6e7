/*
 * Checks LocalDevice's stored id, feedback and opening of web addresses, together with the address
 * rules in isWebAddress and openerArguments. The fixture gives each test its own folder and log,
 * and most outcomes are read from the log's exact number of lines, so an additional message from
 * the device would fail a test. Devices built by makeDevice share the fixture's folder, which is
 * how one test can act as several runs of the program. Addresses go either to a headless device
 * that records them or to an opener started as a separate program.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "platform/device/device_id.h"
#include "platform/device/local_device.h"
#include "platform/device/url_opener.h"
#include "platform/settings/sqlite_settings.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// A name expected to match no installed program, so a test that is not headless fails to start an
// opener instead of bringing up a real browser.
constexpr const char* kMissingOpener = "arcadehub-test-no-such-opener";

class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() { log.setEcho(false); }

  // Each call builds a new device over the same folder, so two calls in a row stand for two runs:
  // whatever the second one knows, it read from disk. The defaults never start a real program.
  LocalDevice makeDevice(bool headless = true, std::string opener = kMissingOpener) {
    return LocalDevice({"2.4.1", folder.path(), headless, std::move(opener)}, log);
  }

  TempFolder folder;
  base::Log log;
};

TEST_F(DeviceTest, IdIsRandomHexAndKeptAcrossInstances) {
  const std::string id = makeDevice().uniqueId();
  EXPECT_TRUE(isDeviceId(id)) << id;
  EXPECT_EQ(makeDevice().uniqueId(), id);
  EXPECT_EQ(readBytes(folder.path() / kDeviceIdFileName), id + "\n");

  TempFolder otherFolder;
  // A second folder must give a different id, which shows that the id is not derived from the
  // machine or the version string.
  EXPECT_NE(LocalDevice({"2.4.1", otherFolder.path()}, log).uniqueId(), id);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(DeviceTest, IdSurvivesErasingTheSettings) {
  // The settings and the id file share one folder, so this would catch a deleteAll() that cleared
  // the folder rather than the settings.
  SqliteSettings settings(folder.path(), log);
  settings.setInt("LoggedIn", 1);
  const std::string id = makeDevice().uniqueId();
  settings.deleteAll();
  EXPECT_EQ(makeDevice().uniqueId(), id);
}

TEST_F(DeviceTest, DamagedIdFileIsReplacedOnce) {
  struct Case {
    const char* name;
    std::string content;
  };
  // A valid id has 32 hexadecimal digits. The cases with 31 and 33 digits sit on either side of
  // that length, while 'g' is the first letter past the hexadecimal ones at the right length. The
  // binary case is built with a count so that its 32 zero bytes are really written.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"text", "not an id at all"},
      {"one digit short", std::string(31, 'a')},
      {"one digit long", std::string(33, 'a')},
      {"not hexadecimal", std::string(32, 'g')},
      {"binary", std::string(32, '\0')},
  };
  const fs::path idFile = folder.path() / kDeviceIdFileName;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(idFile, c.content);
    log.clear();

    const std::string id = makeDevice().uniqueId();
    EXPECT_TRUE(isDeviceId(id)) << id;
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(idFile.string()), std::string::npos) << lines[0].text;
    // The second device must find the replacement on disk and accept it quietly. A new id or a
    // second log line here would mean that the repair was not stored.
    EXPECT_EQ(makeDevice().uniqueId(), id);
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST_F(DeviceTest, IdThatCannotBeStoredLastsForTheRun) {
  // An ordinary file stands where a parent folder is needed, so the data folder cannot be created.
  // Unlike removed permissions, this also stops a test run as root.
  writeBytes(folder.path() / "plain-file", "x");
  LocalDevice device({"2.4.1", folder.path() / "plain-file" / "data"}, log);
  EXPECT_TRUE(isDeviceId(device.uniqueId()));
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, base::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("this run only"), std::string::npos) << lines[0].text;
}

TEST_F(DeviceTest, FeedbackIsLoggedAndReachesTheObserver) {
  LocalDevice device = makeDevice();
  EXPECT_EQ(device.appVersion(), "2.4.1");
  device.vibrate();  // without an observer: only the log line

  std::vector<Feedback> seen;
  device.setFeedbackObserver([&seen](Feedback feedback) { seen.push_back(feedback); });
  device.hapticSuccess();
  device.hapticFailure();
  device.vibrate();

  // The observer sees three events but the log holds four lines, because the first vibrate() came
  // before the observer was set.
  EXPECT_EQ(seen,
            (std::vector<Feedback>{Feedback::HapticSuccess, Feedback::HapticFailure, Feedback::Vibration}));
  std::vector<std::string> texts;
  for (const auto& line : log.lines()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Vibrate", "Haptic success", "Haptic failure", "Vibrate"}));
}

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostPass) {
  // The scheme may be in capitals, the host may hold letters outside ASCII, and shell characters
  // are allowed because the address is passed on as one argument and not through a shell command
  // line.
  const std::vector<std::string> accepted = {
      "https://example.com",       "http://example.com/page?x=1&y=2#top",
      "HTTPS://Example.COM/Path",  "https://example.com/$(touch%20x);`id`|'q'",
      "https://örnek.com.tr/oyun",
  };
  // Besides other schemes and missing hosts, blanks and control characters are refused anywhere in
  // the text. The last entry needs its explicit length: 21 keeps the 20 characters of the address
  // plus the zero byte, whereas a plain literal would end before that byte and be an acceptable
  // address.
  const std::vector<std::string> refused = {
      "",
      "example.com",
      "https://",
      "http:///path",
      "ftp://example.com",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "--help",
      " https://example.com",
      "https://example.com/a b",
      "https://example.com/\nrm -rf /",
      "https://example.com/\t",
      std::string("https://example.com/\0x", 21),
  };
  for (const auto& url : accepted) EXPECT_TRUE(isWebAddress(url)) << url;
  for (const auto& url : refused) EXPECT_FALSE(isWebAddress(url)) << url;
}

TEST(WebAddressTest, TheAddressIsOneArgumentAfterTheOpener) {
  const std::string url = "https://example.com/?q=$(reboot);echo&x='1'";
  EXPECT_EQ(openerArguments("xdg-open", url), (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(DeviceTest, RefusedAddressIsLoggedAndNeverHandedOn) {
  // Not headless, and the opener is missing: an address that got through would log "not installed".
  LocalDevice device = makeDevice(false);
  device.openUrl("file:///etc/passwd");
  device.openUrl("https://example.com/\nforged log line");
  EXPECT_TRUE(device.openedUrls().empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  // The second address contains a line break. Its refusal must still be one log entry without that
  // break, so that the address cannot pass for a log line of its own.
  for (const auto& line : lines) {
    EXPECT_NE(line.text.find("Refused to open"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
  }
}

TEST_F(DeviceTest, HeadlessOnlyLogsAndRecordsTheAddress) {
  LocalDevice device = makeDevice(true);
  device.openUrl("https://example.com/store");
  EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://example.com/store"}));
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Open URL https://example.com/store");
}

TEST_F(DeviceTest, MissingOpenerIsLoggedAndTheGameGoesOn) {
  LocalDevice device = makeDevice(false);
  device.openUrl("https://example.com/store");
  // An address counts as opened only once the opener has started, and the failure is already known
  // when openUrl returns.
  EXPECT_TRUE(device.openedUrls().empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, base::LogLevel::Error);
  EXPECT_NE(lines[0].text.find(kMissingOpener), std::string::npos) << lines[0].text;
}

TEST_F(DeviceTest, OpenerGetsTheAddressAsItsOnlyArgument) {
  // A stand-in opener that writes down the arguments it was given.
  const fs::path script = folder.path() / "record-opener";
  const fs::path record = folder.path() / "opened";
  // The script writes the argument count and the first argument to a .tmp file and then renames
  // it. The record therefore appears complete in one step, and the waiting loop below cannot read
  // half of it.
  writeBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.string() + ".tmp\" && mv \"" +
                         record.string() + ".tmp\" \"" + record.string() + "\"\n");
  // The script is started as a program, so it needs the execute bit.
  fs::permissions(script, fs::perms::owner_all);

  LocalDevice device = makeDevice(false, script.string());
  const std::string url = "https://example.com/?q=$(reboot);echo&x='1'#`id`";
  device.openUrl(url);
  EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{url}));

  // The opener runs as its own process and may finish after openUrl returns. The loop waits up to
  // 500 times 10 ms, about 5 seconds, and a record that never appears fails the comparison below.
  for (int waited = 0; waited < 500 && !fs::exists(record); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The leading 1 is the script's argument count, so an address split at a special character would
  // show up as a different number or a shorter text.
  EXPECT_EQ(readBytes(record), "1\n" + url + "\n");
  EXPECT_TRUE(log.contains("Open URL " + url));
}

}  // namespace
}  // namespace platform
