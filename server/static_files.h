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

// Whether an Accept-Encoding header takes a content coding ("gzip", "br"): named with a weight
// above 0 ("gzip", "gzip;q=0.5"; gzip also as "x-gzip"), or left to "*" with a weight above 0
// and not refused by name.
bool accepts_coding(std::string_view accept_encoding, std::string_view coding);
inline bool accepts_gzip(std::string_view accept_encoding) {
    return accepts_coding(accept_encoding, "gzip");
}

// What to send for a site file: a compressed copy made beside it at build time (FILE.br for
// Brotli, FILE.gz for gzip) when the browser takes that coding, Brotli first; never a copy
// older than the file (left from an earlier build). `encoding` is the Content-Encoding to
// name, empty for the file itself.
struct SiteBody {
    std::filesystem::path file;
    std::string_view encoding;
};
SiteBody site_body(const std::filesystem::path& file, std::string_view accept_encoding);

// The content type for a file name's extension; application/octet-stream when unknown.
std::string_view content_type(const std::filesystem::path& file);

} // namespace tessarin::server
