#include "platform/system/url_opener_linux.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarin::platform {

namespace {

bool is_executable_file(const std::filesystem::path& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

std::string current_search_path() {
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        return path;
    }
    return "/usr/local/bin:/usr/bin:/bin";
}

// Reads the error number a failed exec in the grandchild wrote; 0 when the pipe closed on a
// successful exec.
int read_exec_error(int fd) {
    int error = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t n = ::read(fd, bytes + got, sizeof error - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return got == sizeof error ? error : 0;
}

} // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view program,
                                                  std::string_view search_path) {
    if (program.empty()) {
        return std::nullopt;
    }
    if (program.find('/') != std::string_view::npos) {
        std::filesystem::path direct(program);
        return is_executable_file(direct) ? std::optional(direct) : std::nullopt;
    }
    std::size_t start = 0;
    while (start <= search_path.size()) {
        std::size_t end = search_path.find(':', start);
        if (end == std::string_view::npos) {
            end = search_path.size();
        }
        const std::string_view dir = search_path.substr(start, end - start);
        std::filesystem::path candidate =
            dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
        candidate /= program;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

void open_url(const std::string& url) {
    const std::string_view launcher = "xdg-open";
    const std::string launcher_name(launcher);
    const auto program = find_on_path(launcher, current_search_path());
    if (!program) {
        throw UrlOpenError("Cannot open " + url + ": the program \"" + launcher_name +
                           "\" was not found on PATH");
    }
    // Everything the children need is prepared here: after fork only async-signal-safe calls.
    const std::string program_path = program->string();
    std::string argument = url;
    std::string name = launcher_name;
    char* const argv[] = {name.data(), argument.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw UrlOpenError("Cannot start " + program_path + ": " + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw UrlOpenError("Cannot start " + program_path + ": " + std::strerror(error));
    }
    if (child == 0) {
        // The child only forks the launcher and leaves at once, so the launcher is adopted by
        // init and nobody has to wait for it.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(program_path.c_str(), argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    const int error = read_exec_error(report[0]);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (error != 0) {
        throw UrlOpenError("Cannot start " + program_path + ": " + std::strerror(error));
    }
}

} // namespace tessarin::platform
