#include "platform/input/joystick.h"

#include <algorithm>
#include <cmath>

namespace tessarin::platform {

int scaled_axis(Sint16 raw) {
    const double travel = std::clamp(raw / 32767.0, -1.0, 1.0);
    const double beyond = std::abs(travel) - 0.5;
    if (beyond <= 0.0) {
        return 0;
    }
    const int value = static_cast<int>(std::lround(beyond * 2000.0));
    return travel < 0 ? -value : value;
}

InputStates joystick_states(SDL_Joystick* joystick) {
    InputStates states;
    if (joystick == nullptr) {
        return states;
    }
    if (SDL_JoystickNumAxes(joystick) >= 1) {
        const int x = scaled_axis(SDL_JoystickGetAxis(joystick, 0));
        if (x < 0) {
            states.set(InputStates::left_index);
        } else if (x > 0) {
            states.set(InputStates::right_index);
        }
    }
    if (SDL_JoystickNumAxes(joystick) >= 2) {
        const int y = scaled_axis(SDL_JoystickGetAxis(joystick, 1));
        if (y < 0) {
            states.set(InputStates::up_index);
        } else if (y > 0) {
            states.set(InputStates::down_index);
        }
    }
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), InputStates::button_count);
    for (int i = 0; i < buttons; ++i) {
        if (SDL_JoystickGetButton(joystick, i) != 0) {
            states.set(InputStates::button_index(i + 1));
        }
    }
    return states;
}

FirstJoystick::FirstJoystick() {
    subsystem_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (subsystem_) {
        // The reader polls the joystick once per tick. With SDL's joystick events on, SDL
        // would instead wake the event loop every millisecond while a joystick is attached,
        // also while the game waits inactive.
        SDL_JoystickEventState(SDL_IGNORE);
    }
    if (subsystem_ && SDL_NumJoysticks() > 0) {
        open(0);
    }
}

FirstJoystick::~FirstJoystick() {
    // After SDL_Quit the joystick is closed and freed already; touching it would be a fault.
    if (!subsystem_ || SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
        return;
    }
    close();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void FirstJoystick::handle_event(const SDL_Event& event) {
    if (!subsystem_) {
        return;
    }
    if (event.type == SDL_JOYDEVICEADDED && joystick_ == nullptr) {
        open(event.jdevice.which);
    } else if (event.type == SDL_JOYDEVICEREMOVED && joystick_ != nullptr &&
               SDL_JoystickInstanceID(joystick_) == event.jdevice.which) {
        close();
        if (SDL_NumJoysticks() > 0) {
            open(0);
        }
    }
}

InputStates FirstJoystick::read() {
    if (!subsystem_) {
        return {};
    }
    SDL_JoystickUpdate(); // also notices joysticks attached or removed since the last tick
    if (joystick_ == nullptr) {
        if (SDL_NumJoysticks() == 0) {
            return {};
        }
        open(0);
        if (joystick_ == nullptr) {
            return {};
        }
    }
    if (!SDL_JoystickGetAttached(joystick_)) {
        // Removed without its event reaching us: drop it and take the next one, if any.
        close();
        if (SDL_NumJoysticks() > 0) {
            open(0);
        }
        return {};
    }
    return joystick_states(joystick_);
}

void FirstJoystick::open(int device_index) {
    joystick_ = SDL_JoystickOpen(device_index);
}

void FirstJoystick::close() {
    if (joystick_ != nullptr) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
}

} // namespace tessarin::platform
