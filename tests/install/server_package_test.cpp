// The server's Debian package unpacked into a temporary folder: its control fields, conffile
// and maintainer scripts, its files, the service's unit, and the packaged program with the
// packaged settings file: the settings pass its check, and it serves on loopback (a free
// port) and ends on SIGTERM with status 0, its log lines marked for the journal.

#include "tests/e2e/harness.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::install_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSource = TESSARIN_SOURCE_DIR;
// This path and the one below have no leading slash on purpose: joining an absolute path with /
// would throw away files() and point at the machine's own /usr or /etc. Tests that need the
// installed path put the "/" in front themselves.
const std::string kUnit = "usr/lib/systemd/system/tessarin-server.service";
const std::string kSettings = "etc/tessarin/server.conf";

// A file that cannot be opened reads as an empty string, not as an error. The tests lean on this
// when they poll output that may not be there yet and when a script step is expected to call no
// helper.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command through the shell with its standard error joined to its output.
int run_joined(const std::vector<std::string>& argv, std::string* out) {
    // The last "sh" fills $0, so the command starts at $1 and "$@" passes each argument on whole,
    // spaces included. With exec the command replaces the shell, and the status returned is its
    // own.
    std::vector<std::string> args{"sh", "-c", "exec \"$@\" 2>&1", "sh"};
    args.insert(args.end(), argv.begin(), argv.end());
    return e2e::run(args, {}, out);
}

// Each test gets a fresh folder with the package taken apart in it: the shipped tree in files(),
// the control data and maintainer scripts in control(). Nothing is installed on the machine, and
// keeping the two apart lets a test list files() and see shipped files only.
class ServerPackage : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer.
        // root_ is set only after it succeeds; if it fails, root_ stays empty and TearDown, which
        // still runs, has no folder to delete.
        std::string pattern = (fs::temp_directory_path() / "tessarin-server-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot create a temporary folder";
        root_ = pattern;
        ASSERT_TRUE(fs::is_regular_file(TESSARIN_SERVER_PACKAGE))
            << TESSARIN_SERVER_PACKAGE << " is missing: ctest makes it first (server_package_deb)";
        std::string log;
        ASSERT_EQ(e2e::run({"dpkg-deb", "--extract", TESSARIN_SERVER_PACKAGE, files().string()}, {},
                           &log),
                  0)
            << "dpkg-deb --extract failed:\n"
            << log;
        ASSERT_EQ(e2e::run({"dpkg-deb", "--control", TESSARIN_SERVER_PACKAGE, control().string()},
                           {}, &log),
                  0)
            << "dpkg-deb --control failed:\n"
            << log;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown and failing
        // a test whose checks have passed.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const fs::path& root() const { return root_; }
    fs::path files() const { return root_ / "files"; }
    fs::path control() const { return root_ / "control"; }
    fs::path program() const { return files() / "usr/sbin/tessarin-server"; }

private:
    fs::path root_;
};

TEST_F(ServerPackage, ControlFieldsNameTheServerAndOnlyWhatItsProgramNeeds) {
    std::string out;
    ASSERT_EQ(e2e::run({"dpkg-deb", "--field", TESSARIN_SERVER_PACKAGE}, {}, &out), 0);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Only lines of the form "Name: value" count; lines starting with a space continue a
        // longer field and are skipped. "Section: net" has its colon at 7, giving the key
        // "Section" and, from position 9, the value "net".
        const auto colon = line.find(": ");
        if (!line.empty() && line[0] != ' ' && colon != std::string::npos) {
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    EXPECT_EQ(fields["Package"], "tessarin-server");
    EXPECT_EQ(fields["Version"], TESSARIN_VERSION);
    // A missing field comes back from operator[] as an empty string, so the searches below fail
    // with a message.
    const std::string& depends = fields["Depends"];
    for (const char* needed : {"libstdc++6 (>= ", "libc6 (>= "}) {
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " missing in: " << depends;
    }
    // Matching on the start of a name covers a family of packages: "libsdl2" also finds
    // libsdl2-ttf-2.0-0.
    for (const char* games : {"libsdl2", "fonts-liberation2", "libfontconfig"}) {
        EXPECT_EQ(depends.find(games), std::string::npos)
            << "the game's " << games << " in: " << depends;
    }
    // The settings are the administrator's: an upgrade asks before replacing a changed file.
    EXPECT_EQ(read_file(control() / "conffiles"), "/" + kSettings + "\n");
}

TEST_F(ServerPackage, HoldsTheProgramSettingsUnitManualPageAndDocuments) {
    // Paths are collected relative to files(), so they compare directly with the list below
    // whatever the temporary folder is called. Directories are left out.
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(files())) {
        if (!entry.is_directory()) {
            found.insert(fs::relative(entry.path(), files()).string());
        }
    }
    const std::set<std::string> expected{
        "usr/sbin/tessarin-server",
        kSettings,
        kUnit,
        "usr/share/man/man8/tessarin-server.8.gz",
        "usr/share/doc/tessarin-server/changelog.gz",
        "usr/share/doc/tessarin-server/copyright",
    };
    // Comparing whole sets catches both a missing file and an unexpected extra one, so a newly
    // shipped file has to be added to the list.
    EXPECT_EQ(found, expected);

    EXPECT_NE(fs::status(program()).permissions() & fs::perms::others_exec, fs::perms::none);
    const fs::path packaging = kSource / "packaging" / "server";
    EXPECT_EQ(read_file(files() / kSettings), read_file(packaging / "server.conf"));
    EXPECT_EQ(read_file(files() / "usr/share/doc/tessarin-server/copyright"),
              read_file(packaging / "copyright"));
    for (const char* gz : {"usr/share/man/man8/tessarin-server.8.gz",
                           "usr/share/doc/tessarin-server/changelog.gz"}) {
        const std::string bytes = read_file(files() / gz);
        // A gzip header is at least 10 bytes: the two magic bytes first, the modification time in
        // bytes 4 to 7, where zero means none. The size check has to come first, since substr
        // throws when its start lies past the end.
        ASSERT_GE(bytes.size(), 10u) << gz;
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << gz << " is not gzip-compressed";
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << gz << " carries a time stamp";
    }
    std::string page;
    // The path is the first argument after the script, which makes it $0; the quotes keep it whole
    // even if the temporary folder's name has spaces.
    ASSERT_EQ(e2e::run({"sh", "-c", "gzip -dc \"$0\"",
                        (files() / "usr/share/man/man8/tessarin-server.8.gz").string()},
                       {}, &page),
              0);
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the page.
    EXPECT_EQ(page.rfind(".TH TESSARIN-SERVER 8 ", 0), 0u) << page.substr(0, 80);
    EXPECT_NE(page.find(TESSARIN_VERSION), std::string::npos) << "the page names no version";
}

// The [Service] lines of a unit file, name to values in their order.
std::map<std::string, std::vector<std::string>> unit_lines(const std::string& text,
                                                           const std::string& section) {
    // The section is given with its brackets, as in "[Service]". A name that occurs twice collects
    // both values, so callers can tell a single setting from a repeated one.
    std::map<std::string, std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            current = line;
            continue;
        }
        // The split is at the first "=", so a value may contain more of them: "Environment=A=b"
        // gives the name "Environment" and the value "A=b".
        const auto eq = line.find('=');
        if (current == section && eq != std::string::npos) {
            lines[line.substr(0, eq)].push_back(line.substr(eq + 1));
        }
    }
    return lines;
}

TEST_F(ServerPackage, UnitStartsTheProgramWithItsSettingsUnderHardening) {
    const std::string text = read_file(files() / kUnit);
    const auto service = unit_lines(text, "[Service]");
    const std::pair<const char*, const char*> required[] = {
        // The settings reach the service as a credential: the file may be root's alone.
        {"LoadCredential", "server.conf:/etc/tessarin/server.conf"},
        {"ExecStart", "/usr/sbin/tessarin-server --config %d/server.conf"},
        {"ExecStartPre", "/usr/sbin/tessarin-server --check-config --config %d/server.conf"},
        {"DynamicUser", "yes"},
        {"NoNewPrivileges", "yes"},
        {"ProtectSystem", "strict"},
        {"ProtectHome", "yes"},
        {"PrivateTmp", "yes"},
        {"PrivateDevices", "yes"},
        {"Restart", "on-failure"},
        {"KillSignal", "SIGTERM"},
        // Room for connections: systemd's default of 1024 files would hold the server to 512.
        {"LimitNOFILE", "65536"},
    };
    for (const auto& [name, value] : required) {
        const auto it = service.find(name);
        // This must stop the test, as the next line would otherwise dereference the end iterator.
        ASSERT_NE(it, service.end()) << name << "= missing in:\n" << text;
        // Comparing with a list of one value also fails when the unit sets the same name twice.
        EXPECT_EQ(it->second, std::vector<std::string>{value}) << name;
    }
    EXPECT_FALSE(service.contains("User")) << "the service runs as a user systemd makes for it";
    EXPECT_EQ(unit_lines(text, "[Install]")["WantedBy"],
              std::vector<std::string>{"multi-user.target"});
    EXPECT_EQ(unit_lines(text, "[Unit]")["Documentation"],
              std::vector<std::string>{"man:tessarin-server(8)"});

    const std::string analyze = TESSARIN_SYSTEMD_ANALYZE;
    // The line checks above have already run, so on a machine without the tool the test still
    // passes on those alone and says so.
    if (analyze.empty()) {
        std::cout << "systemd-analyze not found (package systemd): checked the lines only\n";
        return;
    }
    // Against the unpacked package as the root: the program the unit starts must be there.
    // The manual page is checked above, the units the service follows belong to systemd.
    std::string report;
    // The output is joined so that the check for an empty report covers remarks on either stream.
    // The unit's path is given as seen inside --root, hence the leading slash.
    EXPECT_EQ(run_joined({analyze, "verify", "--man=no", "--recursive-errors=no",
                          "--root=" + files().string(), "/" + kUnit},
                         &report),
              0)
        << report;
    EXPECT_EQ(report, "") << "systemd-analyze verify has remarks";
}

// The maintainer scripts with stand-ins for the helpers on PATH, which write down how they
// were called: the unit is enabled on installation and purged with the package; systemd is
// asked to start or stop it only where it runs (/run/systemd/system).
TEST_F(ServerPackage, MaintainerScriptsEnableTheUnitAndStartItOnlyUnderSystemd) {
    const fs::path stand_ins = root() / "stand-ins";
    const fs::path calls = root() / "calls.txt";
    fs::create_directories(stand_ins);
    for (const char* name : {"deb-systemd-helper", "deb-systemd-invoke", "systemctl"}) {
        std::ofstream(stand_ins / name)
            << "#!/bin/sh\necho \"" << name << " $*\" >> '" << calls.string() << "'\n";
        fs::permissions(stand_ins / name, fs::perms::owner_all);
    }
    // The scripts look at the real machine, so what is expected of them depends on it too: in a
    // container without systemd the start, stop and reload calls must be absent.
    const bool under_systemd = fs::is_directory("/run/systemd/system");
    // One run of a maintainer script: its name, the arguments dpkg would pass, and the exact
    // helper calls it must make, in order.
    struct Step {
        const char* script;
        std::vector<std::string> arguments;
        std::string calls;
    };
    const std::string unit = "tessarin-server.service";
    // "configure" alone is a first installation and must start the service; "configure" with an
    // older version is an upgrade and must restart it. "prerm upgrade" must call nothing.
    const Step steps[] = {
        {"postinst",
         {"configure"},
         "deb-systemd-helper --quiet was-enabled " + unit + "\n" + "deb-systemd-helper enable " +
             unit + "\n" +
             (under_systemd
                  ? "systemctl --system daemon-reload\ndeb-systemd-invoke start " + unit + "\n"
                  : "")},
        {"postinst",
         {"configure", "0.0.9"},
         "deb-systemd-helper --quiet was-enabled " + unit + "\n" + "deb-systemd-helper enable " +
             unit + "\n" +
             (under_systemd
                  ? "systemctl --system daemon-reload\ndeb-systemd-invoke restart " + unit + "\n"
                  : "")},
        {"prerm", {"remove"}, under_systemd ? "deb-systemd-invoke stop " + unit + "\n" : ""},
        {"prerm", {"upgrade", "0.1.1"}, ""},
        {"postrm",
         {"remove"},
         (under_systemd ? "systemctl --system daemon-reload\n" : "") +
             std::string("deb-systemd-helper mask ") + unit + "\n"},
        {"postrm",
         {"purge"},
         (under_systemd ? "systemctl --system daemon-reload\n" : "") +
             std::string("deb-systemd-helper purge ") + unit + "\ndeb-systemd-helper unmask " +
             unit + "\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.script) + " " + step.arguments.front());
        // Each step starts without a record, so calls from the step before cannot leak in.
        // Removing a file that is not there is no error, and a step that calls nothing leaves
        // none, which reads as "".
        fs::remove(calls);
        std::vector<std::string> argv{"env", "PATH=" + stand_ins.string(), "/bin/sh",
                                      (control() / step.script).string()};
        argv.insert(argv.end(), step.arguments.begin(), step.arguments.end());
        std::string out;
        EXPECT_EQ(run_joined(argv, &out), 0) << out;
        EXPECT_EQ(read_file(calls), step.calls);
    }

    // Without the helpers (no init-system-helpers) the scripts do nothing and succeed.
    fs::remove_all(stand_ins);
    // An empty folder takes the old one's place, so PATH is still valid but finds no helper at
    // all.
    fs::create_directories(stand_ins);
    for (const char* script : {"postinst", "postrm"}) {
        // One side is made a std::string because comparing two char pointers would compare
        // addresses, not text.
        const std::string argument = script == std::string("postinst") ? "configure" : "purge";
        std::string out;
        EXPECT_EQ(run_joined({"env", "PATH=" + stand_ins.string(), "/bin/sh",
                              (control() / script).string(), argument},
                             &out),
                  0)
            << script << ": " << out;
    }
}

TEST_F(ServerPackage, ShippedSettingsPassTheCheck) {
    std::string out;
    ASSERT_EQ(run_joined({program().string(), "--check-config", "--config",
                          (files() / kSettings).string()},
                         &out),
              0)
        << out;
    // The whole output is pinned, standard error included, so any change to a shipped value, a
    // default or the wording has to be made here too. With the unit's limit of 65536 files, half
    // the limit comes to 32768 connections.
    EXPECT_EQ(out, "listen = 127.0.0.1:8625\n"
                   "# site: none, rooms only\n"
                   "max-per-address = 32\n"
                   "max-connections = 0 # half the open-file limit at start\n"
                   "max-rooms = 1000\n"
                   "max-rooms-per-address = 8\n"
                   "rooms-per-minute = 10\n"
                   "requests-per-minute = 600\n"
                   "# redis: none\n"
                   "# trusted-proxy: none\n");
}

// A client of one connection to 127.0.0.1:port that reads with a deadline.
class Client {
public:
    // The constructor does not throw: if the socket or the connection fails, connected() stays
    // false and the test reports it. Port and address are converted to network byte order, as the
    // socket calls require.
    explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { hang_up(); }
    // A copy would hold the same descriptor and close it a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void hang_up() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Resetting to -1 makes a second call harmless. The test hangs up early and the
            // destructor calls this again, when the number could already belong to another open
            // file.
            fd_ = -1;
        }
    }
    // The result is dropped on purpose, with "!" quieting the unused-result warning; a failed
    // write shows up as a missing answer in read_until.
    void send(const std::string& bytes) { (void)!::write(fd_, bytes.data(), bytes.size()); }
    // Reads until `enough` holds for what came, the other side closes or 10 s pass.
    std::string read_until(const std::function<bool(const std::string&)>& enough) {
        // Returns whatever has arrived, even when `enough` never held, so callers must check the
        // content. All bytes read are handed over and none kept, so the next call sees only what
        // arrives after them.
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!enough(got) && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at the deadline again even if the
            // server stays silent.
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buffer[1024];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            // The length is passed because the buffer has no terminator and a WebSocket frame may
            // contain zero bytes.
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST_F(ServerPackage, ServesWithTheShippedSettingsAndEndsOnSigterm) {
    // Standard error made the journal's stream, as systemd does: JOURNAL_STREAM names it.
    const fs::path out = root() / "stdout.txt", errors = root() / "stderr.txt";
    // The file must exist before the server starts, as its device and inode numbers go into the
    // environment. systemd writes JOURNAL_STREAM as "device:inode" in decimal, and a program
    // compares that with its own standard error.
    std::ofstream(errors).close();
    struct stat file {};
    ASSERT_EQ(::stat(errors.c_str(), &file), 0);
    e2e::Process server(
        {program().string(), "--config", (files() / kSettings).string(), "--listen", "127.0.0.1:0"},
        {{"JOURNAL_STREAM", std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino)}},
        out.string(), errors.string());

    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_TRUE(e2e::wait_until([&] {
        const std::string said = read_file(out);
        // Waiting for the newline keeps a half-written port from being read, such as 401 out of
        // 40123. The prefix test comes first and guarantees the text is not empty before back()
        // looks at it.
        return said.rfind(prefix, 0) == 0 && said.back() == '\n';
    })) << "the server did not say where it listens: '"
        << read_file(out) << "'; its log:\n"
        << read_file(errors);
    const int port = std::stoi(read_file(out).substr(prefix.size()));

    // A WebSocket handshake (the key and answer of RFC 6455's example).
    Client client(port);
    ASSERT_TRUE(client.connected()) << "cannot connect to 127.0.0.1:" << port;
    client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                "Sec-WebSocket-Version: 13\r\n\r\n");
    // The blank line ends the response headers, and a 101 answer has no body, so what is read next
    // is WebSocket frames.
    const std::string answer = client.read_until(
        [](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; });
    EXPECT_EQ(answer.rfind("HTTP/1.1 101 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
              std::string::npos)
        << answer;

    // SIGTERM: the open connection is closed as "going away" (1001), and the server ends.
    ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
    // Four bytes are enough: the opcode byte, the length, and the two-byte status code. Frames
    // from a server are not masked, so the code stands in plain form at bytes 2 and 3.
    const std::string close =
        client.read_until([](const std::string& got) { return got.size() >= 4; });
    ASSERT_GE(close.size(), 4u) << "no close frame after SIGTERM";
    EXPECT_EQ(static_cast<unsigned char>(close[0]), 0x88) << "not a close frame";
    // The code is big-endian: 3 * 256 + 233 = 1001. Without the casts a signed char would turn 233
    // into -23.
    EXPECT_EQ(static_cast<unsigned char>(close[2]) * 256 + static_cast<unsigned char>(close[3]),
              1001);
    client.hang_up(); // the server need not wait for the close handshake's answer
    const auto status = server.wait_for_exit(10000ms);
    ASSERT_TRUE(status.has_value()) << "the server did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << read_file(errors);
    // The limits first (they are the machine's), then what happened.
    const std::string log = read_file(errors);
    // The first line holds numbers that differ between machines, so only its fixed parts are
    // checked, while the rest must match exactly. With no newline, first + 1 wraps to 0 and the
    // whole log is compared, which fails with a message and does not throw.
    const std::size_t first = log.find('\n');
    EXPECT_EQ(log.rfind("<6>tessarin-server: open files: at most ", 0), 0u) << log;
    EXPECT_NE(log.substr(0, first).find("; connections: at most "), std::string::npos) << log;
    // "<6>" is the journal's prefix for the informational level; it shows that the server
    // recognised its standard error as the journal's stream. A further line, a warning for
    // instance, would fail this check.
    EXPECT_EQ(log.substr(first + 1), "<6>tessarin-server: no --site given, serving rooms only\n"
                                     "<6>tessarin-server: stopping, closing every room\n"
                                     "<6>tessarin-server: stopped\n");
}

} // namespace
} // namespace tessarin::install_test
