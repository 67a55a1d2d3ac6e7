/*
 * Builds the standings page as one string, appended to piece by piece: the head, the countdown, a
 * table for each competition game, the winners of past periods and the countdown's script.
 * Rankings are asked of the service, while the period's end and the archived standings are read
 * straight from its store. A part that cannot be read is left out or replaced by a short line, so
 * the rest of the page still appears. Nicknames pass through escaped before they enter the HTML.
 */
#include "server/standings_page.h"

#include <fmt/format.h>

#include <chrono>
#include <iterator>

#include "platform/cloud/competition_games.h"

namespace server {

namespace {

// Ends with the body still open; standingsPage appends the sections and closes it.
constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="tr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="refresh" content="60">
<title>Sıralama</title>
<style>
body { font-family: sans-serif; margin: 0 auto; padding: 0.5em; max-width: 32em; background: #f6f6fb; color: #222; }
h1 { font-size: 1.4em; margin: 0.3em 0; }
h2 { font-size: 1.1em; margin: 0.8em 0 0.3em; }
section { background: #fff; border-radius: 0.5em; padding: 0.4em 0.8em; margin: 0.5em 0; }
table { width: 100%; border-collapse: collapse; }
td { padding: 0.15em 0.2em; overflow-wrap: anywhere; }
td.place { width: 2em; color: #777; }
td.score { text-align: right; font-variant-numeric: tabular-nums; }
#countdown { font-weight: bold; }
</style>
</head>
<body>
<h1>Sıralama</h1>
)html";

// The countdown's text as the games show it: "Kalan Zaman :D Gün H Saat M Dk", each part truncated
// toward zero.
constexpr const char* kCountdownScript = R"html(<script>
(function () {
  var label = document.getElementById("countdown");
  var end = label && label.dataset.end ? label.dataset.end.split(/[- :]/).map(Number) : null;
  if (!end) return;
  var at = new Date(end[0], end[1] - 1, end[2], end[3], end[4]);
  function show() {
    var left = Math.trunc((at - new Date()) / 1000);
    label.textContent = "Kalan Zaman :" + Math.trunc(left / 86400) + " Gün " + Math.trunc(left / 3600) % 24 +
        " Saat " + Math.trunc(left / 60) % 60 + " Dk";
  }
  show();
  setInterval(show, 1000);
})();
</script>
)html";

// Text for HTML: nicknames are the players' own, and must never become markup.
std::string escaped(std::string_view text) {
  // One pass over the input, so the ampersand of a replacement is never escaped again: a<3 becomes
  // a&lt;3. The five characters are ASCII, so the bytes of multi-byte UTF-8 letters go through
  // untouched.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Both kinds of quote are replaced too, which lets the result stand inside a quoted
      // attribute as well as between tags.
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string_view gameName(std::string_view collection) {
  for (const auto& [id, name] : platform::kCompetitionGames) {
    if (collection == id) return name;
  }
  // Reached for a collection that the table of games does not list, so its winners still get a
  // row.
  return "?";
}

// The game's top ten, through the service's ranking (from memory when it is fresh).
std::vector<platform::Document> topTen(CompetitionService& service, std::string_view game) {
  const auto reply =
      service.query("", platform::wire::toJson(platform::Query{
                            .collection = std::string(game), .orderByDescending = "score", .limit = 10}));
  std::vector<platform::Document> documents;
  // Any other answer gives an empty list, which addRanking shows with the same row as a game
  // without scores.
  if (reply.status != 200 || !reply.body.contains("documents")) return documents;
  for (const auto& json : reply.body["documents"]) {
    std::string why;
    // A document that cannot be read is skipped and its reason dropped; the others move up a
    // place.
    if (auto document = platform::wire::readDocument(json, why)) documents.push_back(std::move(*document));
  }
  return documents;
}

void addRanking(std::string& out, CompetitionService& service, std::string_view game, std::string_view name) {
  fmt::format_to(std::back_inserter(out), "<section><h2>{}</h2><table>\n", name);
  const auto documents = topTen(service, game);
  int place = 0;
  for (const auto& document : documents) {
    // Either field may be missing: the document's id then stands in for the nickname and a dash
    // for the score.
    const auto* nickname = document.find("nickname");
    const auto* score = document.find("score");
    // Places follow the order of the answer, so equal scores get successive numbers.
    fmt::format_to(
        std::back_inserter(out),
        "<tr><td class=\"place\">{}.</td><td class=\"nickname\">{}</td><td class=\"score\">{}</td></tr>\n",
        ++place, escaped(nickname ? platform::toText(*nickname) : document.id),
        escaped(score ? platform::toText(*score) : "-"));
  }
  if (documents.empty()) out += "<tr><td>Henüz skor yok</td></tr>\n";
  out += "</table></section>\n";
}

void addCountdown(std::string& out, Store& store) {
  const auto period = store.get(platform::kPeriodCollection, platform::kPeriodDocument);
  const auto end = period.ok() && !period.documents.empty()
                       ? platform::periodEndIn(period.documents.front().fields, platform::PeriodGame::Second)
                       : std::nullopt;
  // A failed read, a missing document and a period without an end all leave the section out. The
  // script then finds no countdown element and stops.
  if (!end) return;
  // The same text is shown and put in data-end, where the script splits it at dashes, spaces and
  // colons into year, month, day, hour and minute. Its format must keep that order. With 90061
  // seconds left the script shows 1 day, 1 hour and 1 minute.
  const auto text = platform::wallClockText(*end);
  fmt::format_to(std::back_inserter(out),
                 "<section><p>Dönem sonu: {}</p><p id=\"countdown\" data-end=\"{}\"></p></section>\n", text,
                 text);
}

std::string dayOf(platform::Timestamp time) {
  const auto text = platform::toText(time);
  // Relies on the text beginning with a date of ten characters.
  return text.substr(0, 10);
}

void addWinners(std::string& out, Store& store) {
  const auto result = store.standings();
  // With no closed period there is no section at all, but a failed read keeps the heading and says
  // so below it.
  if (!result.error && result.periods.empty()) return;
  out += "<section><h2>Geçmiş dönemlerin kazananları</h2>\n";
  if (result.error) out += "<p>Şu an okunamıyor</p>\n";
  // Walks the store's list backwards, so its last period comes first on the page.
  for (auto period = result.periods.rbegin(); period != result.periods.rend(); ++period) {
    fmt::format_to(std::back_inserter(out), "<p>Dönem {} ({} – {})</p><table>\n", period->number,
                   period->startedAt ? dayOf(*period->startedAt) : "başlangıç", dayOf(period->closedAt));
    for (const auto& standing : period->standings) {
      // Only first places are shown, though the standings hold lower ones too.
      if (standing.place != 1) continue;
      fmt::format_to(std::back_inserter(out),
                     "<tr><td>{}</td><td class=\"nickname\">{}</td><td class=\"score\">{}</td></tr>\n",
                     gameName(standing.game), escaped(standing.nickname), standing.score);
    }
    out += "</table>\n";
  }
  out += "</section>\n";
}

}  // namespace

std::string standingsPage(CompetitionService& service) {
  std::string out = kHead;
  addCountdown(out, service.store());
  for (const auto& [game, name] : platform::kCompetitionGames) addRanking(out, service, game, name);
  addWinners(out, service.store());
  // The script looks up its element as soon as it is parsed, so it has to come after the
  // countdown's section.
  out += kCountdownScript;
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace server
