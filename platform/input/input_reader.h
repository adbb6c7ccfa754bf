#pragma once

#include "platform/input/input_states.h"
#include "platform/input/joystick.h"
#include "platform/input/sources.h"

#include <SDL.h>

namespace tessarin::platform {

// Turns the keyboard and the first joystick into the 36 logical input states, once per tick.
// The states are levels: held in every update while their key, button or stick direction is
// down, gone in the first update after release. Nothing is held while the game window does
// not have the keyboard focus.
class InputReader {
public:
    // `keyboard` and `focus` must outlive the reader. Starts SDL's joystick subsystem itself
    // and opens the first joystick attached, if any; destroy the reader before SDL_Quit.
    InputReader(const KeyboardSource& keyboard, const FocusSource& focus);

    // Replaces the states with the union of keyboard and joystick (nothing without focus).
    void update();
    const InputStates& states() const { return states_; }

    // Joysticks attached or removed are picked up or dropped by the next update(); device
    // events forwarded here are handled as well, other events are ignored.
    void handle_event(const SDL_Event& event) { joystick_.handle_event(event); }
    bool joystick_open() const { return joystick_.is_open(); }

private:
    const KeyboardSource& keyboard_;
    const FocusSource& focus_;
    FirstJoystick joystick_;
    InputStates states_;
};

} // namespace tessarin::platform
