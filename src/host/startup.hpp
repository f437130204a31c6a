#pragma once
// The desktop host's road from launch to a usable window.
#include "host/options.hpp"

namespace brisko {

// Runs the host until its window is closed (or, without a window, until the
// process is interrupted). Returns the process exit code. Main thread.
int runHost(const HostOptions& options);

}  // namespace brisko
