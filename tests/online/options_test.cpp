#include "server/options.h"

#include <gtest/gtest.h>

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

    EXPECT_TRUE(all.options.trusted_proxies.empty());

    // Trusted proxies: repeated, or a comma list, each in one spelling.
    const ParsedOptions proxies = parse_options(
        {"--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::ffff:10.0.0.5,0:0:0:0:0:0:0:1"});
    ASSERT_TRUE(proxies.error.empty()) << proxies.error;
    EXPECT_EQ(proxies.options.trusted_proxies,
              (std::vector<std::string>{"127.0.0.1", "10.0.0.5", "::1"}));

    const ParsedOptions v6 = parse_options({"--listen", "[::1]:0"});
    EXPECT_EQ(v6.options.address, "::1");
    EXPECT_EQ(v6.options.port, 0);
    EXPECT_TRUE(parse_options({"--help"}).help);

    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--listen", "127.0.0.1"},
             {"--listen", "127.0.0.1:65536"},
             {"--listen", "127.0.0.1:-1"},
             {"--listen", ":8625"},
             {"--listen"},
             {"--max-per-address", "many"},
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

} // namespace
} // namespace tessarin::server
