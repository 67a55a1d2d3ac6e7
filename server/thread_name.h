#pragma once

#include <pthread.h>

namespace server {

// Names the calling thread as `top -H`, `perf` and debuggers show it (15 characters at most). Not
// for the main thread, whose name is the process's.
inline void nameThisThread(const char* name) {
  pthread_setname_np(pthread_self(), name);
}

}  // namespace server
