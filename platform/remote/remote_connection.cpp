/*
 * Sends requests to one server from a worker thread and keeps the session that authorises them. A
 * request takes the current token when it is queued, the worker performs the blocking exchange,
 * and the function it returns delivers the answer on the main queue. The session lives in memory
 * under mutex_ and is mirrored in a JSON file, which is read at construction, rewritten on sign-in
 * or rename and deleted on sign-out. The mutex is not recursive, so it has to be released before
 * calling a method that locks it too.
 */
#include "platform/remote/remote_connection.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Names the server in the session file. Scheme, port and base path count as well as the host, so
// changing just the port stops a saved session from being used.
std::string serverName(const CloudUrl& url) {
  return fmt::format("{}://{}:{}{}", url.tls ? "https" : "http", url.host, url.port, url.basePath);
}

}  // namespace

// Reduces an outcome to either a JSON object in `body` or a text in `error`. With no reply, the
// transport's error is passed on and `code` stays Failure.
RemoteAnswer readAnswer(const HttpOutcome& outcome) {
  RemoteAnswer answer;
  if (!outcome.reply) {
    answer.error = outcome.error;
    return answer;
  }
  auto body = wire::parse(outcome.reply->body);
  const auto status = outcome.reply->status;
  if (status >= 200 && status < 300) {
    // A 2xx reply without a JSON object is a failure, because ok() looks only at `body`. A 204
    // with an empty body therefore counts as an error.
    if (body && body->is_object()) {
      answer.body = std::move(*body);
    } else {
      answer.error = "the cloud server's answer is not JSON";
    }
    return answer;
  }
  answer.error = fmt::format("the cloud server refused the request (HTTP {})", status);
  // An error body may be anything, such as an HTML page from a proxy, in which case the general
  // text above stays. Message and code are checked separately, so either can be present without
  // the other.
  if (body && body->is_object() && body->contains("error") && (*body)["error"].is_object()) {
    const auto& error = (*body)["error"];
    if (error.contains("message") && error["message"].is_string())
      answer.error = error["message"].get<std::string>();
    if (error.contains("code") && error["code"].is_number_integer()) {
      answer.code = static_cast<AuthErrorCode>(error["code"].get<int>());
    }
  }
  // 401 with a code of its own is a sign-in that failed (a wrong password); without one, the
  // session was refused.
  answer.unauthorised = status == 401 && answer.code == AuthErrorCode::Failure;
  return answer;
}

RemoteConnection::RemoteConnection(RemoteOptions options, base::MainQueue& mainQueue, base::Log& log)
    : options_(std::move(options)),
      log_(log),
      client_(options_.url, options_.timeout, options_.caFile),
      worker_(mainQueue, std::chrono::milliseconds(0)) {
  // Runs once all members exist, so a saved session is visible from the first call of account().
  load();
}

void RemoteConnection::submit(std::string method, std::string path, std::optional<wire::Json> body,
                              std::function<void(const RemoteAnswer&)> done) {
  // Read now and not on the worker, so a queued request keeps the session it was made under even
  // if that changes before it is sent. Without a session the token is empty and no Authorization
  // header is sent.
  std::string token = sessionToken().value_or("");
  worker_.submit([this, method = std::move(method), path = std::move(path), body = std::move(body),
                  token = std::move(token), done = std::move(done)]() -> std::function<void()> {
    // Invalid UTF-8 is replaced, because dump would by default throw on it, here on the worker
    // thread.
    const auto text = body ? body->dump(-1, ' ', false, wire::Json::error_handler_t::replace) : std::string();
    auto answer = readAnswer(client_.send(method, path, text, token));
    return [answer = std::move(answer), done = std::move(done)] {
      if (done) done(answer);
    };
  });
}

void RemoteConnection::submitBytes(std::string method, std::string path, std::string body,
                                   std::string contentType, std::function<void(const HttpOutcome&)> done) {
  std::string token = sessionToken().value_or("");
  worker_.submit([this, method = std::move(method), path = std::move(path), body = std::move(body),
                  contentType = std::move(contentType), token = std::move(token),
                  done = std::move(done)]() -> std::function<void()> {
    // The outcome is handed on unparsed, since the reply may be a run's bytes and not JSON.
    auto outcome = client_.send(method, path, body, token, contentType);
    return [outcome = std::move(outcome), done = std::move(done)] {
      if (done) done(outcome);
    };
  });
}

void RemoteConnection::later(std::function<void()> done) {
  // Nothing is done on the worker; the job only takes its place in the queue and hands `done` back
  // to be run. `mutable` lets the captured function be moved out instead of copied.
  worker_.submit([done = std::move(done)]() mutable { return std::move(done); });
}

std::optional<Account> RemoteConnection::account() const {
  std::lock_guard lock(mutex_);
  if (!session_) return std::nullopt;
  return session_->account;
}

std::optional<std::string> RemoteConnection::sessionToken() const {
  std::lock_guard lock(mutex_);
  if (!session_) return std::nullopt;
  return session_->token;
}

void RemoteConnection::signedIn(const Account& account, const std::string& session) {
  {
    // The inner scope ends the lock before save, which takes the same mutex.
    std::lock_guard lock(mutex_);
    session_ = Session{session, account};
  }
  save();
}

void RemoteConnection::renamed(const Account& account) {
  {
    std::lock_guard lock(mutex_);
    // An answer can arrive after a sign-out or a change of account. Comparing ids keeps it from
    // overwriting another account's details.
    if (!session_ || session_->account.id != account.id) return;
    session_->account = account;
  }
  save();
}

void RemoteConnection::signedOut() {
  {
    std::lock_guard lock(mutex_);
    session_.reset();
  }
  std::error_code ignored;
  // The error_code overload does not throw, and a file that does not exist is no error.
  std::filesystem::remove(file(), ignored);
}

std::filesystem::path RemoteConnection::file() const {
  return options_.deviceFolder / "cloud-session.json";
}

// Leaves session_ empty when the file is missing, damaged or from another server. A damaged file
// is deleted, while one from another server stays until the next save replaces it.
void RemoteConnection::load() {
  std::ifstream in(file(), std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const auto json = wire::parse(text.str());
  std::string why;
  if (!json || !json->is_object() || !json->contains("account") || !(*json)["token"].is_string() ||
      !(*json)["server"].is_string()) {
    log_.warning("the saved cloud session is damaged; signed out");
    signedOut();
    return;
  }
  // A session belongs to the server that opened it.
  if ((*json)["server"].get<std::string>() != serverName(options_.url)) return;
  auto account = wire::readAccount((*json)["account"], why);
  if (!account) {
    log_.warning(fmt::format("the saved cloud session is damaged ({}); signed out", why));
    signedOut();
    return;
  }
  // Locked only at this point, because signedOut in the branches above takes the same mutex.
  std::lock_guard lock(mutex_);
  session_ = Session{(*json)["token"].get<std::string>(), std::move(*account)};
}

void RemoteConnection::save() const {
  wire::Json json;
  {
    std::lock_guard lock(mutex_);
    if (!session_) return;
    // The session is copied into `json` under the lock, so the slow file work below does not hold
    // up account() or sessionToken().
    json = {{"server", serverName(options_.url)},
            {"token", session_->token},
            {"account", wire::toJson(session_->account)}};
  }
  const auto text = json.dump();
  const auto target = file();
  // The text is written beside the target and then renamed over it, so a reader finds either the
  // old file or the whole new one, not a half-written one.
  const auto aside = target.string() + ".new";
  std::error_code ignored;
  std::filesystem::create_directories(options_.deviceFolder, ignored);
  // The file holds a secret: private to the user from the moment it exists.
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  // A short write counts as a failure, which keeps a truncated file from replacing the good one.
  if (ok) ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Flushed before the rename, so that after a power cut the final name does not point at contents
  // that had not reached the disk.
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (ok) ok = std::rename(aside.c_str(), target.c_str()) == 0;
  if (!ok) log_.warning("signed in for this run only; the cloud session could not be saved");
}

}  // namespace platform
