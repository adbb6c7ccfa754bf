#pragma once

// The process's limit on open files: every connection holds one (two while a file of the site
// is sent), so the server raises its own soft limit to the hard one at start.

#include <string>

namespace tessarin::server {

struct FileLimit {
    long soft = 0; // now, after raising it; 0 when unknown
    long hard = 0;
    std::string error; // why it could not be read or raised, or empty
};

// Raises the soft limit to the hard one (when it is lower) and says what it is then.
FileLimit raise_file_limit();

} // namespace tessarin::server
