#pragma once

// The programs a benchmark runs beside itself on 127.0.0.1: tessarin-server instances and a
// redis-server; their memory and CPU read from /proc.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessarin::bench {

struct Child {
    pid_t pid = -1;
    std::uint16_t port = 0;
};

// tessarin-server listening on `listen` (port 0: any free one), with `options` besides; returns
// once it said where it listens. Exits the benchmark when it cannot start.
Child start_server(const std::vector<std::string>& options,
                   const std::string& listen = "127.0.0.1:0");
// redis-server on a free port, keeping its data as shared rooms need it (append-only, synced at
// every write) in `folder`; returns once it takes connections.
Child start_redis(const std::string& folder);
// SIGTERM, then waits for it.
void stop(Child& child);

long rss_kb(pid_t pid);
double cpu_seconds(pid_t pid);
long rss_kb(const std::vector<Child>& children);
double cpu_seconds(const std::vector<Child>& children);
// Pins a process (0: this one) to one core, where there is more than one.
void pin(pid_t pid, int core);

} // namespace tessarin::bench
