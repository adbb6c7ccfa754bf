#pragma once

// Opening an address in the user's web browser through the desktop's launcher (xdg-open).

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

// The first executable regular file named `program` in the colon-separated directory list
// `search_path` (an empty entry means the current directory), as PATH is searched.
std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                  std::string_view search_path);

// Starts `launcher` (looked up on the PATH environment variable) with the address as its one
// argument, without a shell, detached: it is not waited for and leaves no zombie behind.
// Throws UrlOpenError when the launcher is not found or cannot be started. Whether the
// launcher then finds a browser is its own business.
void open_url(const std::string& url, std::string_view launcher = "xdg-open");

} // namespace tessarin::platform
