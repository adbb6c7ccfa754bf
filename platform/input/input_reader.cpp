#include "platform/input/input_reader.h"

#include "platform/input/key_bindings.h"

namespace tessarin::platform {

InputReader::InputReader(const KeyboardSource& keyboard, const FocusSource& focus)
    : keyboard_(keyboard), focus_(focus) {}

void InputReader::update() {
    InputStates states;
    if (focus_.has_focus()) {
        states |= joystick_.read();
        states |= keyboard_states(keyboard_);
    }
    states_ = states;
}

} // namespace tessarin::platform
