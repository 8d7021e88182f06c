#pragma once

namespace p2f::app {

// Makes a write into a pipe without a reader end the process by SIGPIPE with
// the default action, whatever disposition and mask the process inherited.
void restoreBrokenPipeSignal();

}  // namespace p2f::app
