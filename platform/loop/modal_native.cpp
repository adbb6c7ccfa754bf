#include "platform/loop/modal.h"

namespace tessarin::platform {

// The program owns its thread: a box runs its own loop.
ModalWay modal_way() {
    return ModalWay::block;
}

void open_modal(std::unique_ptr<Modal>) {}

} // namespace tessarin::platform
