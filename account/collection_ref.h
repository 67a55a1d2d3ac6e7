#pragma once

#include <string>

namespace account {

// A handle to one named collection of the cloud document store. Empty until the store
// start-up has opened it; an operation that meets an empty handle sends nothing.
struct CollectionRef {
  std::string name;

  explicit operator bool() const { return !name.empty(); }
  bool operator==(const CollectionRef&) const = default;
};

}  // namespace account
