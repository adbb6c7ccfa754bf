#pragma once

// tessarin-server behind TLS as players reach it: a scratch folder, self-signed certificates
// made with openssl, and nginx in the foreground ending TLS in front of the server with the
// shipped packaging/nginx/tessarin-server.conf, its ports and certificate paths filled in.
// All of it the test's own: loopback only, free ports, stopped and removed at the end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ssl_ctx_st; // OpenSSL's SSL_CTX
struct ssl_st;     // and SSL

namespace tessarin::online::testing {

// A new folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Certificate {
    std::filesystem::path file; // the certificate, which is its own authority
    std::filesystem::path key;
};

// A self-signed certificate for `names` (subjectAltName entries: "DNS:localhost",
// "IP:127.0.0.1"), written to `folder` as <stem>.pem and <stem>.key.
Certificate make_certificate(const std::filesystem::path& folder, const std::string& stem,
                             const std::vector<std::string>& names);

// nginx in front of tessarin-server on 127.0.0.1:backend_port (or several), listening on a free
// port of 127.0.0.1 with `certificate`. The constructor checks the configuration with nginx -t and
// waits until nginx takes connections; it throws with nginx's words when either fails.
class TlsProxy {
public:
    TlsProxy(const std::filesystem::path& folder, const Certificate& certificate,
             std::uint16_t backend_port);
    // In front of several instances sharing their rooms (nginx's upstream).
    TlsProxy(const std::filesystem::path& folder, const Certificate& certificate,
             const std::vector<std::uint16_t>& backend_ports);
    ~TlsProxy();
    TlsProxy(const TlsProxy&) = delete;
    TlsProxy& operator=(const TlsProxy&) = delete;

    std::uint16_t port() const { return port_; }
    // Every HTTP request nginx took, one line each.
    std::string access_log() const;
    std::string error_log() const;

private:
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    int pid_ = -1;
};

// While it lives, OpenSSL's default store (what set_default_verify_paths() loads) is this one
// file, through SSL_CERT_FILE.
class TrustOnly {
public:
    explicit TrustOnly(const std::filesystem::path& certificate);
    ~TrustOnly();
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;

private:
    std::optional<std::string> file_;
    std::optional<std::string> dir_;
};

// A WebSocket upgrade asked for over TLS from the loopback address `local` (such as
// 127.0.0.2: another client than the test's other lines) to 127.0.0.1:port; the certificate is
// not checked, this is about who asks. The line stays open while the object lives.
class UpgradeFrom {
public:
    UpgradeFrom(const std::string& local, std::uint16_t port);
    ~UpgradeFrom();
    UpgradeFrom(const UpgradeFrom&) = delete;
    UpgradeFrom& operator=(const UpgradeFrom&) = delete;
    // The answer's status line ("HTTP/1.1 101 Switching Protocols"), or what went wrong.
    const std::string& status() const { return status_; }

private:
    int fd_ = -1;
    ssl_ctx_st* context_ = nullptr;
    ssl_st* tls_ = nullptr;
    std::string status_;
};

} // namespace tessarin::online::testing
