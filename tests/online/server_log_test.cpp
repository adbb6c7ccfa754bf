// The server's log lines: plain text, or with the syslog priority the journal reads when the
// stream is the journal's.

#include "server/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::server {
namespace {

// The same three lines go through both modes. The priorities 3, 4 and 6 are syslog's error,
// warning and info. The program name and the line end are added by the log, so callers write
// neither.
TEST(ServerLog, LinesCarryTheirPriorityOnlyForTheJournal) {
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "journal" : "plain");
        std::ostringstream out;
        Log log(out, journal);
        log.error() << "cannot listen on 127.0.0.1:" << 8625 << ": Address already in use";
        log.warning() << "refused 127.0.0.1:4000: too many connections from 127.0.0.1";
        log.info() << "stopped";
        EXPECT_EQ(out.str(), journal ? "<3>tessarin-server: cannot listen on 127.0.0.1:8625: "
                                       "Address already in use\n"
                                       "<4>tessarin-server: refused 127.0.0.1:4000: too many "
                                       "connections from 127.0.0.1\n"
                                       "<6>tessarin-server: stopped\n"
                                     : "tessarin-server: cannot listen on 127.0.0.1:8625: "
                                       "Address already in use\n"
                                       "tessarin-server: refused 127.0.0.1:4000: too many "
                                       "connections from 127.0.0.1\n"
                                       "tessarin-server: stopped\n");
    }
}

// JOURNAL_STREAM names the journal's stream as DEVICE:INODE; only the file it names counts.
TEST(ServerLog, TheJournalStreamIsTheFileTheVariableNames) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/tessarin-log-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    char other_name[] = "/tmp/tessarin-log-XXXXXX";
    // Both files are open at once, so they cannot share an inode number on the same device.
    const int other = ::mkstemp(other_name);
    ASSERT_GE(other, 0);
    struct stat file {};
    ASSERT_EQ(::fstat(fd, &file), 0);
    const std::string dev = std::to_string(file.st_dev), ino = std::to_string(file.st_ino);

    EXPECT_TRUE(is_journal_stream((dev + ":" + ino).c_str(), fd));
    EXPECT_FALSE(is_journal_stream((dev + ":" + ino).c_str(), other)) << "another file";
    // The whole value has to match. For device 20 and inode 7 only "20:7" counts: a missing half,
    // a third field, a trailing letter or inode 8 is refused.
    for (const std::string& wrong :
         {std::string(), dev, dev + ":", ":" + ino, dev + ":" + ino + ":1", dev + ":" + ino + "x",
          dev + ":" + std::to_string(file.st_ino + 1)}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(is_journal_stream(wrong.c_str(), fd));
    }
    // getenv returns null when a variable is not set, so null has to be accepted as an argument
    // and mean no journal.
    EXPECT_FALSE(is_journal_stream(nullptr, fd));
    ::close(fd);
    ::close(other);
    ::unlink(name);
    ::unlink(other_name);
}

} // namespace
} // namespace tessarin::server
