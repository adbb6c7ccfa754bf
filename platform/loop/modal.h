#pragma once

// A modal state of the application's loop: a box that takes every event until it is done, while
// the rest of the program stands still (no window gets input, no tick runs).
//
// Where the program owns its thread (the desktop, and the tests under node) a box runs a loop of
// its own and returns once dismissed. A page may not block: there the browser's loop carries the
// box as one of its states, frame after frame, and the box's end comes later.

#include <SDL.h>
#include <memory>

namespace tessarin::platform {

class Modal {
public:
    virtual ~Modal() = default;
    // One event from the queue; false once the modal state is over (after this event).
    virtual bool handle(const SDL_Event& event) = 0;
    // Called once it is over, by the loop that carried it.
    virtual void end() = 0;
};

enum class ModalWay {
    block, // the caller runs the box's own loop
    loop,  // the application's loop carries it (open_modal)
    none,  // neither: a page whose loop has not started (or has ended)
};

ModalWay modal_way();

// Hands a shown box to the running loop, which passes it every event from now on, until its
// handle() says it is over; then calls its end() and goes on. Only when modal_way() is loop.
void open_modal(std::unique_ptr<Modal> modal);

} // namespace tessarin::platform
