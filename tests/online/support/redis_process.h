#pragma once

// A real redis-server started by a test on 127.0.0.1 with a free port (no files written:
// --save '' --appendonly no; or, kept, an append-only file synced at every write in a folder
// of its own, as a production Redis of shared rooms runs), ready once it answers PING; stop() ends
// it with SIGTERM and start() brings it back on the same port (as when Redis restarts mid-game);
// the destructor kills it. Without redis-server installed the constructor throws, so that the test
// fails saying so instead of being skipped.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessarin::online::testing {

enum class RedisData { memory, kept };

class RedisProcess {
public:
    // `password` non-empty: --requirepass.
    explicit RedisProcess(std::string password = {}, RedisData data = RedisData::memory);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    std::uint16_t port() const { return port_; }
    // redis://[:password@]127.0.0.1:port
    std::string url() const;
    bool running() const { return pid_ > 0; }

    // Starts it again on the same port and waits until it answers PING (throws if it does not).
    void start();
    // SIGTERM, and waits (at most `seconds`); the exit status, or -1 when it did not end (then
    // it is killed).
    int stop(int seconds = 10);
    // What it wrote (its log goes to its standard output).
    std::string log() const;

private:
    bool launch(std::string& why);

    std::string program_;
    std::string password_;
    std::filesystem::path folder_; // its data when kept
    int pid_ = -1;
    std::uint16_t port_ = 0;
    std::filesystem::path log_;
};

} // namespace tessarin::online::testing
