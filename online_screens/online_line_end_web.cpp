// In the browser the page's WebSocket sends what it was given and closes by itself, after the
// program has returned to the page; the page must not be held up waiting for it.

#include "online_screens/online_line_end.h"

namespace tessarin::app {

void let_the_line_close(online::Session&) {}

} // namespace tessarin::app
