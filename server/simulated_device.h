#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/remote/cloud_url.h"
#include "platform/remote/http_client.h"

namespace server {

// One device as the load tool and the server's tests play it: its own keep-alive connection, its
// own account, and the requests a device makes, each timed. Not for the app (which goes through
// the platform interfaces); this speaks the protocol directly to measure it.
class SimulatedDevice {
 public:
  struct Outcome {
    bool ok = false;
    std::string error;  // why not, when not ok
    double seconds = 0;
  };

  SimulatedDevice(const platform::CloudUrl& url, std::chrono::milliseconds timeout);

  // Creates the account (e-mail NICKNAME@load.example, the given password) and names it.
  Outcome signUp(const std::string& nickname, const std::string& password);
  Outcome signIn(const std::string& password);
  // Writes the device's score document in `collection` with this best.
  Outcome writeBest(const std::string& collection, std::int32_t score);
  // Sends a stored run of the device's player in `collection` (PUT /v1/runs): `state` is the
  // server's verdict ("verified", "pending" or "refused"), empty when it gave none.
  struct SentRun {
    Outcome outcome;  // ok when the server took the run (a refusal included)
    std::string state;
  };
  SentRun sendRun(const std::string& collection, const std::string& replay);
  // The best the server keeps as this device's claim, or nothing (with the reason in `why`). A
  // claim cannot be read by a device: this writes a score of 0, which the server refuses as lower
  // than the best it keeps, and reads that best from the refusal. Where no claim is kept the write
  // of 0 is taken, and becomes the claim.
  std::optional<std::int32_t> claimedBest(const std::string& collection, std::string& why);

  const std::string& nickname() const { return nickname_; }
  const std::string& email() const { return email_; }
  // The session it signed in with (empty before).
  const std::string& token() const { return token_; }

  // What a device sends to write its best and to read the top ten (the load tool's timed loop
  // sends the same): the path under the server's base path and the JSON body.
  struct Request {
    std::string path;
    std::string body;
  };
  static Request bestWrite(const std::string& collection, const std::string& nickname,
                           const std::string& email, std::int32_t score);
  static Request topTenRead(const std::string& collection);

 private:
  // One request; the status and body of its answer, whatever the status, in lastStatus_ and lastBody_.
  Outcome exchange(const char* method, const std::string& path, const std::string& body);

  platform::HttpClient client_;
  std::string nickname_;
  std::string email_;
  std::string token_;
  std::string lastBody_;
  unsigned lastStatus_ = 0;
};

}  // namespace server
