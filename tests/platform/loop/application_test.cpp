#include "platform/loop/application.h"
#include "tests/platform/support/fake_clock.h"
#include "tests/platform/support/scripted_events.h"
#include "tests/platform/support/sdl_events.h"

#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace tessarin::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

using sdl_events::window_event;
using testing::ScriptedEvents;

SDL_Event key_event(Uint32 window, SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event plain_event(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

class ApplicationLoop : public ::testing::Test {
protected:
    ApplicationLoop() {
        app.set_activity(Activity::follow_keyboard_focus);
        app.set_error_handler([this](const std::string& message) { errors.push_back(message); });
        events.on_exhausted([this] { app.terminate(); });
    }

    // Ticks recorded as (time since start, info); ends the loop at `stop`.
    void record_ticks_until(Clock::duration stop) {
        app.set_tick([this, stop](const TickInfo& info) {
            ticks.push_back({clock.now() - start, info});
            if (clock.now() - start >= stop) {
                app.terminate();
            }
        });
    }

    struct Tick {
        Clock::duration at;
        TickInfo info;
    };

    FakeClock clock;
    Clock::time_point start = clock.now();
    ScriptedEvents events{clock};
    Application app{"Tessarin", events, clock};
    std::vector<std::string> errors;
    std::vector<Tick> ticks;
};

TEST_F(ApplicationLoop, ActiveTicksEveryMillisecondAndWaitsBetweenWithoutSpinning) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    record_ticks_until(10ms);
    EXPECT_EQ(app.run(), 0);

    ASSERT_EQ(ticks.size(), 11U); // at 0, 1, ..., 10 ms
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].at, std::chrono::milliseconds(i));
        EXPECT_EQ(ticks[i].info.lag, 1);
        EXPECT_EQ(ticks[i].info.elapsed, 1ms);
    }
    // Each idle gap is one timed wait, never a run of polls.
    EXPECT_EQ(events.timed_waits, 10);
    EXPECT_LE(events.longest_timeout, 1ms);
}

TEST_F(ApplicationLoop, InactiveApplicationBlocksWithoutTicksAndResumesOnFocus) {
    events.at(100ms, window_event(2, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(105ms, window_event(2, SDL_WINDOWEVENT_FOCUS_LOST));
    events.at(500ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    record_ticks_until(502ms);
    app.run();

    std::vector<Clock::duration> times;
    for (const Tick& tick : ticks) {
        times.push_back(tick.at);
        // Time spent inactive is not handed to the tick as lag.
        EXPECT_EQ(tick.info.lag, 1);
    }
    EXPECT_EQ(times, (std::vector<Clock::duration>{100ms, 101ms, 102ms, 103ms, 104ms, 500ms, 501ms,
                                                   502ms}));
    EXPECT_EQ(events.blocking_waits, 2); // before the first focus and after losing it
}

TEST_F(ApplicationLoop, HidingTheFocusedWindowMakesTheApplicationInactive) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(3ms, window_event(1, SDL_WINDOWEVENT_HIDDEN));
    record_ticks_until(1000ms);
    app.run();
    ASSERT_FALSE(ticks.empty());
    EXPECT_LT(ticks.back().at, 3ms);
}

TEST_F(ApplicationLoop, ALongerIntervalWaitsLongerAndReportsElapsedTime) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    int count = 0;
    app.set_tick(
        [&](const TickInfo& info) {
            ++count;
            if (count == 2) {
                clock.advance(40ms); // a slow tick
            }
            if (count == 3) {
                // The slow tick began 40 ms ago: two and a half intervals.
                EXPECT_EQ(info.elapsed, 40ms);
                EXPECT_EQ(info.lag, 2);
            }
            if (count == 5) {
                app.terminate();
            }
        },
        16ms);
    app.run();
    EXPECT_EQ(count, 5);
    EXPECT_EQ(events.longest_timeout, 16ms);
}

TEST_F(ApplicationLoop, ATickThatPacesItselfRunsBackToBackWithoutWaiting) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    int count = 0;
    app.set_tick([&](const TickInfo&) {
        clock.sleep_until(clock.now() + 16ms); // a present that waits for the refresh
        if (++count == 20) {
            app.terminate();
        }
    });
    app.run();
    EXPECT_EQ(events.timed_waits, 0);
    EXPECT_EQ(events.blocking_waits, 0);
}

// A tick that presents asks for its next frame's slot: the loop sleeps until then, handles
// what came meanwhile and ticks right at the slot, not one interval after the last tick.
TEST_F(ApplicationLoop, ATickAskedForAtAFrameSlotRunsThereAfterTheEventsThatCameMeanwhile) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(5ms, key_event(1, SDLK_a));
    events.at(20ms, key_event(1, SDLK_b));
    std::vector<std::string> log;
    const auto now_ms = [&] {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
    };
    app.set_window_handler(1, [&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) {
            log.push_back(std::string(SDL_GetKeyName(e.key.keysym.sym)) + " " + now_ms());
        }
    });
    app.set_tick([&](const TickInfo& info) {
        log.push_back("tick " + now_ms() + " after " + std::to_string(info.elapsed.count()));
        if (clock.now() - start >= 48ms) {
            app.terminate();
        }
        const auto slot = (clock.now() - start) / 16ms + 1; // the next slot of a 16 ms grid
        app.set_next_tick(start + slot * 16ms);
    });
    app.run();
    EXPECT_EQ(log, (std::vector<std::string>{"tick 0 after 1", "A 16", "tick 16 after 16", "B 32",
                                             "tick 32 after 16", "tick 48 after 16"}));
    EXPECT_EQ(events.timed_waits, 0);
    EXPECT_EQ(clock.sleeps, 3);
}

// A form with something new to show asks for a tick at once, before its interval is up.
TEST_F(ApplicationLoop, AWindowThatAsksForATickAtOnceGetsIt) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(5ms, key_event(1, SDLK_a));
    app.set_window_handler(1, [&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) {
            app.set_next_tick(clock.now());
        }
    });
    record_ticks_until(30ms);
    app.set_tick_interval(25ms);
    app.run();
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_EQ(ticks[0].at, 0ms);
    EXPECT_EQ(ticks[1].at, 5ms);
    EXPECT_EQ(ticks[1].info.elapsed, 5ms);
    EXPECT_EQ(ticks[1].info.lag, 1);
    EXPECT_EQ(ticks[2].at, 30ms); // the interval counts from the tick asked for
}

TEST_F(ApplicationLoop, QueuedEventsAreAllHandledBeforeTheNextTick) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    for (int i = 0; i < 5; ++i) {
        events.at(5ms, key_event(1, SDLK_a));
    }
    std::vector<std::string> log;
    app.set_window_handler(1, [&](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN) {
            log.push_back("key");
        }
    });
    app.set_tick([&](const TickInfo&) {
        if (clock.now() - start >= 4ms) {
            log.push_back("tick");
        }
        if (clock.now() - start >= 6ms) {
            app.terminate();
        }
    });
    app.run();
    EXPECT_EQ(
        log, (std::vector<std::string>{"tick", "key", "key", "key", "key", "key", "tick", "tick"}));
}

TEST_F(ApplicationLoop, EventsGoToTheirWindowAndTheRestToTheApplication) {
    events.at(0ms, key_event(7, SDLK_RETURN));
    events.at(0ms, key_event(8, SDLK_LEFT));
    events.at(0ms, key_event(9, SDLK_RIGHT)); // no handler: the application gets it
    events.at(0ms, plain_event(SDL_JOYDEVICEADDED));
    events.at(0ms, plain_event(SDL_QUIT));
    events.at(1ms, key_event(7, SDLK_ESCAPE)); // after the quit: never handled
    std::vector<std::string> log;
    app.set_window_handler(
        7, [&](const SDL_Event& e) { log.push_back("7:" + std::to_string(e.key.keysym.sym)); });
    app.set_window_handler(8, [&](const SDL_Event&) { log.push_back("8"); });
    app.set_application_handler(
        [&](const SDL_Event& e) { log.push_back("app:" + std::to_string(e.type)); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"7:" + std::to_string(SDLK_RETURN), "8",
                                             "app:" + std::to_string(SDL_KEYDOWN),
                                             "app:" + std::to_string(SDL_JOYDEVICEADDED),
                                             "app:" + std::to_string(SDL_QUIT)}));
}

TEST_F(ApplicationLoop, TerminateFromAHandlerEndsTheLoopWithItsStatus) {
    events.at(0ms, key_event(1, SDLK_q));
    events.at(0ms, key_event(1, SDLK_w));
    int handled = 0;
    app.set_window_handler(1, [&](const SDL_Event&) {
        ++handled;
        app.terminate(3);
    });
    EXPECT_EQ(app.run(), 3);
    EXPECT_EQ(handled, 1);
}

TEST_F(ApplicationLoop, AnExceptionFromAHandlerOrTheTickIsReportedAndTheLoopGoesOn) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(1ms, key_event(1, SDLK_a));
    events.at(2ms, key_event(1, SDLK_b));
    int keys = 0;
    app.set_window_handler(1, [&](const SDL_Event& e) {
        if (e.type != SDL_KEYDOWN) {
            return;
        }
        ++keys;
        if (keys == 1) {
            throw std::runtime_error("Cannot start the browser");
        }
    });
    int count = 0;
    app.set_tick([&](const TickInfo&) {
        ++count;
        if (count == 1) {
            throw 42; // not even an exception class
        }
        if (clock.now() - start >= 5ms) {
            app.terminate();
        }
    });
    app.run();
    EXPECT_EQ(keys, 2);
    EXPECT_GE(count, 5);
    EXPECT_EQ(errors, (std::vector<std::string>{"Unknown error", "Cannot start the browser"}));
}

TEST_F(ApplicationLoop, WithoutATickTheLoopOnlyBlocks) {
    events.at(0ms, window_event(1, SDL_WINDOWEVENT_FOCUS_GAINED));
    events.at(50ms, key_event(1, SDLK_a));
    app.run();
    EXPECT_EQ(events.timed_waits, 0);
    EXPECT_EQ(events.blocking_waits, 2); // for the key, then for nothing more
}

TEST_F(ApplicationLoop, AlwaysActiveTicksWithoutFocus) {
    app.set_activity(Activity::always_active);
    record_ticks_until(3ms);
    app.run();
    EXPECT_EQ(ticks.size(), 4U);
}

TEST(WindowIdOf, TakesTheWindowFromEachKindOfEvent) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = 4;
    EXPECT_EQ(window_id_of(event), 4U);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 5;
    EXPECT_EQ(window_id_of(event), 5U);
    event = {};
    event.type = SDL_RENDER_DEVICE_RESET;
    EXPECT_EQ(window_id_of(event), 0U);
}

} // namespace
} // namespace tessarin::platform
