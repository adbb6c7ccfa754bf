#include "server/log.h"

#include <charconv>
#include <string>
#include <sys/stat.h>

namespace tessarin::server {

void Log::write(LogLevel level, std::string_view text) {
    std::string line;
    if (priorities_) {
        line = "<" + std::to_string(static_cast<int>(level)) + ">";
    }
    line += "tessarin-server: ";
    line += text;
    line += '\n';
    out_ << line << std::flush;
}

bool is_journal_stream(const char* journal_stream, int fd) {
    if (journal_stream == nullptr) {
        return false;
    }
    const std::string_view value(journal_stream);
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    unsigned long long device = 0, inode = 0;
    const char* const end = value.data() + value.size();
    const auto dev = std::from_chars(value.data(), value.data() + colon, device);
    const auto ino = std::from_chars(value.data() + colon + 1, end, inode);
    if (dev.ec != std::errc{} || dev.ptr != value.data() + colon || ino.ec != std::errc{} ||
        ino.ptr != end) {
        return false;
    }
    struct stat file {};
    return fstat(fd, &file) == 0 && static_cast<unsigned long long>(file.st_dev) == device &&
           static_cast<unsigned long long>(file.st_ino) == inode;
}

} // namespace tessarin::server
