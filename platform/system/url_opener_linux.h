#pragma once

// The Linux side of opening an address (url_opener.h): how the launcher is found.

#include "platform/system/url_opener.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessarin::platform {

// The first executable regular file named `program` in the colon-separated directory list
// `search_path` (an empty entry means the current directory), as PATH is searched.
std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                  std::string_view search_path);

} // namespace tessarin::platform
