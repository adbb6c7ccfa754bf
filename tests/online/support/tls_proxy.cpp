/*
 * Puts nginx with TLS in front of a test server and supplies the client side for it. External
 * programs go through start(), which sends their output to a file, and run() adds the wait and the
 * exit check, so a failure is thrown with the program's own words. The proxy fills in the shipped
 * site file, has nginx check it, then starts nginx and polls until it accepts a connection. Its
 * files live below the folder it is given, which therefore has to outlive it. TrustOnly works
 * through the process environment, which the whole test program shares.
 */
#include "tests/online/support/tls_proxy.h"

#include "tests/online/support/spawn.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessarin::online::testing {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string. For the shipped configuration this
// surfaces in fill(), which then finds no placeholder and throws.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a program with its standard output and error going to `output`.
int start(const std::vector<std::string>& arguments, const fs::path& output) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + output.string());
    }
    try {
        // spawn() leaves the descriptor with its caller, so it is closed on both paths. The
        // returned pid still has to be reaped with waitpid.
        const pid_t pid = spawn(arguments, fd, fd);
        close(fd);
        return pid;
    } catch (...) {
        close(fd);
        throw;
    }
}

// Runs a program to its end; throws with its output when it fails.
void run(const std::vector<std::string>& arguments, const fs::path& output) {
    int status = 0;
    waitpid(start(arguments, output), &status, 0);
    // A program ended by a signal has no exit status, so WIFEXITED is asked first and such an end
    // counts as a failure. The message reads arguments[1], so callers pass at least one argument
    // after the program.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " " + arguments[1] + " failed:\n" +
                                 read_file(output));
    }
}

std::uint16_t free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 here, which makes the kernel choose a free one; getsockname reads the
    // choice back in network byte order.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// A TCP connection from `local` (any port) to 127.0.0.1:port, or -1.
int connect_from(const char* local, std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, local, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding fixes the source address the peer will see and leaves the source port, still 0, to
    // the kernel.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Replaces the one `placeholder` of the shipped configuration.
void fill(std::string& text, const std::string& placeholder, const std::string& value) {
    const std::size_t at = text.find(placeholder);
    // The second search starts one character after the first hit, so a repeated placeholder is
    // refused as well as a missing one.
    if (at == std::string::npos || text.find(placeholder, at + 1) != std::string::npos) {
        throw std::runtime_error("the shipped nginx configuration has not exactly one '" +
                                 placeholder + "' to fill in");
    }
    text.replace(at, placeholder.size(), value);
}

} // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessarin-tls-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    // mkdtemp has written the final name over the X's in place, so the pattern is the path only
    // from here on.
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

Certificate make_certificate(const fs::path& folder, const std::string& stem,
                             const std::vector<std::string>& names) {
    Certificate certificate{folder / (stem + ".pem"), folder / (stem + ".key")};
    std::string alt_names = "subjectAltName=";
    for (const std::string& name : names) {
        alt_names += (&name == &names.front() ? "" : ",") + name;
    }
    // With -x509 the certificate is signed by its own new key, and -nodes leaves that key
    // unencrypted, so nginx can load it without a passphrase.
    run({TESSARIN_OPENSSL_PROGRAM, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
         certificate.key.string(), "-out", certificate.file.string(), "-days", "2", "-subj",
         "/CN=" + stem, "-addext", alt_names},
        folder / (stem + ".openssl.log"));
    return certificate;
}

TlsProxy::TlsProxy(const fs::path& folder, const Certificate& certificate,
                   std::uint16_t backend_port)
    : TlsProxy(folder, certificate, std::vector<std::uint16_t>{backend_port}) {}

TlsProxy::TlsProxy(const fs::path& folder, const Certificate& certificate,
                   const std::vector<std::uint16_t>& backend_ports)
    : folder_(folder / "nginx"), port_(free_port()) {
    // nginx makes the last folder of each temporary path itself but not its parent, so tmp has to
    // exist before the check.
    fs::create_directories(folder_ / "tmp");
    std::string site = read_file(TESSARIN_NGINX_SITE_CONF);
    fill(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port_) + " ssl;");
    fill(site, "/etc/letsencrypt/live/play.example.org/fullchain.pem", certificate.file.string());
    fill(site, "/etc/letsencrypt/live/play.example.org/privkey.pem", certificate.key.string());
    std::string servers;
    for (const std::uint16_t backend : backend_ports) {
        servers += "    server 127.0.0.1:" + std::to_string(backend) + ";\n";
    }
    fill(site, "    server 127.0.0.1:8625;\n", servers);
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // nginx reads it.
    std::ofstream(folder_ / "tessarin-server.conf") << site;

    const std::string dir = folder_.string() + "/";
    // Without daemon and master process, the process started below is the one that serves, so pid_
    // is the right one to signal and reap.
    std::ofstream(folder_ / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << dir << "nginx.pid;\nerror_log " << dir << "error.log info;\n"
        << "events { worker_connections 64; }\n"
        << "http {\n    access_log " << dir << "access.log;\n"
        << "    client_body_temp_path " << dir << "tmp/body;\n"
        << "    proxy_temp_path " << dir << "tmp/proxy;\n"
        << "    fastcgi_temp_path " << dir << "tmp/fastcgi;\n"
        << "    uwsgi_temp_path " << dir << "tmp/uwsgi;\n"
        << "    scgi_temp_path " << dir << "tmp/scgi;\n"
        << "    include " << dir << "tessarin-server.conf;\n}\n";
    const std::vector<std::string> base{
        TESSARIN_NGINX_PROGRAM, "-p", dir, "-c", dir + "nginx.conf", "-e", dir + "error.log"};
    std::vector<std::string> check = base;
    check.push_back("-t");
    run(check, folder_ / "check.log");

    pid_ = start(base, folder_ / "nginx.out");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (const int fd = connect_from("127.0.0.1", port_); fd >= 0) {
            close(fd);
            break;
        }
        int status = 0;
        // WNOHANG gives 0 while nginx runs. Once it returns the pid, the process is reaped and the
        // number must not be signalled again, hence the -1.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("nginx ended at start:\n" + read_file(folder_ / "nginx.out") +
                                     error_log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("nginx took no connection within 10 s:\n" + error_log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TlsProxy::~TlsProxy() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting here means nginx has gone before the folder holding its files can be removed.
        waitpid(pid_, nullptr, 0);
    }
}

std::string TlsProxy::access_log() const {
    return read_file(folder_ / "access.log");
}

std::string TlsProxy::error_log() const {
    return read_file(folder_ / "error.log");
}

// The old values are copied before setenv, which may invalidate what getenv returned. An empty
// optional means the variable was not set, so the destructor unsets it again. Overlapping objects
// must end in reverse order of creation.
TrustOnly::TrustOnly(const fs::path& certificate) {
    if (const char* file = std::getenv("SSL_CERT_FILE")) {
        file_ = file;
    }
    if (const char* dir = std::getenv("SSL_CERT_DIR")) {
        dir_ = dir;
    }
    setenv("SSL_CERT_FILE", certificate.c_str(), 1);
    // An empty folder list: nothing from the system's folder either.
    setenv("SSL_CERT_DIR", "", 1);
}

TrustOnly::~TrustOnly() {
    if (file_) {
        setenv("SSL_CERT_FILE", file_->c_str(), 1);
    } else {
        unsetenv("SSL_CERT_FILE");
    }
    if (dir_) {
        setenv("SSL_CERT_DIR", dir_->c_str(), 1);
    } else {
        unsetenv("SSL_CERT_DIR");
    }
}

UpgradeFrom::UpgradeFrom(const std::string& local, std::uint16_t port) {
    fd_ = connect_from(local.c_str(), port);
    if (fd_ < 0) {
        status_ = "no connection from " + local;
        return;
    }
    timeval timeout{10, 0};
    // Set before the handshake, the timeout bounds each receive in SSL_connect and SSL_read, so a
    // silent peer cannot hang the test.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    context_ = SSL_CTX_new(TLS_client_method());
    tls_ = SSL_new(context_);
    SSL_set_fd(tls_, fd_);
    if (SSL_connect(tls_) != 1) {
        status_ = "no TLS handshake";
        return;
    }
    const std::string request = "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    SSL_write(tls_, request.data(), static_cast<int>(request.size()));
    std::string answer;
    char c = 0;
    // Reading byte by byte stops right after the first line. If the stream ends earlier, find
    // gives npos below and the partial line becomes the status.
    while (answer.find("\r\n") == std::string::npos && SSL_read(tls_, &c, 1) == 1) {
        answer += c;
    }
    status_ = answer.empty() ? "no answer" : answer.substr(0, answer.find("\r\n"));
}

UpgradeFrom::~UpgradeFrom() {
    // The constructor may have stopped at an earlier stage, so each member is tested. SSL_set_fd
    // does not make OpenSSL close the descriptor, which is why it is closed separately.
    if (tls_ != nullptr) {
        SSL_free(tls_);
    }
    if (context_ != nullptr) {
        SSL_CTX_free(context_);
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

} // namespace tessarin::online::testing
