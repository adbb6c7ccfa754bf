#pragma once

// The application's one-threaded message loop: event dispatch to windows, the idle tick,
// the pause while the application is inactive, termination and where errors go.

#include "platform/loop/clock.h"
#include "platform/loop/event_source.h"

#include <SDL.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tessarin::platform {

// What the tick handler learns about the time since its last run.
struct TickInfo {
    std::int64_t lag = 1; // whole tick intervals elapsed, at least 1
    // Milliseconds elapsed: at least one interval, unless the tick was asked for sooner
    // (Application::set_next_tick).
    std::chrono::milliseconds elapsed{1};
};

// When the application counts as active, which is when ticks run.
enum class Activity {
    automatic,             // keyboard focus, except under video drivers without focus
    follow_keyboard_focus, // while one of the process's windows has keyboard focus
    always_active,         // always (headless runs)
};

class Application {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;
    using TickHandler = std::function<void(const TickInfo&)>;
    using ErrorHandler = std::function<void(const std::string& message)>;

    // Uses SDL's event queue and the steady clock.
    explicit Application(std::string title);
    Application(std::string title, EventSource& events, Clock& clock);

    const std::string& title() const { return title_; }
    void set_title(std::string title) { title_ = std::move(title); }

    // Events of the window with this id go to the handler (window events, keys, text input,
    // mouse). An empty handler removes the window's registration.
    void set_window_handler(Uint32 window_id, EventHandler handler);
    void remove_window_handler(Uint32 window_id);
    // Gets every event that belongs to no registered window: SDL_QUIT, device events,
    // render resets, ... SDL_QUIT terminates the loop after this handler has seen it.
    void set_application_handler(EventHandler handler);

    // The idle tick: runs whenever the queue is empty, the application is active and at
    // least `interval` has passed since the last tick. Between ticks the loop waits for
    // events until the next tick is due, so a handler that returns at once costs one wake-up
    // per interval; one that blocks (pacing a present) sets the rate itself. A handler that
    // only counts time may ask for a longer interval and catch up from TickInfo::elapsed.
    void set_tick(TickHandler handler,
                  std::chrono::milliseconds interval = std::chrono::milliseconds(1));
    void set_tick_interval(std::chrono::milliseconds interval);
    std::chrono::milliseconds tick_interval() const { return interval_; }
    // The next tick runs at `when` instead of one interval after the last, sooner or later;
    // the loop sleeps until then and handles the events that came meanwhile right before the
    // tick. For one tick; the last call wins. A tick that presents asks for its next present's
    // slot: it then reads the input right before the frame is due rather than a whole period
    // early, and sleeps before it starts, not in the present. A form with something new to
    // show asks for a tick at once.
    void set_next_tick(Clock::time_point when) { next_tick_ = when; }

    void set_activity(Activity activity) { activity_ = activity; }
    bool active() const;

    // Receives the text of every exception that escapes a handler or the tick; the loop then
    // goes on. Default: the line "<title>: <message>" on standard error; a program with windows
    // hands its errors to the error box (show_error_box in platform/controls).
    void set_error_handler(ErrorHandler handler);

    // Ends run() with this exit status once the current handler has returned.
    void terminate(int exit_status = 0);
    bool terminated() const { return terminated_; }

    // Runs the loop until terminate(); returns the exit status.
    int run();

private:
    // The loop until terminate(), waiting for events between ticks (the desktop's run()).
    int run_until_terminated();
    // One frame of the browser's loop: the pending events, then the tick when it is due.
    void frame();
    static void run_frame(void* application);
    void dispatch(const SDL_Event& event);
    void track_focus(const SDL_Event& event);
    void run_tick();
    // When the next tick is due, seen at `now` while ticking (the first after a pause is due
    // at once).
    Clock::time_point tick_due(Clock::time_point now);
    void wait_for_event(std::chrono::milliseconds timeout);
    template <typename Action>
    void guarded(Action&& action);
    bool ticking() const;

    std::string title_;
    EventSource& events_;
    Clock& clock_;
    std::map<Uint32, EventHandler> window_handlers_;
    EventHandler application_handler_;
    TickHandler tick_;
    std::chrono::milliseconds interval_{1};
    ErrorHandler error_handler_;
    Activity activity_ = Activity::automatic;
    Uint32 focused_window_ = 0;
    bool was_ticking_ = false;
    Clock::time_point last_tick_{};
    std::optional<Clock::time_point> next_tick_;
    bool terminated_ = false;
    int exit_status_ = 0;
};

} // namespace tessarin::platform
