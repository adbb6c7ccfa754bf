// On the desktop the line is the program's own: it is polled until it has closed, for at most
// a second, before the program ends.

#include "online/client/session.h"
#include "online_screens/online_line_end.h"

#include <SDL.h>
#include <chrono>

namespace tessarin::app {

void let_the_line_close(online::Session& session) {
    using Millis = std::chrono::milliseconds;
    const auto now = [] { return Millis(SDL_GetTicks64()); };
    const Millis until = now() + Millis(1000);
    while (!session.line_closed() && now() < until) {
        session.poll(now());
        SDL_Delay(5);
    }
}

} // namespace tessarin::app
