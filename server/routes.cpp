/*
 * Maps a request's method and path to a call on CompetitionService. routeFromMemory(),
 * routeWithoutWaiting() and routeLater() each take a narrow group of requests and decline the rest
 * with nothing or false; a declined request goes to route(), which answers whatever it is given,
 * if only with an error. Paths are matched without their query string, and no state is kept here
 * between calls.
 */
#include "server/routes.h"

#include <fmt/format.h>

#include <string_view>

#include "server/operator_routes.h"

namespace server {

namespace {

using platform::wire::Json;

// Both prefixes end in a slash, and documentPathOf() cuts off the prefix length without looking,
// so its callers match the prefix first.
constexpr std::string_view kDocuments = "/v1/documents/";
constexpr std::string_view kRuns = "/v1/runs/";

Reply problem(unsigned status, std::string_view message) {
  return {status, platform::wire::errorBody(1, message)};
}

std::string_view pathOf(const Request& request) {
  // The result points into request.target, so it must not be used after the request is gone.
  std::string_view path = request.target;
  return path.substr(0, path.find('?'));
}

// The collection and id of /v1/documents/COLLECTION/ID, or the problem with the path.
struct DocumentPath {
  std::string collection;
  std::string id;
  std::optional<Reply> problem;
};

// The same of /v1/runs/GAME/NICK (`prefix` is the part before the collection).
DocumentPath documentPathOf(std::string_view path, std::string_view prefix = kDocuments) {
  const auto rest = path.substr(prefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || rest.find('/', slash + 1) != std::string_view::npos)
    return {{}, {}, problem(404, fmt::format("a path here is {}COLLECTION/ID", prefix))};
  // Splitting comes before decoding, so an escaped slash stays inside its segment:
  // /v1/documents/a/b%2Fc gives collection "a" and id "b/c", while /v1/documents/a/b/c has one
  // slash too many and gets 404.
  auto collection = platform::wire::decodePathSegment(rest.substr(0, slash));
  auto id = platform::wire::decodePathSegment(rest.substr(slash + 1));
  if (!collection || !id) return {{}, {}, problem(400, "the document path has a malformed escape")};
  return {std::move(*collection), std::move(*id), std::nullopt};
}

}  // namespace

Lane laneOf(const Request& request) {
  const auto path = pathOf(request);
  // Asking for a reset code is not in this list and runs on the Store lane; only confirming one,
  // which brings a new password, is here.
  if (request.method == "POST" &&
      (path == "/v1/accounts" || path == "/v1/sessions" || path == "/v1/password-resets/confirm"))
    return Lane::Hashing;
  if (request.method == "POST" && (path == "/v1/queries" || path == "/v1/ranks")) return Lane::Reads;
  return Lane::Store;
}

std::optional<MemoryAnswer> routeFromMemory(CompetitionService& service, const Request& request) {
  if (request.method != "POST") return std::nullopt;
  const auto path = pathOf(request);
  const bool ranking = path == "/v1/queries";
  if (!ranking && path != "/v1/ranks") return std::nullopt;
  const auto body = platform::wire::parse(request.body);
  // A body that does not parse is declined, not refused: route() parses it again and gives the
  // client the error.
  if (!body) return std::nullopt;
  std::optional<MemoryAsk> asked;
  if (ranking) {
    std::string why;
    if (auto query = platform::wire::readQuery(*body, why)) asked.emplace(std::move(*query));
  } else if (auto read = CompetitionService::readRank(*body);
             auto* rank = std::get_if<CompetitionService::RankAsked>(&read)) {
    asked.emplace(std::move(*rank));
  }
  if (!asked) return std::nullopt;
  auto reply = answerFromMemory(service, *asked);
  if (!reply) return std::nullopt;
  // The question travels with the reply so the caller can put it to answerFromMemory() again
  // without parsing the body.
  return MemoryAnswer{std::move(*reply), std::move(*asked)};
}

std::optional<Reply> answerFromMemory(CompetitionService& service, const MemoryAsk& asked) {
  if (const auto* rank = std::get_if<CompetitionService::RankAsked>(&asked))
    return service.rankFromMemory(*rank);
  // MemoryAsk has two alternatives, so what is not a rank here is a query and std::get finds it.
  return service.queryFromMemory(std::get<platform::Query>(asked));
}

bool routeWithoutWaiting(CompetitionService& service, const Request& request,
                         CompetitionService::Respond& respond) {
  const auto path = pathOf(request);
  if (request.method != "PUT" || !path.starts_with(kDocuments)) return false;
  const auto document = documentPathOf(path);
  // A bad path or body returns false before `respond` is used, leaving route() to word the error.
  if (document.problem) return false;
  const auto body = platform::wire::parse(request.body);
  if (!body) return false;
  return service.startWrite(request.bearer, document.collection, document.id, *body, respond);
}

bool isRunSent(const Request& request) {
  return request.method == "PUT" && pathOf(request).starts_with(kRuns);
}

bool routeLater(CompetitionService& service, const Request& request, CompetitionService::Respond& respond) {
  if (!isRunSent(request)) return false;
  auto run = documentPathOf(pathOf(request), kRuns);
  if (run.problem) {
    // A run with a bad path is answered here and still returns true; false would have the request
    // answered a second time by route().
    respond(std::move(*run.problem));
  } else {
    service.sendRun(request.bearer, run.collection, run.id, request.body, std::move(respond));
  }
  return true;
}

Reply route(CompetitionService& service, const Request& request) {
  const auto path = pathOf(request);
  const auto& method = request.method;
  if (method == "GET" && path == "/v1/health") return {200, {{"ok", true}}};
  if (auto reply = routeForOperators(service, request.method, path, request.bearer)) return std::move(*reply);
  if (method == "GET" && path == "/v1/accounts/me") return service.currentAccount(request.bearer);
  if (method == "DELETE" && path == "/v1/sessions/me") return service.signOut(request.bearer);
  if ((method == "GET" || method == "PUT") && path.starts_with(kDocuments)) {
    const auto document = documentPathOf(path);
    if (document.problem) return *document.problem;
    if (method == "GET") return service.read(request.bearer, document.collection, document.id);
    auto body = platform::wire::parse(request.body);
    if (!body) return problem(400, "the request body is not JSON");
    return service.write(request.bearer, document.collection, document.id, *body);
  }

  // Runs are matched before the JSON step below because their body is stored bytes, handed on
  // unparsed.
  if ((method == "GET" || method == "PUT") && path.starts_with(kRuns)) {
    const auto run = documentPathOf(path, kRuns);
    if (run.problem) return *run.problem;
    if (method == "GET") return service.fetchRun(run.collection, run.id);
    return service.sendRun(request.bearer, run.collection, run.id, request.body);
  }

  // The body is parsed before the remaining paths are matched, so a POST to an unknown path gets
  // 400 when its body is not JSON and 404 when it is. Other methods leave `body` null, and no
  // route below takes them.
  Json body;
  if (method == "POST" || method == "PUT") {
    auto parsed = platform::wire::parse(request.body);
    if (!parsed) return problem(400, "the request body is not JSON");
    body = std::move(*parsed);
  }
  if (method == "POST" && path == "/v1/accounts") return service.createAccount(body, request.address);
  if (method == "POST" && path == "/v1/sessions") return service.signIn(body, request.address);
  if (method == "POST" && path == "/v1/password-resets")
    return service.requestPasswordReset(body, request.address);
  if (method == "POST" && path == "/v1/password-resets/confirm")
    return service.confirmPasswordReset(body, request.address);
  if (method == "PUT" && path == "/v1/accounts/me/display-name")
    return service.setDisplayName(request.bearer, body);
  if (method == "POST" && path == "/v1/queries") return service.query(request.bearer, body);
  if (method == "POST" && path == "/v1/ranks") return service.rank(body);
  return problem(404, "no such path");
}

}  // namespace server
