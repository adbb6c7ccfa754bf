// --check-config's checks and the settings it shows: problems found before anything starts,
// and never a Redis password in what it prints.

#include "server/settings_check.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tessarin::server {
namespace {

namespace fs = std::filesystem;

TEST(SettingsCheck, FindsWhatWouldFailAtStart) {
    std::string pattern = (fs::temp_directory_path() / "tessarin-check-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    std::ofstream(folder / "index.html") << "<!doctype html>\n";

    struct Case {
        const char* what;
        std::string address;
        std::optional<fs::path> site;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"the defaults", "127.0.0.1", std::nullopt, {}},
        {"IPv6 and a site", "::1", folder, {}},
        {"a host name", "localhost", std::nullopt, {"listen: 'localhost' is not an IP address"}},
        {"a site that is not there",
         "0.0.0.0",
         folder / "gone",
         {"site: the folder " + (folder / "gone").string() + " does not exist"}},
        {"a site that is a file",
         "127.0.0.1",
         folder / "index.html",
         {"site: " + (folder / "index.html").string() + " is not a folder"}},
        {"both",
         "127.0.0.256",
         folder / "gone",
         {"listen: '127.0.0.256' is not an IP address",
          "site: the folder " + (folder / "gone").string() + " does not exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerOptions options;
        options.address = c.address;
        options.site = c.site;
        EXPECT_EQ(check_settings(options), c.problems);
    }
    fs::remove_all(folder);
}

TEST(SettingsCheck, ShowsTheSettingsAsAFileWouldGiveThem) {
    ServerOptions options;
    EXPECT_EQ(describe_settings(options),
              "listen = 127.0.0.1:8625\n"
              "# site: none, rooms only\n"
              "max-per-address = 32\n"
              "max-connections = 0 # half the open-file limit at start\n"
              "max-rooms = 1000\n"
              "max-rooms-per-address = 8\n"
              "rooms-per-minute = 10\n"
              "requests-per-minute = 600\n"
              "# redis: none\n"
              "# trusted-proxy: none\n");
    options.address = "::";
    options.port = 9000;
    options.site = "/srv/tessarin site";
    options.max_per_address = 0;
    options.max_connections = 700;
    options.max_rooms = 0;
    options.max_rooms_per_address = 3;
    options.rooms_per_minute = 0;
    options.requests_per_minute = 120;
    options.redis = "redis://tessarin:s3cret@198.51.100.5:6379/1";
    options.trusted_proxies = {"127.0.0.1", "::1"};
    EXPECT_EQ(describe_settings(options), "listen = [::]:9000\n"
                                          "site = /srv/tessarin site\n"
                                          "max-per-address = 0\n"
                                          "max-connections = 700\n"
                                          "max-rooms = 0\n"
                                          "max-rooms-per-address = 3\n"
                                          "rooms-per-minute = 0\n"
                                          "requests-per-minute = 120\n"
                                          "redis = redis://tessarin:***@198.51.100.5:6379/1\n"
                                          "trusted-proxy = 127.0.0.1,::1\n");
}

TEST(SettingsCheck, RedisPasswordsAreHidden) {
    const std::pair<const char*, const char*> cases[] = {
        {"redis://127.0.0.1:6379", "redis://127.0.0.1:6379"},
        {"redis://127.0.0.1:6379/0", "redis://127.0.0.1:6379/0"},
        {"redis://:s3cret@127.0.0.1:6379/0", "redis://:***@127.0.0.1:6379/0"},
        {"redis://tessarin:s3cret@db", "redis://tessarin:***@db"},
        {"redis://s3cret@db", "redis://***@db"},
        {"redis://:s3:cr@t@db/2", "redis://:***@db/2"},
        {"redis://:s3/cr?t#x@db:6379", "redis://:***@db:6379"},
    };
    for (const auto& [url, shown] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(without_password(url), shown);
    }
}

} // namespace
} // namespace tessarin::server
