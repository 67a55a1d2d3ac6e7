#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/request_worker.h"
#include "platform/remote/cloud_url.h"
#include "platform/remote/http_client.h"
#include "platform/remote/wire.h"

namespace platform {

struct RemoteOptions {
  CloudUrl url;
  std::chrono::milliseconds timeout{5000};
  std::filesystem::path caFile;        // empty: the system's certificate authorities
  std::filesystem::path deviceFolder;  // where this device keeps its session with the server
};

// An answer of the server: the JSON body of a 2xx reply, or why there is none. `code` is the
// authentication error number the server gave (Failure when it gave none, or did not answer).
struct RemoteAnswer {
  std::optional<wire::Json> body;
  AuthErrorCode code = AuthErrorCode::Failure;
  std::string error;
  bool unauthorised = false;  // the server did not accept the session

  bool ok() const { return body.has_value(); }
};

// The answer of a reply whose body is JSON (or of no reply).
RemoteAnswer readAnswer(const HttpOutcome& outcome);

// The device's one connection to the competition server, shared by the remote authentication
// service and the remote document store: requests go out on one worker thread, in the order they
// are made, and their completions come back on the main queue. It also holds the session secret,
// kept in a private file of the device (mode 0600) so that the device stays signed in.
class RemoteConnection {
 public:
  RemoteConnection(RemoteOptions options, base::MainQueue& mainQueue, base::Log& log);

  // Runs `request` on the worker with the session secret as it is when this is called, then
  // `done` on the main thread with the answer.
  void submit(std::string method, std::string path, std::optional<wire::Json> body,
              std::function<void(const RemoteAnswer&)> done);

  // The same for a body of bytes of `contentType` (a stored run); `done` sees the reply as it came.
  void submitBytes(std::string method, std::string path, std::string body, std::string contentType,
                   std::function<void(const HttpOutcome&)> done);

  // Runs `done` on the main thread after the requests made before it, without asking the server.
  void later(std::function<void()> done);

  std::optional<Account> account() const;
  std::optional<std::string> sessionToken() const;
  // Remembers the signed-in account and its session secret (in memory and in the device's file).
  void signedIn(const Account& account, const std::string& session);
  void renamed(const Account& account);
  void signedOut();
  void flush() { worker_.flush(); }

 private:
  struct Session {
    std::string token;
    Account account;
  };
  void load();
  void save() const;
  std::filesystem::path file() const;

  const RemoteOptions options_;
  base::Log& log_;
  mutable std::mutex mutex_;
  std::optional<Session> session_;
  HttpClient client_;     // used on the worker only
  RequestWorker worker_;  // last: joined before the client it uses is gone
};

}  // namespace platform
