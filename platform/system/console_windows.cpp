#include "platform/system/console.h"

#include <windows.h>

namespace tessarin::platform {

namespace {

// Whether the handle leads somewhere: a console, a file, a pipe or NUL. A window program
// started from a console gets none.
bool leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::FILE* console_or(std::FILE* stream) {
    std::FILE* console = std::fopen("CONOUT$", "w");
    return console != nullptr ? console : stream;
}

} // namespace

// New streams rather than freopen on stdout and stderr: the C runtime of Wine cannot reopen a
// standard stream that never had a handle.
ConsoleStreams console_streams() {
    ConsoleStreams streams;
    const bool out = leads_somewhere(STD_OUTPUT_HANDLE);
    const bool err = leads_somewhere(STD_ERROR_HANDLE);
    if (out && err) {
        return streams;
    }
    // Access denied: the program has a console already (Wine attaches a window program to
    // its parent's). Any other failure: no console to write to (started from Explorer).
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
        return streams;
    }
    if (!out) {
        streams.out = console_or(stdout);
    }
    if (!err) {
        streams.err = console_or(stderr);
    }
    return streams;
}

} // namespace tessarin::platform
