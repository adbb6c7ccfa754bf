#include "platform/system/console.h"

namespace tessarin::platform {

// A program started from a terminal writes to it already.
ConsoleStreams console_streams() {
    return {};
}

} // namespace tessarin::platform
