#include "platform/loop/application.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace tessarin::platform {

namespace {

using std::chrono::milliseconds;

SdlEventSource& sdl_events() {
    static SdlEventSource source;
    return source;
}

bool driver_has_focus() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

milliseconds ceil_ms(Clock::duration d) {
    return std::chrono::ceil<milliseconds>(d);
}

} // namespace

// --- clock and SDL event source ----------------------------------------------------------

Clock::time_point SteadyClock::now() {
    return std::chrono::time_point_cast<duration>(std::chrono::steady_clock::now());
}

Clock& steady_clock() {
    static SteadyClock clock;
    return clock;
}

bool SdlEventSource::poll(SDL_Event& event) {
    return SDL_PollEvent(&event) == 1;
}

bool SdlEventSource::wait(SDL_Event& event) {
    return SDL_WaitEvent(&event) == 1;
}

bool SdlEventSource::wait_for(SDL_Event& event, milliseconds timeout) {
    return SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) == 1;
}

Uint32 window_id_of(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return event.drop.windowID;
    default:
        if (event.type >= SDL_USEREVENT && event.type < SDL_LASTEVENT) {
            return event.user.windowID;
        }
        return 0;
    }
}

// --- application -------------------------------------------------------------------------

Application::Application(std::string title)
    : Application(std::move(title), sdl_events(), steady_clock()) {}

Application::Application(std::string title, EventSource& events, Clock& clock)
    : title_(std::move(title)), events_(events), clock_(clock) {
    error_handler_ = [this](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
        std::fflush(stderr);
    };
}

void Application::set_window_handler(Uint32 window_id, EventHandler handler) {
    if (handler) {
        window_handlers_[window_id] = std::move(handler);
    } else {
        window_handlers_.erase(window_id);
    }
}

void Application::remove_window_handler(Uint32 window_id) {
    window_handlers_.erase(window_id);
}

void Application::set_application_handler(EventHandler handler) {
    application_handler_ = std::move(handler);
}

void Application::set_tick(TickHandler handler, milliseconds interval) {
    tick_ = std::move(handler);
    set_tick_interval(interval);
}

void Application::set_tick_interval(milliseconds interval) {
    interval_ = interval < milliseconds(1) ? milliseconds(1) : interval;
}

void Application::set_error_handler(ErrorHandler handler) {
    error_handler_ = std::move(handler);
}

bool Application::active() const {
    switch (activity_) {
    case Activity::always_active:
        return true;
    case Activity::automatic:
        if (!driver_has_focus()) {
            return true;
        }
        break;
    case Activity::follow_keyboard_focus:
        break;
    }
    return focused_window_ != 0;
}

void Application::terminate(int exit_status) {
    terminated_ = true;
    exit_status_ = exit_status;
}

bool Application::ticking() const {
    return tick_ && active();
}

template <typename Action>
void Application::guarded(Action&& action) {
    try {
        action();
        return;
    } catch (const std::exception& error) {
        const std::string message = error.what();
        try {
            error_handler_(message);
        } catch (...) {
            std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
        }
    } catch (...) {
        try {
            error_handler_("Unknown error");
        } catch (...) {
            std::fprintf(stderr, "%s: unknown error\n", title_.c_str());
        }
    }
}

void Application::track_focus(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) {
        return;
    }
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_window_ = event.window.windowID;
    } else if ((event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN) &&
               focused_window_ == event.window.windowID) {
        focused_window_ = 0;
    }
}

void Application::dispatch(const SDL_Event& event) {
    track_focus(event);
    const Uint32 id = window_id_of(event);
    if (const auto found = window_handlers_.find(id); id != 0 && found != window_handlers_.end()) {
        // A copy: the handler may replace or remove its own registration.
        const EventHandler handler = found->second;
        guarded([&] { handler(event); });
    } else if (application_handler_) {
        const EventHandler handler = application_handler_;
        guarded([&] { handler(event); });
    }
    if (event.type == SDL_QUIT) {
        terminate(0);
    }
}

void Application::run_tick() {
    const Clock::time_point now = clock_.now();
    const auto elapsed = std::chrono::floor<milliseconds>(now - last_tick_);
    TickInfo info;
    info.lag = std::max<std::int64_t>(1, elapsed / interval_);
    info.elapsed = elapsed;
    last_tick_ = now;
    const TickHandler handler = tick_;
    guarded([&] { handler(info); });
}

Clock::time_point Application::tick_due(Clock::time_point now) {
    if (!was_ticking_) {
        // Time spent inactive does not count: the first tick after it sees a lag of 1.
        was_ticking_ = true;
        last_tick_ = now - interval_;
    }
    return next_tick_.value_or(last_tick_ + interval_);
}

void Application::wait_for_event(milliseconds timeout) {
    SDL_Event event;
    if (events_.wait_for(event, timeout)) {
        dispatch(event);
    }
}

int Application::run_until_terminated() {
    last_tick_ = clock_.now();
    was_ticking_ = false;
    SDL_Event event;
    while (!terminated_) {
        if (events_.poll(event)) {
            dispatch(event);
            continue;
        }
        if (!ticking()) {
            // Inactive or no tick: sleep until something happens.
            was_ticking_ = false;
            if (events_.wait(event)) {
                dispatch(event);
            }
            continue;
        }
        const Clock::time_point now = clock_.now();
        const Clock::time_point due = tick_due(now);
        if (now >= due) {
            next_tick_.reset();
            run_tick();
        } else if (next_tick_) {
            // A frame's slot: sleep as a present that waits would, then handle what came
            // meanwhile (the poll above reads the keys afresh) and tick. Not SDL's event wait:
            // an event that arrives during it makes SDL send a wake-up message to a window
            // over a second X connection, and when the event ends the program (the close
            // mark) the window can be gone before the X server gets to that message; Xlib
            // then ends the program with status 1 at SDL_Quit.
            clock_.sleep_until(due);
        } else {
            wait_for_event(ceil_ms(due - now));
        }
    }
    return exit_status_;
}

} // namespace tessarin::platform
