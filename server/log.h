#pragma once

// The server's log: one line per event, "tessarin-server: " and the text. When the stream is
// the journal's (a systemd service's standard error), each line begins with its syslog priority
// (<3> error, <4> warning, <6> info) so that the journal records the level; elsewhere the lines
// are plain text.

#include <ostream>
#include <sstream>
#include <string_view>

namespace tessarin::server {

enum class LogLevel { error = 3, warning = 4, info = 6 };

class Log {
public:
    Log(std::ostream& out, bool priorities) : out_(out), priorities_(priorities) {}

    // One line, collected with << and written (ended and flushed) when it goes out of scope.
    class Line {
    public:
        Line(Log& log, LogLevel level) : log_(log), level_(level) {}
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        ~Line() { log_.write(level_, text_.str()); }

        template <typename T>
        Line& operator<<(const T& value) {
            text_ << value;
            return *this;
        }

    private:
        Log& log_;
        LogLevel level_;
        std::ostringstream text_;
    };

    Line error() { return Line(*this, LogLevel::error); }
    Line warning() { return Line(*this, LogLevel::warning); }
    Line info() { return Line(*this, LogLevel::info); }

    void write(LogLevel level, std::string_view text);

private:
    std::ostream& out_;
    bool priorities_;
};

// Whether the open file `fd` is the journal's stream: systemd names that stream in
// JOURNAL_STREAM ("DEVICE:INODE") for a service's output. A program started from such a service
// with its output elsewhere inherits the variable, so the file itself is compared.
bool is_journal_stream(const char* journal_stream, int fd);

} // namespace tessarin::server
