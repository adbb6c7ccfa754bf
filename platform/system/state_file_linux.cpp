// The state file on Linux: held with flock(2), which the kernel lets go when the program ends
// however it ends.

#include "platform/system/state_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::platform {

struct HeldStateFile::Impl {
    int fd = -1;
};

std::filesystem::path state_folder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        return std::filesystem::path(state) / "tessarin";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "state" / "tessarin";
    }
    return {};
}

HeldStateFile::HeldStateFile(const std::filesystem::path& folder, const std::string& name)
    : impl_(std::make_unique<Impl>()) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || ::chmod(folder.c_str(), 0700) != 0) {
        return;
    }
    const int fd = ::open((folder / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;
    }
    if (::fchmod(fd, 0600) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    impl_->fd = fd;
}

HeldStateFile::~HeldStateFile() {
    if (impl_->fd >= 0) {
        ::close(impl_->fd); // lets the lock go
    }
}

bool HeldStateFile::held() const {
    return impl_->fd >= 0;
}

std::string HeldStateFile::read() const {
    std::string text;
    if (impl_->fd < 0) {
        return text;
    }
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(impl_->fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

bool HeldStateFile::write(const std::string& text) {
    if (impl_->fd < 0 || ::ftruncate(impl_->fd, 0) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pwrite(impl_->fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace tessarin::platform
