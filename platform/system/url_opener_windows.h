#pragma once

// The Windows side of opening an address (url_opener.h): a file address becomes a path.

#include "platform/system/url_opener.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessarin::platform {

// The path a file address names ("file:///C:/My%20Games/about.html" -> C:\My Games\about.html,
// "file://server/share/a.html" -> \\server\share\a.html); nullopt for other addresses and
// for a file address with a broken escape.
std::optional<std::filesystem::path> path_of_file_url(std::string_view url);

} // namespace tessarin::platform
