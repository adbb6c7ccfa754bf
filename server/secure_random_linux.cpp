/*
 * Fills the span with getrandom, asking again until no byte is left to fill.
 */
#include "server/secure_random.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace tessarin::server {

void SystemBytes::fill(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + done, bytes.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the system gives no random bytes");
        }
        // getrandom may give fewer bytes than asked, so the next call starts after these.
        done += static_cast<std::size_t>(got);
    }
}

} // namespace tessarin::server
