#pragma once

#include <cstdio>
#include <string>

namespace server::testing {

// What `hubcloud --store STORE WORDS` prints (both streams), run as the operator would.
inline std::string runHubcloud(const std::string& store, const std::string& words) {
  const auto command = std::string(HUBCLOUD_PATH) + " --store '" + store + "' " + words + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, read);
    pclose(pipe);
  }
  return output;
}

}  // namespace server::testing
