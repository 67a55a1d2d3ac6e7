/*
 * Puts a competition server under load from simulated devices and checks that it keeps what it
 * acknowledged. The command's callback reads the run files and starts the load: the devices sign
 * up and in, the clock starts, and a driver thread feeds the writers' answers into per-device
 * tallies and a timeline while other threads repeat sign-ins. Those threads write the tallies, so
 * totals are merged only after the joins. At the end the server is asked for the claims of the
 * writers it acknowledged, to compare with their last acknowledged scores.
 */
#include "hubcloud/load_command.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "hubcloud/commands.h"
#include "hubcloud/load_command_timeline.h"
#include "platform/cloud/run_verifier.h"
#include "platform/cloud/store_rules.h"
#include "server/load_driver.h"
#include "server/simulated_device.h"

namespace hubcloud {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "load-test-1";
constexpr auto kTimeout = std::chrono::seconds(10);

// The order is shared with kKindNames and the rows of the report. LoadTimeline has its own enum,
// where a write is 0 and not 2, so the two must be translated and not mixed.
enum Kind { kSignUp, kSignIn, kWrite, kRead, kRun, kKinds };
constexpr const char* kKindNames[kKinds] = {"sign-up", "sign-in", "score write", "top-ten read", "run sent"};

// The verdicts of the runs sent.
struct Verdicts {
  std::atomic<std::size_t> verified{0};
  std::atomic<std::size_t> refused{0};
  std::atomic<std::size_t> pending{0};

  // The counters are atomic because all the starting threads add to one Verdicts. A state other
  // than these three is counted nowhere, so the sum can be below the number of runs sent.
  void add(const std::string& state) {
    if (state == "verified") ++verified;
    if (state == "refused") ++refused;
    if (state == "pending") ++pending;
  }
};

// Answers of one kind, for one device or for all after merging. Only successes leave a latency, so
// the size of `seconds` is the number of requests that worked.
struct Tally {
  std::vector<double> seconds;
  std::size_t errors = 0;
  std::string firstError;

  void add(const server::SimulatedDevice::Outcome& outcome) {
    if (outcome.ok) {
      seconds.push_back(outcome.seconds);
    } else if (errors++ == 0) {
      firstError = outcome.error;
    }
  }
  void merge(Tally&& other) {
    seconds.insert(seconds.end(), other.seconds.begin(), other.seconds.end());
    // Must come before the counts are added, as it needs the old `errors`. Devices are merged by
    // index, so the text kept is the lowest-numbered failing device's, not the earliest in time.
    if (errors == 0 && other.errors > 0) firstError = std::move(other.firstError);
    errors += other.errors;
  }
};

// Takes the value at the rounded-down rank, without interpolation: of 10 values, p50 is index 4
// (from 4.5) and p99 index 8 (from 8.91). It reorders `values`, so a caller must not rely on their
// order afterwards. No values give 0.
double percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

}  // namespace

void addLoadCommand(CLI::App& hubcloud, Chosen& chosen) {
  // Shared ownership, since the callback runs after this function has returned and the options
  // below write straight into these objects. Options left out keep the defaults of LoadOptions.
  const auto options = std::make_shared<LoadOptions>();
  const auto named = std::make_shared<std::vector<std::string>>();
  auto* command = addCommand(hubcloud, chosen, "load",
                             "Run simulated devices against a server: rates, latencies, and whether every "
                             "acknowledged write is kept.",
                             [options, named](std::ostream& out, std::ostream& err) -> int {
                               if (auto problem = readRuns(*named, options->runs)) {
                                 err << "hubcloud: " << *problem << '\n';
                                 return kUsage;
                               }
                               return load(*options, out, err);
                             });
  command->fallthrough(false);  // it uses no store
  command->add_option("--url", options->url, "the server (a plain http:// one on loopback only)")
      ->type_name("URL")
      ->required();
  command->add_option("--clients", options->clients, "devices that write and read (8)")
      ->type_name("C")
      ->transform(wholeNumber(1, 1024));
  command->add_option("--seconds", options->seconds, "how long they do (10)")
      ->type_name("S")
      ->transform(wholeNumber(1, 600));
  command
      ->add_option("--sign-in-clients", options->signInClients, "more devices that sign in over and over (0)")
      ->type_name("K")
      ->transform(wholeNumber(0, 1024));
  command
      ->add_option("--threads", options->threads,
                   "threads driving the writing devices, at most one a device (8)")
      ->type_name("N")
      ->transform(wholeNumber(1, 1024));
  command->add_option("--game", options->game, "the game whose ranking they use (lanedash)")
      ->type_name("GAME")
      ->check(competitionGame());
  command->add_option("--run", *named, "a stored run of GAME that every writing device sends to be verified")
      ->type_name("GAME=FILE");
  refuseEmptyValues(*command);
}

std::optional<std::string> readRuns(const std::vector<std::string>& named, std::vector<RecordedRun>& runs) {
  for (const auto& entry : named) {
    // The first '=' splits, so a path may hold more of them: lanedash=a=b gives the game lanedash
    // and the file a=b.
    const auto equals = entry.find('=');
    if (equals == std::string::npos) return fmt::format("--run {}: a run is named GAME=FILE", entry);
    auto game = entry.substr(0, equals);
    if (!platform::isScoreCollection(game)) return fmt::format("--run {}: {} is not a game", entry, game);
    const std::filesystem::path file = entry.substr(equals + 1);
    std::ifstream in(file, std::ios::binary);
    if (!in) return fmt::format("--run {}: cannot read {}", entry, file.string());
    std::string replay{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fmt::format("--run {}: cannot read {}", entry, file.string());
    if (replay.empty()) return fmt::format("--run {}: {} is empty", entry, file.string());
    if (replay.size() > platform::kMaxReplayBytes)
      return fmt::format("--run {}: {} is larger than a run may be ({} bytes)", entry, file.string(),
                         platform::kMaxReplayBytes);
    // An entry is added only once it has passed the checks above; when a later one fails, those
    // before it stay in `runs`.
    runs.push_back({std::move(game), std::move(replay)});
  }
  return std::nullopt;
}

int load(const LoadOptions& options, std::ostream& out, std::ostream& err) {
  std::string why;
  const auto url = platform::parseCloudUrl(options.url, why);
  if (!url) {
    err << "hubcloud: " << why << '\n';
    return kUsage;
  }
  // libsodium answers 1 when it is already initialised, so only a negative result is a failure. It
  // must come before the random draw below.
  if (sodium_init() < 0) {
    err << "hubcloud: the random number library failed to start\n";
    return kStoreFailed;
  }
  // Nicknames of this run: "L", six random hex digits and the device's number (at most 12 letters).
  const auto run = fmt::format("L{:06x}", randombytes_uniform(1u << 24));

  const unsigned players = options.clients;
  const unsigned total = players + options.signInClients;
  std::vector<std::unique_ptr<server::SimulatedDevice>> devices;
  for (unsigned i = 0; i < total; ++i)
    devices.push_back(std::make_unique<server::SimulatedDevice>(*url, kTimeout));
  std::vector<std::array<Tally, kKinds>> tallies(total);
  Verdicts verdicts;
  // Every device signs up and in, and each writing one sends its runs, before the clock starts.
  {
    // One thread a device, each touching only its own device and tallies, so neither needs a lock.
    // The jthreads join when this block closes, so sign-ins have finished before the tokens are
    // read below.
    std::vector<std::jthread> starting;
    for (unsigned i = 0; i < total; ++i) {
      starting.emplace_back([&, i] {
        auto& device = *devices[i];
        auto& tally = tallies[i];
        tally[kSignUp].add(device.signUp(fmt::format("{}{}", run, i), kPassword));
        tally[kSignIn].add(device.signIn(kPassword));
        if (i >= players) return;
        for (const auto& run : options.runs) {
          const auto sent = device.sendRun(run.game, run.replay);
          tally[kRun].add(sent.outcome);
          verdicts.add(sent.state);
        }
      });
    }
  }

  // Built in device order: an answer's `device` is a position in this list and also indexes
  // `tallies` and `acknowledged`.
  std::vector<server::LoadDevice> writers;
  for (unsigned i = 0; i < players; ++i)
    writers.push_back({devices[i]->nickname(), devices[i]->email(), devices[i]->token()});
  // -1 marks a device with no acknowledged write, which the final check skips.
  std::vector<std::int32_t> acknowledged(players, -1);
  // Taken after the sign-ups, so their time stays out of `elapsed`; the deadline, the timeline's
  // slots and the progress lines all count from it.
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::seconds(options.seconds);
  LoadTimeline timeline(started, options.seconds);
  server::LoadDriverOptions driverOptions;
  driverOptions.url = *url;
  driverOptions.game = options.game;
  driverOptions.threads = options.threads;
  driverOptions.timeout = kTimeout;
  driverOptions.deadline = deadline;
  // Runs on its own thread so that this one can print progress. It uses locals by reference, which
  // must live until the join below.
  std::jthread driver([&] {
    server::driveDevices(driverOptions, writers, [&](const server::LoadAnswer& answer) {
      const bool write = answer.kind == server::LoadAnswer::kWrite;
      tallies[answer.device][write ? kWrite : kRead].add(answer.outcome);
      // A failed request is tallied as an error above but reaches neither the acknowledged scores
      // nor the timeline.
      if (!answer.outcome.ok) return;
      if (write) acknowledged[answer.device] = answer.score;
      timeline.add(write ? LoadTimeline::kWrite : LoadTimeline::kRead, answer.end, answer.outcome.seconds);
    });
  });
  std::vector<std::jthread> signingIn;
  for (unsigned i = players; i < total; ++i) {
    signingIn.emplace_back([&, i] {
      while (Clock::now() < deadline) tallies[i][kSignIn].add(devices[i]->signIn(kPassword));
    });
  }
  // A progress line for each second gone, so a run of minutes shows how it goes while it runs.
  for (unsigned second = 0; second + 1 < options.seconds; ++second) {
    // Sleeps until a fixed point from the start, so time spent printing does not add up. A run of
    // 10 seconds prints 9 lines; the last second is left to the report, as late answers still
    // count in it.
    std::this_thread::sleep_until(started + std::chrono::seconds(second + 1));
    const auto done = timeline.second(second);
    err << fmt::format("hubcloud: load {} of {} s: {} writes, {} reads, p99 {:.3f} ms\n", second + 1,
                       options.seconds, done.requests[LoadTimeline::kWrite],
                       done.requests[LoadTimeline::kRead], done.p99 * 1000)
        << std::flush;
  }
  // Both joins must come before the tallies and `acknowledged` are read, since the threads write
  // them unlocked.
  driver.join();
  signingIn.clear();  // joins them
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

  std::array<Tally, kKinds> all;
  for (auto& device : tallies) {
    for (int kind = 0; kind < kKinds; ++kind) all[kind].merge(std::move(device[kind]));
  }
  out << fmt::format("{} devices writing and reading, {} signing in, {:.1f} s against {}\n", players,
                     options.signInClients, elapsed, options.url);
  out << fmt::format("{:<14}{:>10}{:>12}{:>10}{:>10}{:>8}\n", "kind", "requests", "per second", "p50 ms",
                     "p99 ms", "errors");
  for (int kind = 0; kind < kKinds; ++kind) {
    auto& tally = all[kind];
    if (kind == kRun && options.runs.empty()) continue;
    // Sign-ups, sent runs and each device's first sign-in happen before the clock starts, so a
    // rate is shown only for kinds with timed work.
    const bool timed = kind == kWrite || kind == kRead || (kind == kSignIn && options.signInClients > 0);
    out << fmt::format(
        "{:<14}{:>10}{:>12}{:>10.3f}{:>10.3f}{:>8}\n", kKindNames[kind], tally.seconds.size(),
        timed ? fmt::format("{:.0f}", static_cast<double>(tally.seconds.size()) / elapsed) : "-",
        percentile(tally.seconds, 0.5) * 1000, percentile(tally.seconds, 0.99) * 1000, tally.errors);
    if (tally.errors > 0) out << "  first error: " << tally.firstError << '\n';
  }

  out << fmt::format("{:<14}{:>10}{:>10}{:>10}\n", "second", "writes", "reads", "p99 ms");
  for (unsigned second = 0; second < timeline.seconds(); ++second) {
    const auto done = timeline.second(second);
    out << fmt::format("{:<14}{:>10}{:>10}{:>10.3f}\n", second + 1, done.requests[LoadTimeline::kWrite],
                       done.requests[LoadTimeline::kRead], done.p99 * 1000);
  }

  if (!options.runs.empty()) {
    out << fmt::format("runs sent: {} verified, {} refused, {} pending\n", verdicts.verified.load(),
                       verdicts.refused.load(), verdicts.pending.load());
  }

  // Every write the server acknowledged must be kept as the player's claim (a later
  // unacknowledged one may be too).
  std::size_t missing = 0;
  for (unsigned i = 0; i < players; ++i) {
    if (acknowledged[i] < 0) continue;
    std::string problem;
    const auto stored = devices[i]->claimedBest(options.game, problem);
    // A claim that cannot be read counts as missing too. With 40 acknowledged, a kept 40 or 41
    // passes and 39 does not. Only the first case is described on `err`; the rest are just
    // counted.
    if (!stored || *stored < acknowledged[i]) {
      ++missing;
      if (missing == 1)
        err << "hubcloud: " << devices[i]->nickname() << " acknowledged " << acknowledged[i]
            << ", the server keeps as its claim " << (stored ? std::to_string(*stored) : problem) << '\n';
    }
  }
  out << "acknowledged writes missing: " << missing << '\n';
  // Failed requests alone do not change the exit code; a missing acknowledged write does.
  return missing == 0 ? kOk : kStoreFailed;
}

}  // namespace hubcloud
