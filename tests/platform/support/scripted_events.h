#pragma once

#include "platform/loop/event_source.h"
#include "tests/platform/support/fake_clock.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace tessarin::platform::testing {

using namespace std::chrono_literals;

// Events scripted at points in fake time. Waiting moves the clock to the next event (or by
// the timeout); when the script is used up, a blocking wait ends the application.
class ScriptedEvents final : public EventSource {
public:
    explicit ScriptedEvents(FakeClock& clock) : clock_(clock) {}

    // `on_taken` runs when the loop takes the event, as SDL updates its keyboard state when
    // it takes in the key's event.
    void at(Clock::duration offset, SDL_Event event, std::function<void()> on_taken = {}) {
        script_.push_back({start_ + offset, event, std::move(on_taken)});
    }
    void on_exhausted(std::function<void()> action) { exhausted_ = std::move(action); }

    bool poll(SDL_Event& event) override {
        ++polls;
        if (!script_.empty() && script_.front().when <= clock_.now()) {
            return take(event);
        }
        return false;
    }
    bool wait(SDL_Event& event) override {
        ++blocking_waits;
        if (script_.empty()) {
            exhausted_();
            return false;
        }
        if (script_.front().when > clock_.now()) {
            clock_.set(script_.front().when);
        }
        return take(event);
    }
    bool wait_for(SDL_Event& event, std::chrono::milliseconds timeout) override {
        ++timed_waits;
        EXPECT_GE(timeout, 1ms) << "a wait of zero would spin";
        longest_timeout = std::max(longest_timeout, timeout);
        const Clock::time_point limit = clock_.now() + timeout;
        if (!script_.empty() && script_.front().when <= limit) {
            if (script_.front().when > clock_.now()) {
                clock_.set(script_.front().when);
            }
            return take(event);
        }
        clock_.set(limit);
        return false;
    }

    int polls = 0;
    int blocking_waits = 0;
    int timed_waits = 0;
    std::chrono::milliseconds longest_timeout{0};

private:
    struct Entry {
        Clock::time_point when;
        SDL_Event event;
        std::function<void()> on_taken;
    };
    bool take(SDL_Event& event) {
        Entry entry = std::move(script_.front());
        script_.pop_front();
        event = entry.event;
        if (entry.on_taken) {
            entry.on_taken();
        }
        return true;
    }

    FakeClock& clock_;
    Clock::time_point start_ = clock_.now();
    std::deque<Entry> script_;
    std::function<void()> exhausted_ = [] {};
};

} // namespace tessarin::platform::testing
