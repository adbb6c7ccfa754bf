#include "platform/loop/application.h"

#include <thread>

// The loop of a program that owns its thread (Linux, Windows): it waits in SDL for events
// between ticks, and sleeping blocks the thread.

namespace tessarin::platform {

void SteadyClock::sleep_until(time_point deadline) {
    std::this_thread::sleep_until(deadline);
}

int Application::run() {
    return run_until_terminated();
}

} // namespace tessarin::platform
