#pragma once

// What --check-config does before anything starts: checks the settings that can be checked
// without listening (the address is an IP address; the site's folder is there and readable)
// and shows the settings that would be used.

#include "server/options.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server {

// The problems found, each a sentence; none when the server can start with these settings
// (short of a port that another program holds).
std::vector<std::string> check_settings(const ServerOptions& options);

// The settings as the lines of a settings file, those not set as comments; a password in the
// Redis URL shown as ***.
std::string describe_settings(const ServerOptions& options);

// A Redis URL with the password of its user part (before the last @) replaced by *** (the
// whole user part when it has no colon: a lone word there may be a password).
std::string without_password(std::string_view url);

} // namespace tessarin::server
