#pragma once

// Where the command line's answers go. A window program on Windows has no console of its own:
// started from one (cmd.exe, PowerShell), its standard output and error lead nowhere unless
// they were redirected (console_windows.cpp). On Linux they always lead where the caller put
// them (console_linux.cpp).

#include <cstdio>

namespace tessarin::platform {

struct ConsoleStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// Standard output and error, each as it is where it leads somewhere (a console, a file, a
// pipe). On Windows one that leads nowhere is replaced by a stream into the console of the
// process that started the program, if it has one. Open until the program ends.
ConsoleStreams console_streams();

} // namespace tessarin::platform
