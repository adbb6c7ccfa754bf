// The server's settings file: files that give settings, and files with mistakes, each named by
// the file and line it is on.

#include "server/settings_file.h"

#include <gtest/gtest.h>

namespace tessarin::server {
namespace {

const std::string kFile = "/etc/tessarin/server.conf";

struct GoodFile {
    const char* what;
    const char* text;
    ServerOptions expected;
};

ServerOptions with(auto change) {
    ServerOptions options;
    change(options);
    return options;
}

TEST(SettingsFile, FilesThatGiveSettings) {
    const GoodFile cases[] = {
        {"empty", "", ServerOptions{}},
        {"comments and blank lines only", "# listen = 0.0.0.0:1\n\n   # indented\n\t\n",
         ServerOptions{}},
        {"every setting, blanks around names and values, no end of line at the end",
         "listen = 0.0.0.0:9000\n  site=/srv/tessarin site \n\tmax-per-address =\t0\n"
         "redis = redis://:pw@127.0.0.1:6379/2",
         with([](ServerOptions& o) {
             o.address = "0.0.0.0";
             o.port = 9000;
             o.site = "/srv/tessarin site";
             o.max_per_address = 0;
             o.redis = "redis://:pw@127.0.0.1:6379/2";
         })},
        {"Windows line ends", "listen = 127.0.0.2:1\r\n# note\r\nmax-per-address = 5\r\n",
         with([](ServerOptions& o) {
             o.address = "127.0.0.2";
             o.port = 1;
             o.max_per_address = 5;
         })},
        {"an IPv6 address", "listen = [::]:8625\n",
         with([](ServerOptions& o) { o.address = "::"; })},
        {"a # after the start of a line belongs to the value", "redis = redis://:a#b@h\n",
         with([](ServerOptions& o) { o.redis = "redis://:a#b@h"; })},
    };
    for (const GoodFile& c : cases) {
        SCOPED_TRACE(c.what);
        ServerOptions got;
        const auto problems = read_settings(c.text, kFile, got);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(got.address, c.expected.address);
        EXPECT_EQ(got.port, c.expected.port);
        EXPECT_EQ(got.site, c.expected.site);
        EXPECT_EQ(got.max_per_address, c.expected.max_per_address);
        EXPECT_EQ(got.redis, c.expected.redis);
    }
}

struct BadFile {
    const char* text;
    std::vector<std::string> problems;
};

TEST(SettingsFile, MistakesNameTheFileAndLine) {
    const std::string f = kFile + ":";
    const BadFile cases[] = {
        {"lisen = 127.0.0.1:8625\n", {f + "1: unknown setting 'lisen'"}},
        {"\n# the address\nlisten 127.0.0.1:8625\n",
         {f + "3: expected 'name = value', found 'listen 127.0.0.1:8625'"}},
        {"= 5\n", {f + "1: expected 'name = value', found '= 5'"}},
        {"--listen = 127.0.0.1:1\n", {f + "1: unknown setting '--listen'"}},
        {"config = /etc/other.conf\n", {f + "1: unknown setting 'config'"}},
        {"Listen = 127.0.0.1:1\n", {f + "1: unknown setting 'Listen'"}},
        {"listen = 127.0.0.1\n", {f + "1: listen takes ADDR:PORT, for example 127.0.0.1:8625"}},
        {"listen = 127.0.0.1:65536\n",
         {f + "1: listen takes ADDR:PORT, for example 127.0.0.1:8625"}},
        {"max-per-address = -1\n", {f + "1: max-per-address takes a whole number from 0"}},
        {"max-per-address = 32 # default\n",
         {f + "1: max-per-address takes a whole number from 0"}},
        {"site =\n", {f + "1: site takes a folder"}},
        {"redis = http://127.0.0.1:6379\n",
         {f +
          "1: redis takes a URL that begins with redis://, for example redis://127.0.0.1:6379"}},
        {"listen = 127.0.0.1:1\n\nlisten = 127.0.0.1:2\n",
         {f + "3: listen is set twice (first on line 1)"}},
        {"lisen = 1\nmax-per-address = many\nsite = /srv\nlisten\n",
         {f + "1: unknown setting 'lisen'", f + "2: max-per-address takes a whole number from 0",
          f + "4: expected 'name = value', found 'listen'"}},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        ServerOptions got;
        EXPECT_EQ(read_settings(c.text, kFile, got), c.problems);
    }
}

TEST(SettingsFile, GoodLinesCountBesideBadOnes) {
    ServerOptions got;
    const auto problems = read_settings("lisen = 1\nmax-per-address = 7\n", kFile, got);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(got.max_per_address, 7);
}

} // namespace
} // namespace tessarin::server
