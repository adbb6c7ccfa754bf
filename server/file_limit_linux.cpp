#include "server/file_limit.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>

namespace tessarin::server {

namespace {
long as_long(rlim_t value) {
    return value == RLIM_INFINITY ? 1'000'000'000L : static_cast<long>(value);
}
} // namespace

FileLimit raise_file_limit() {
    FileLimit limit;
    rlimit now{};
    if (getrlimit(RLIMIT_NOFILE, &now) != 0) {
        limit.error = std::strerror(errno);
        return limit;
    }
    if (now.rlim_cur < now.rlim_max) {
        rlimit raised = now;
        raised.rlim_cur = now.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            now = raised;
        } else {
            limit.error = std::strerror(errno);
        }
    }
    limit.soft = as_long(now.rlim_cur);
    limit.hard = as_long(now.rlim_max);
    return limit;
}

} // namespace tessarin::server
