#pragma once

// Opening an address in the user's web browser, each system its own way: on Linux through the
// desktop's launcher (xdg-open, url_opener_linux.cpp), on Windows through the program Windows
// associates with the address, for a web page its default browser (url_opener_windows.cpp); in
// the browser in a new tab (url_opener_web.cpp). What a system's side offers besides is in its
// own header (url_opener_linux.h, url_opener_windows.h).

#include <stdexcept>
#include <string>

namespace tessarin::platform {

class UrlOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Linux: starts xdg-open (looked up on the PATH environment variable) with the address as its
// one argument, without a shell, detached: it is not waited for and leaves no zombie behind;
// whether the launcher then finds a browser is its own business.
// Windows: hands the address to the Windows shell (ShellExecuteEx), a file address as the
// file's own path; Windows shows no box of its own when that fails.
// Browser: opens the address in a new tab of the browser the program runs in.
// Throws UrlOpenError when the address cannot be handed on (no launcher, no program for it,
// a pop-up blocker).
void open_url(const std::string& url);

} // namespace tessarin::platform
