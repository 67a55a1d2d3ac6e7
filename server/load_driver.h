#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/remote/cloud_url.h"
#include "server/simulated_device.h"

namespace server {

// The timed part of a load run: devices already signed in write their rising best and read the
// top ten, each over its own keep-alive connection and strictly one request at a time (write,
// answer, read, answer, next write), until the deadline. A few threads each run an event loop
// over their share of the devices, so that a run of many devices costs the machine few threads
// and few wake-ups beside the server it measures. A connection that breaks is that request's
// error; the device opens a fresh one for its next request. A request that gets no whole answer
// within the timeout is an error too, so a silent server holds the run at most that long past
// its deadline.
struct LoadDevice {
  std::string nickname;
  std::string email;
  std::string token;  // the session the device signed in with
};

struct LoadDriverOptions {
  platform::CloudUrl url;
  std::string game;
  unsigned threads = 8;  // at most one a device
  std::chrono::milliseconds timeout{10'000};
  std::chrono::steady_clock::time_point deadline;  // no request starts after it
  std::filesystem::path caFile;                    // over TLS: the authorities (the system's when empty)
};

struct LoadAnswer {
  enum Kind { kWrite, kRead };
  std::size_t device;  // its index in the devices driven
  Kind kind;
  std::int32_t score;  // the best written (writes)
  SimulatedDevice::Outcome outcome;
  std::chrono::steady_clock::time_point end;
};

// Called on a driver thread for every request as its answer (or failure) comes; the answers of one
// device come one at a time, always on the same thread.
using LoadAnswered = std::function<void(const LoadAnswer&)>;

// Drives the devices until the deadline and each device's last request has ended.
void driveDevices(const LoadDriverOptions& options, const std::vector<LoadDevice>& devices,
                  const LoadAnswered& answered);

}  // namespace server
