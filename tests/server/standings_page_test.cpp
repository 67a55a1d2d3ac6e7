// The public standings page, as a real browser (headless Chromium) shows it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/server/http_get.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using testing::scoreFields;
using testing::ServedCloud;

// Fills a store directly, serves it over HTTP, and checks the page twice: as the raw reply, then
// as the DOM Chromium holds after running its script. One score is written before the period
// closes and becomes the past winner; those written afterwards make up the current rankings.
// Everything must be stored before the server starts, since it takes the store over.
constexpr const char* kChromium = "/usr/bin/chromium";
// A rule that returns nothing refuses nothing.
const WriteRule kAnyWrite = [](const platform::Document*) { return std::nullopt; };

// The page's DOM once its script has run, as headless Chromium renders it; its screenshot beside it.
std::string renderedPage(const std::string& url, const std::filesystem::path& folder) {
  // Both runs below share this prefix. The timeout ends a hung browser, and the virtual time
  // budget lets the page's timers run before the output is taken.
  std::string command =
      std::string("timeout 60 ") + kChromium +
      " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --window-size=390,844"
      " --virtual-time-budget=3000 --user-data-dir='" +
      (folder / "profile").string() + "'";
  // Chromium will not start as root with its sandbox on.
  if (geteuid() == 0) command += " --no-sandbox";
  std::string dom;
  // If the pipe cannot be opened the DOM stays empty, which the test reports.
  if (FILE* pipe = popen((command + " --dump-dom '" + url + "' 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, read);
    pclose(pipe);
  }
  // A second load of the page; its exit status is ignored because the test checks the image file
  // instead.
  std::system(
      (command + " --screenshot='" + (folder / "standings.png").string() + "' '" + url + "' >/dev/null 2>&1")
          .c_str());
  return dom;
}

TEST(StandingsPageTest, ABrowserShowsTheTopTensTheCountdownAndPastWinnersWithoutEMails) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "no Chromium at " << kChromium;
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore("sqlite", folder.path(), skip);
  ASSERT_TRUE(store) << skip;
  ASSERT_TRUE(store->write("lanedash", "Ayla", scoreFields("Ayla", 900), kAnyWrite).ok());
  // With onlyWhenEnded false the period closes at once, whatever its end.
  ASSERT_TRUE(
      store->closePeriod({.now = platform::localNow(), .onlyWhenEnded = false, .by = "operator"}).closed);
  // The last nickname carries markup, to show that the page escapes it.
  for (const auto& [game, nickname, points] :
       {std::tuple{"lanedash", "Bora", 70}, std::tuple{"lanedash", "Cem", 40},
        std::tuple{"skyhoop", "Deniz", 12}, std::tuple{"splashrun2", "<b>Ece</b>", 5}})
    ASSERT_TRUE(store->write(game, nickname, scoreFields(nickname, points), kAnyWrite).ok());
  ServedCloud cloud(std::move(store));

  const auto served = testing::httpGet(cloud.port(), "/standings");
  EXPECT_EQ(served.status, 200u);
  EXPECT_EQ(served.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(testing::httpGet(cloud.port(), "/").body, served.body);

  const auto dom = renderedPage(cloud.url() + "/", folder.path());
  ASSERT_FALSE(dom.empty()) << "Chromium rendered nothing";
  // Chromium writes text back escaped, so a nickname kept as text shows up as &lt;b&gt;.
  for (const char* shown :
       {"Lanedash", "Skyhoop", "Splashrun", "Bora", "70", "Cem", "Deniz", "&lt;b&gt;Ece&lt;/b&gt;",
        "Geçmiş dönemlerin kazananları", "Ayla", "Kalan Zaman :"})
    EXPECT_NE(dom.find(shown), std::string::npos) << shown << " is not on the page:\n" << dom;
  // The countdown ran in the browser, to an end still to come.
  EXPECT_EQ(dom.find("Kalan Zaman :-"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<b>Ece"), std::string::npos) << "a nickname became markup";
  EXPECT_EQ(dom.find("@example.org"), std::string::npos) << "an e-mail address is on the page";
  // Throws, and so fails the test, if no screenshot was written.
  EXPECT_GT(std::filesystem::file_size(folder.path() / "standings.png"), 1000u);
}

}  // namespace
}  // namespace server
