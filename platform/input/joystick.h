#pragma once

#include "platform/input/input_states.h"

#include <SDL.h>

namespace tessarin::platform {

// An axis reading scaled to -1000..+1000 with a dead zone of half the travel: 0 until the
// stick is pushed more than half-way, then rising from 0 to 1000 over the rest.
int scaled_axis(Sint16 raw);

// The states a joystick holds: X < 0 left, X > 0 right, Y < 0 up, Y > 0 down, and joystick
// button n as button n (1..32). Further axes and hats set nothing.
InputStates joystick_states(SDL_Joystick* joystick);

// The first joystick attached, kept open while it stays attached. Opens another one when it is
// removed and one is left, or the next one attached. Failures leave it closed, silently.
class FirstJoystick {
public:
    // Starts SDL's joystick subsystem (counted; stopped again by the destructor).
    FirstJoystick();
    ~FirstJoystick();
    FirstJoystick(const FirstJoystick&) = delete;
    FirstJoystick& operator=(const FirstJoystick&) = delete;

    // SDL_JOYDEVICEADDED and SDL_JOYDEVICEREMOVED; ignores every other event.
    void handle_event(const SDL_Event& event);

    // Reads the open joystick; nothing when none is open.
    InputStates read();

    bool is_open() const { return joystick_ != nullptr; }

private:
    void open(int device_index);
    void close();

    bool subsystem_ = false;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace tessarin::platform
