#pragma once

// Opening an address in the user's web browser: on Linux through the desktop's launcher
// (xdg-open, url_opener_linux.cpp), on Windows through the program Windows associates with the
// address, for a web page its default browser (url_opener_windows.cpp); in the browser in a new
// tab (url_opener_web.cpp).

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarin::platform {

class UrlOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#ifdef _WIN32

// Hands the address to the Windows shell (ShellExecuteEx), a file address as the file's own
// path. Throws UrlOpenError when Windows has no program for it or cannot start that program;
// Windows shows no box of its own then.
void open_url(const std::string& url);

// The path a file address names ("file:///C:/My%20Games/about.html" -> C:\My Games\about.html,
// "file://server/share/a.html" -> \\server\share\a.html); nullopt for other addresses and
// for a file address with a broken escape.
std::optional<std::filesystem::path> path_of_file_url(std::string_view url);

#elif defined(__EMSCRIPTEN__)

// Opens the address in a new tab of the browser the program runs in. Throws UrlOpenError when
// the browser refuses the tab (a pop-up blocker).
void open_url(const std::string& url);

#else

// The first executable regular file named `program` in the colon-separated directory list
// `search_path` (an empty entry means the current directory), as PATH is searched.
std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                  std::string_view search_path);

// Starts `launcher` (looked up on the PATH environment variable) with the address as its one
// argument, without a shell, detached: it is not waited for and leaves no zombie behind.
// Throws UrlOpenError when the launcher is not found or cannot be started. Whether the
// launcher then finds a browser is its own business.
void open_url(const std::string& url, std::string_view launcher = "xdg-open");

#endif

} // namespace tessarin::platform
