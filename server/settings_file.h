#pragma once

// The server's settings file: one "name = value" line per setting, the names those of the long
// options (listen, site, max-per-address, redis), each at most once. Blanks around the name and
// the value do not count; blank lines and lines whose first character is # are skipped.

#include "server/options.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server {

// Reads the settings in `text` into `options`; the problems, each "FILE:LINE: what", where FILE
// is `file` as given.
std::vector<std::string> read_settings(std::string_view text, const std::string& file,
                                       ServerOptions& options);

// The same for a file on disk; "cannot read FILE: why" when it cannot be read.
std::vector<std::string> read_settings_file(const std::filesystem::path& file,
                                            ServerOptions& options);

} // namespace tessarin::server
