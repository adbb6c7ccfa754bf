#pragma once

// Starting a helper program of the tests (a server, a proxy, a store) with its standard output
// and error going where the test reads them.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessarin::online::testing {

// Starts `arguments` (the program's path first) with standard output on `out_fd` and standard
// error on `err_fd` (or left as it is when -1); the caller keeps and closes its descriptors.
// Throws with the program's name when it cannot start.
pid_t spawn(const std::vector<std::string>& arguments, int out_fd, int err_fd);

} // namespace tessarin::online::testing
