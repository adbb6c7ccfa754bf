#pragma once

// The end of the online line once the program's loop is over, each system its own way: the
// session has been told to leave; what it sent still has to go out and the line to close.

namespace tessarin::online {
class Session;
}

namespace tessarin::app {

// Returns once the line is closed or as late as the system allows.
void let_the_line_close(online::Session& session);

} // namespace tessarin::app
