#include "platform/loop/application.h"

#include <emscripten.h>

// The loop in the browser. A page may not block: the browser calls one frame of the loop at
// each display refresh (requestAnimationFrame) and the loop returns to it in between, so
// sleeping returns at once and the frames set the pace. Under node (the unit tests) there is
// no page to return to, and the loop runs as on the desktop.

namespace tessarin::platform {

namespace {

// clang-format off
EM_JS(int, in_a_page, (), {
    return typeof window !== "undefined" && typeof document !== "undefined";
});

// The page learns that the program has ended (and may offer to start it again).
EM_JS(void, tell_the_page_the_program_ended, (int exit_status), {
    if (Module["onProgramEnd"]) {
        Module["onProgramEnd"](exit_status);
    }
});
// clang-format on

} // namespace

void SteadyClock::sleep_until(time_point) {}

void Application::run_frame(void* application) {
    static_cast<Application*>(application)->frame();
}

void Application::frame() {
    SDL_Event event;
    while (!terminated_ && events_.poll(event)) {
        dispatch(event);
    }
    if (terminated_) {
        emscripten_cancel_main_loop();
        tell_the_page_the_program_ended(exit_status_);
        return;
    }
    if (!ticking()) {
        was_ticking_ = false;
        return;
    }
    const Clock::time_point now = clock_.now();
    if (!was_ticking_) {
        // Time spent inactive does not count: the first tick after it sees a lag of 1.
        was_ticking_ = true;
        last_tick_ = now - interval_;
    }
    if (now >= last_tick_ + interval_) {
        run_tick();
    }
}

int Application::run() {
    if (in_a_page() == 0) {
        return run_until_terminated();
    }
    last_tick_ = clock_.now();
    was_ticking_ = false;
    // Never returns: from here on the browser calls the frames, and the caller's objects stay
    // where they are on the stack.
    emscripten_set_main_loop_arg(&Application::run_frame, this, 0, 1);
    return exit_status_;
}

} // namespace tessarin::platform
