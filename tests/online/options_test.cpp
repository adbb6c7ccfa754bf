#include "server/options.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tessarin::server {
namespace {

TEST(ServerOptions, CommandLinesAndTheirMistakes) {
    const ParsedOptions none = parse_options({});
    EXPECT_TRUE(none.error.empty());
    EXPECT_EQ(none.options.address, "127.0.0.1");
    EXPECT_EQ(none.options.port, kDefaultPort);
    EXPECT_FALSE(none.options.site);

    const ParsedOptions all = parse_options(
        {"--listen", "127.0.0.20:9000", "--site", "/srv/site", "--max-per-address", "0"});
    ASSERT_TRUE(all.error.empty()) << all.error;
    EXPECT_EQ(all.options.address, "127.0.0.20");
    EXPECT_EQ(all.options.port, 9000);
    EXPECT_EQ(all.options.site, std::filesystem::path("/srv/site"));
    EXPECT_EQ(all.options.max_per_address, 0);

    // The limits: whole numbers from 0 (0: none), as in a settings file.
    const ParsedOptions limits =
        parse_options({"--max-connections", "700", "--max-rooms", "0", "--max-rooms-per-address",
                       "3", "--rooms-per-minute", "4", "--requests-per-minute", "120"});
    ASSERT_TRUE(limits.error.empty()) << limits.error;
    EXPECT_EQ(limits.options.max_connections, 700);
    EXPECT_EQ(limits.options.max_rooms, 0);
    EXPECT_EQ(limits.options.max_rooms_per_address, 3);
    EXPECT_EQ(limits.options.rooms_per_minute, 4);
    EXPECT_EQ(limits.options.requests_per_minute, 120);

    EXPECT_TRUE(all.options.trusted_proxies.empty());

    // Trusted proxies: repeated, or a comma list, each in one spelling.
    const ParsedOptions proxies = parse_options(
        {"--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::ffff:198.51.100.5,0:0:0:0:0:0:0:1"});
    ASSERT_TRUE(proxies.error.empty()) << proxies.error;
    EXPECT_EQ(proxies.options.trusted_proxies,
              (std::vector<std::string>{"127.0.0.1", "198.51.100.5", "::1"}));

    const ParsedOptions v6 = parse_options({"--listen", "[::1]:0"});
    EXPECT_EQ(v6.options.address, "::1");
    EXPECT_EQ(v6.options.port, 0);
    EXPECT_TRUE(parse_options({"--help"}).help);
    EXPECT_TRUE(parse_options({"--check-config"}).check_config);
    EXPECT_EQ(parse_options({"--redis", "redis://127.0.0.1:6379/1"}).options.redis,
              "redis://127.0.0.1:6379/1");

    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--listen", "127.0.0.1"},
             {"--listen", "127.0.0.1:65536"},
             {"--listen", "127.0.0.1:-1"},
             {"--listen", ":8625"},
             {"--listen"},
             {"--max-per-address", "many"},
             {"--max-connections", "-1"},
             {"--max-rooms", "1.5"},
             {"--rooms-per-minute", ""},
             {"--redis", "http://127.0.0.1:6379"},
             {"--redis", "redis://"},
             {"--config"},
             {"--config", "a.conf", "--config", "b.conf"},
             {"--check-config", "--site"},
             {"--trusted-proxy", "localhost"},
             {"--trusted-proxy", "127.0.0.1,"},
             {"--trusted-proxy", ""},
             {"--trusted-proxy"},
             {"--threads", "4"},
             {"serve"},
         }) {
        SCOPED_TRACE(wrong.front() + (wrong.size() > 1 ? " " + wrong[1] : ""));
        EXPECT_FALSE(parse_options(wrong).error.empty());
    }
}

// A settings file in a fresh temporary folder.
class SettingsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessarin-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& text) {
        const auto file = folder_ / "server.conf";
        std::ofstream(file) << text;
        return file.string();
    }

    std::filesystem::path folder_;
};

TEST_F(SettingsFileOnDisk, TheCommandLineOverridesTheFileWhereverConfigStands) {
    const std::string file =
        write("listen = 127.0.0.5:7000\nsite = /srv/site\nmax-per-address = 5\n");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--config", file, "--listen", "127.0.0.9:0"},
             {"--listen", "127.0.0.9:0", "--config", file},
         }) {
        SCOPED_TRACE(arguments.front());
        const ParsedOptions parsed = parse_options(arguments);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        ASSERT_TRUE(parsed.problems.empty()) << parsed.problems.front();
        EXPECT_EQ(parsed.options.address, "127.0.0.9");
        EXPECT_EQ(parsed.options.port, 0);
        EXPECT_EQ(parsed.options.site, std::filesystem::path("/srv/site"));
        EXPECT_EQ(parsed.options.max_per_address, 5);
    }
}

TEST_F(SettingsFileOnDisk, ProblemsNameTheFileAsGiven) {
    const std::string file = write("max-per-address = 1\nlisen = 127.0.0.1:8625\n");
    const ParsedOptions parsed = parse_options({"--config", file});
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.problems, std::vector<std::string>{file + ":2: unknown setting 'lisen'"});

    const std::string missing = (folder_ / "missing.conf").string();
    EXPECT_EQ(parse_options({"--config", missing}).problems,
              std::vector<std::string>{"cannot read " + missing + ": No such file or directory"});
    EXPECT_EQ(
        parse_options({"--config", folder_.string()}).problems,
        std::vector<std::string>{"cannot read " + folder_.string() + ": a folder, not a file"});
}

} // namespace
} // namespace tessarin::server
