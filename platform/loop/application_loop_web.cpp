#include "platform/loop/application.h"
#include "platform/loop/modal.h"

#include <algorithm>
#include <chrono>
#include <emscripten.h>
#include <memory>

// The loop in the browser. A page may not block: the browser calls one frame of the loop when
// the next tick is due (a timer, at least every 16 ms for the events) and the loop returns to it
// in between, so sleeping returns at once and the frames set the pace. Under node (the unit tests)
// there is no page to return to, and the loop runs as on the desktop.
//
// A modal box is one of the loop's states (modal.h): while it shows, the frames hand it the
// events and run no tick, as the box's own loop does on the desktop.

namespace tessarin::platform {

namespace {

// clang-format off
EM_JS(int, in_a_page, (), {
    return typeof window !== "undefined" && typeof document !== "undefined";
});

// Calls tessarin_page_shown when the hidden page shows again.
EM_JS(void, call_back_when_shown, (), {
    if (!Module["tessarinShownWatch"]) {
        Module["tessarinShownWatch"] = true;
        document.addEventListener("visibilitychange", () => {
            if (!document.hidden) {
                Module["_tessarin_page_shown"]();
            }
        });
    }
});

EM_JS(int, page_is_hidden, (), {
    return document.hidden ? 1 : 0;
});

// The page learns that the program has ended (and may offer to start it again).
EM_JS(void, tell_the_page_the_program_ended, (int exit_status), {
    if (Module["onProgramEnd"]) {
        Module["onProgramEnd"](exit_status);
    }
});
// clang-format on

// The browser's timer fires a little early or late: a tick due within this much runs now.
constexpr std::chrono::milliseconds kSlack{2};
// The longest the loop leaves the events waiting: they are handled at least once a display
// refresh at 60 Hz, as if the loop ran at each refresh.
constexpr std::chrono::milliseconds kLongestWait{16};

// The next frame of the loop in `wait` (at most kLongestWait). A timer rather than the display's
// refresh (requestAnimationFrame): the ticks keep their own 60 Hz grid either way, and a page
// that asks for every refresh keeps the browser drawing at each one, which costs about 10 % of
// a core with nothing to show.
void wake_in(std::chrono::milliseconds wait) {
    const auto ms =
        std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, kLongestWait.count());
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(ms));
}

bool paused_while_hidden = false;
// Whether the browser calls the frames of an application's loop, and the modal state they
// carry, if any.
bool loop_running = false;
std::unique_ptr<Modal> modal;

} // namespace

ModalWay modal_way() {
    if (in_a_page() == 0) {
        return ModalWay::block;
    }
    return loop_running ? ModalWay::loop : ModalWay::none;
}

void open_modal(std::unique_ptr<Modal> opened) {
    modal = std::move(opened);
}

// The page shows again: the loop goes on (the first frame counts the time hidden as inactive).
extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_shown() {
    if (paused_while_hidden) {
        paused_while_hidden = false;
        emscripten_resume_main_loop();
    }
}

void SteadyClock::sleep_until(time_point) {}

void Application::run_frame(void* application) {
    static_cast<Application*>(application)->frame();
}

void Application::frame() {
    // The browser counts the next frame's timer from the start of this one.
    const Clock::time_point started = clock_.now();
    SDL_Event event;
    // A box opened by a handler takes the events from the next one on.
    while (!terminated_ && !modal && events_.poll(event)) {
        dispatch(event);
    }
    while (modal && events_.poll(event)) {
        if (!modal->handle(event)) {
            const std::unique_ptr<Modal> over = std::move(modal);
            over->end();
        }
    }
    if (modal) {
        // The program stands still until the box is dismissed.
        was_ticking_ = false;
        wake_in(kLongestWait);
        return;
    }
    if (terminated_) {
        loop_running = false;
        emscripten_cancel_main_loop();
        tell_the_page_the_program_ended(exit_status_);
        return;
    }
    if (page_is_hidden() != 0) {
        // Nothing to do until the page shows again: no frames at all meanwhile, and the time
        // spent hidden does not count (the first tick after it sees a lag of 1).
        was_ticking_ = false;
        paused_while_hidden = true;
        call_back_when_shown();
        emscripten_pause_main_loop();
        return;
    }
    if (!ticking()) {
        was_ticking_ = false;
        wake_in(kLongestWait);
        return;
    }
    // A tick that presents asks for its frame's slot (set_next_tick): the ticks keep the
    // presenter's pace whatever the display's refresh rate.
    const Clock::time_point now = clock_.now();
    Clock::time_point due = tick_due(now);
    if (now + kSlack >= due) {
        next_tick_.reset();
        run_tick();
        due = tick_due(now);
    }
    // Rounded up: a frame that comes before its tick is due only costs another wake-up.
    wake_in(std::chrono::ceil<std::chrono::milliseconds>(due - started));
}

int Application::run() {
    if (in_a_page() == 0) {
        return run_until_terminated();
    }
    last_tick_ = clock_.now();
    was_ticking_ = false;
    loop_running = true;
    // Never returns: from here on the browser calls the frames. The stack is left by unwinding,
    // which takes its pointer back to where a caller's frame began, and the frames the browser
    // calls reuse it: the application and everything its frames reach must not lie on the stack
    // (the program keeps them on the heap).
    emscripten_set_main_loop_arg(&Application::run_frame, this, 0, 1);
    return exit_status_;
}

} // namespace tessarin::platform
