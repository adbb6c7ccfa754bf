// The Debian package's control fields: the version the build sets, the games section, and the
// libraries read from the program beside the font that no binary names.

#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace tessarin::install_test {
namespace {

std::map<std::string, std::string> control_fields() {
    std::string out;
    EXPECT_EQ(e2e::run({"dpkg-deb", "--field", TESSARIN_DEBIAN_PACKAGE}, {}, &out), 0)
        << "dpkg-deb cannot read " << TESSARIN_DEBIAN_PACKAGE;
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(": ");
        if (!line.empty() && line[0] != ' ' && colon != std::string::npos) {
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return fields;
}

TEST(DebianPackage, ControlFieldsNameTheVersionAndWhatTheProgramNeeds) {
    auto fields = control_fields();
    EXPECT_EQ(fields["Package"], "tessarin");
    EXPECT_EQ(fields["Version"], TESSARIN_VERSION);
    EXPECT_EQ(fields["Section"], "games");
    EXPECT_EQ(fields["Recommends"], "xdg-utils, ca-certificates");
    const std::string& depends = fields["Depends"];
    for (const char* needed :
         {"libsdl2-2.0-0 (>= ", "libsdl2-ttf-2.0-0 (>= ", "libfontconfig1 (>= ", "libstdc++6 (>= ",
          "libc6 (>= ", "libssl3 (>= ", "fonts-liberation2"}) {
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " missing in: " << depends;
    }
}

} // namespace
} // namespace tessarin::install_test
