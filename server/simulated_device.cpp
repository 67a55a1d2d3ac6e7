/*
 * Plays a device over HTTP: each request goes through exchange, which times it and leaves the
 * answer's status and body in members for the calling method to read. signUp comes first, since it
 * sets the nickname and e-mail the later calls use, and the session token that exchange sends
 * along. The outcome tells plain success; sendRun and claimedBest also look into the answers that
 * are not 200, because a refusal carries what they want to know.
 */
#include "server/simulated_device.h"

#include <fmt/format.h>

#include "platform/remote/wire.h"

namespace server {

namespace {

using platform::wire::Json;

std::string documentPath(const std::string& collection, const std::string& id) {
  return fmt::format("/v1/documents/{}/{}", platform::wire::encodePathSegment(collection),
                     platform::wire::encodePathSegment(id));
}

}  // namespace

SimulatedDevice::SimulatedDevice(const platform::CloudUrl& url, std::chrono::milliseconds timeout)
    : client_(url, timeout) {}

SimulatedDevice::Outcome SimulatedDevice::exchange(const char* method, const std::string& path,
                                                   const std::string& body) {
  const auto started = std::chrono::steady_clock::now();
  auto outcome = client_.send(method, path, body, token_);
  Outcome result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Reset before the early return: sendRun and claimedBest parse lastBody_ even after a failed
  // exchange, and must not find the previous answer there.
  lastStatus_ = 0;
  lastBody_.clear();
  if (!outcome.reply) {
    result.error = outcome.error;
    return result;
  }
  lastStatus_ = outcome.reply->status;
  lastBody_ = std::move(outcome.reply->body);
  result.ok = lastStatus_ == 200;
  if (!result.ok) result.error = fmt::format("HTTP {}: {}", lastStatus_, lastBody_);
  return result;
}

// Two requests make one sign-up, and the seconds returned are their sum. When the naming fails the
// account exists all the same and token_ is already set.
SimulatedDevice::Outcome SimulatedDevice::signUp(const std::string& nickname, const std::string& password) {
  nickname_ = nickname;
  email_ = nickname + "@load.example";
  auto created = exchange("POST", "/v1/accounts", Json{{"email", email_}, {"password", password}}.dump());
  if (!created.ok) return created;
  const auto answer = platform::wire::parse(lastBody_);
  if (!answer || !answer->contains("session"))
    return {false, "the sign-up answer has no session", created.seconds};
  // Set before the naming request, which is sent with this token to say whose name it is.
  token_ = (*answer)["session"].get<std::string>();
  auto named = exchange("PUT", "/v1/accounts/me/display-name", Json{{"displayName", nickname}}.dump());
  named.seconds += created.seconds;
  return named;
}

// Uses the e-mail that signUp stored. A failed sign-in leaves the earlier token in place.
SimulatedDevice::Outcome SimulatedDevice::signIn(const std::string& password) {
  auto result = exchange("POST", "/v1/sessions", Json{{"email", email_}, {"password", password}}.dump());
  if (!result.ok) return result;
  const auto answer = platform::wire::parse(lastBody_);
  if (!answer || !answer->contains("session"))
    return {false, "the sign-in answer has no session", result.seconds};
  token_ = (*answer)["session"].get<std::string>();
  return result;
}

SimulatedDevice::Request SimulatedDevice::bestWrite(const std::string& collection,
                                                    const std::string& nickname, const std::string& email,
                                                    std::int32_t score) {
  // A device's scores count up with every write; a play time of some eleven days lets any count
  // pass the games' plausibility bounds.
  const platform::Fields fields = {
      {"nickname", nickname}, {"email", email}, {"score", score}, {"gametime", std::int32_t{1'000'000}}};
  return {documentPath(collection, nickname), Json{{"fields", platform::wire::toJson(fields)}}.dump()};
}

SimulatedDevice::Request SimulatedDevice::topTenRead(const std::string& collection) {
  const platform::Query query{.collection = collection, .orderByDescending = "score", .limit = 10};
  return {"/v1/queries", platform::wire::toJson(query).dump()};
}

SimulatedDevice::Outcome SimulatedDevice::writeBest(const std::string& collection, std::int32_t score) {
  const auto request = bestWrite(collection, nickname_, email_, score);
  return exchange("PUT", request.path, request.body);
}

SimulatedDevice::SentRun SimulatedDevice::sendRun(const std::string& collection, const std::string& replay) {
  const auto path = fmt::format("/v1/runs/{}/{}", platform::wire::encodePathSegment(collection),
                                platform::wire::encodePathSegment(nickname_));
  SentRun sent{exchange("PUT", path, replay), {}};
  const auto answer = platform::wire::parse(lastBody_);
  // These three statuses may carry a verdict; with any other the state stays empty, whatever the
  // body says.
  const bool judged = lastStatus_ == 200 || lastStatus_ == 409 || lastStatus_ == 422;
  if (judged && answer && answer->is_object() && answer->contains("state") && (*answer)["state"].is_string())
    sent.state = (*answer)["state"].get<std::string>();
  // Replaces exchange's view of success: a 422 with a state counts as ok here, though the error
  // text from exchange stays filled.
  sent.outcome.ok = !sent.state.empty();
  return sent;
}

std::optional<std::int32_t> SimulatedDevice::claimedBest(const std::string& collection, std::string& why) {
  const auto written = writeBest(collection, 0);
  // The comma expression sets the reason first and then returns the empty optional; the returns
  // below do the same.
  if (written.ok) return why = "no claim was kept", std::nullopt;
  const auto answer = platform::wire::parse(lastBody_);
  std::string message;
  if (answer && answer->contains("error") && (*answer)["error"].contains("message"))
    message = (*answer)["error"]["message"].get<std::string>();
  constexpr std::string_view kBest = "lower than the stored best ";
  const auto at = message.find(kBest);
  if (at == std::string::npos) return why = written.error, std::nullopt;
  try {
    // A message ending in "lower than the stored best 1200" gives 1200. stoi stops at the first
    // character that is no digit, and throws when there is no number or it does not fit an int.
    return std::stoi(message.substr(at + kBest.size()));
  } catch (const std::exception&) {
    return why = written.error, std::nullopt;
  }
}

}  // namespace server
