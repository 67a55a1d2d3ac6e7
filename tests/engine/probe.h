#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/harness.h"
#include "engine/runtime.h"

namespace engine::testing {

// Records every lifecycle call it gets, with the frame it came in.
class Probe : public Component {
 public:
  explicit Probe(std::vector<std::string>* journal, std::string label = "probe")
      : journal_(journal), label_(std::move(label)) {}

  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

  void note(const std::string& what) { journal_->push_back(label_ + "." + what); }

 private:
  std::vector<std::string>* journal_;
  std::string label_;
};

// A runtime with one empty scene, started, quiet log.
inline RuntimeOptions quietOptions() {
  RuntimeOptions options;
  options.echoLog = false;
  return options;
}

// A started runtime with one empty scene and a harness on it.
class StartedRuntimeTest : public ::testing::Test {
 protected:
  StartedRuntimeTest() : runtime(quietOptions()), harness(runtime) {
    runtime.scenes().add("Empty", [](Runtime&) {});
    runtime.start();
  }
  Runtime runtime;
  Harness harness;
};

}  // namespace engine::testing
