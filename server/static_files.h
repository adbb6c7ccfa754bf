#pragma once

// The browser site as static files: which file a request names, and its content type.

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessarin::server {

// The regular file that the request target names inside `site` (a folder's index.html for
// "/" and names ending in "/"); nothing when the target is not a plain, well-formed path,
// when it would lead outside `site` (by "..", encoded or not, or a link), or when there is
// no such file. The query is ignored.
std::optional<std::filesystem::path> site_file(const std::filesystem::path& site,
                                               std::string_view target);

// Whether an Accept-Encoding header takes gzip: named with a weight above 0 ("gzip",
// "x-gzip", "gzip;q=0.5"), or left to "*" with a weight above 0 and not refused by name.
bool accepts_gzip(std::string_view accept_encoding);

// The content type for a file name's extension; application/octet-stream when unknown.
std::string_view content_type(const std::filesystem::path& file);

} // namespace tessarin::server
