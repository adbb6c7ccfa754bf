#include "platform/system/console.h"

namespace tessarin::platform {

// In the browser standard output and error go to the page's console.
ConsoleStreams console_streams() {
    return {};
}

} // namespace tessarin::platform
