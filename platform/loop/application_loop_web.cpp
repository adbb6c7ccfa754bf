#include "platform/loop/application.h"

#include <chrono>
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

// A hidden tab gets no frames; time spent hidden does not count, as time spent inactive on the
// desktop does not. True once after the page has been hidden (since the last call).
EM_JS(int, page_was_hidden, (), {
    if (!Module["tessarinHiddenWatch"]) {
        Module["tessarinHiddenWatch"] = true;
        Module["tessarinWasHidden"] = false;
        document.addEventListener("visibilitychange", () => {
            if (document.hidden) {
                Module["tessarinWasHidden"] = true;
            }
        });
    }
    const hidden = Module["tessarinWasHidden"] || document.hidden;
    Module["tessarinWasHidden"] = false;
    return hidden ? 1 : 0;
});

// The page learns that the program has ended (and may offer to start it again).
EM_JS(void, tell_the_page_the_program_ended, (int exit_status), {
    if (Module["onProgramEnd"]) {
        Module["onProgramEnd"](exit_status);
    }
});
// clang-format on

// A display's refresh comes a little early or late against the ticks' own grid: a tick due
// within this much counts as due at this refresh, so a 60 Hz display ticks at every refresh and
// a faster one at every refresh that comes up to the grid's next slot.
constexpr std::chrono::milliseconds kRefreshSlack{4};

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
    if (page_was_hidden() != 0 || !ticking()) {
        was_ticking_ = false;
        return;
    }
    const Clock::time_point now = clock_.now();
    if (!was_ticking_) {
        // Time spent inactive does not count: the first tick after it sees a lag of 1.
        was_ticking_ = true;
        last_tick_ = now - interval_;
        next_tick_.reset();
    }
    // A tick that presents asks for its frame's slot (set_next_tick): the ticks keep the
    // presenter's pace whatever the display's refresh rate.
    const Clock::time_point due = next_tick_.value_or(last_tick_ + interval_);
    if (now + kRefreshSlack >= due) {
        next_tick_.reset();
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
